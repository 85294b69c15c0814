/*
 * Guards the commands that need a joint matrix and prints their reports. Loading passes the file
 * through a chain of refusals, each of which ends the command, so a file that is returned has
 * finite values and at least one matrix that is not zero throughout.
 */
#include "tool/commands/joint_input.hpp"

#include <algorithm>
#include <cstdio>

#include "runtime/stop.hpp"

namespace cov::tool {

CovarianceFile load_for_joint(const FileOptions& options) {
  CovarianceFile file = load(options);
  check_joint_input(file);
  return file;
}

void check_joint_input(const CovarianceFile& file) {
  if (const std::string where = first_non_finite(file); !where.empty()) {
    io_failure(file.path + ": " + where + " holds a value that is not a finite number");
  }
  const bool any = std::any_of(file.cases.begin(), file.cases.end(),
                               [](const Case& c) { return c.identified && !c.covariance.empty(); });
  if (!any) stop(file.path + ": no case of known reactions with a covariance matrix");
  // A case without a matrix counts as zero here. The check above has already found one with a
  // matrix, so an empty list of cases cannot pass as all zero.
  const bool all_zero = std::all_of(file.cases.begin(), file.cases.end(), [](const Case& c) {
    return c.covariance.empty() || null_matrix(c.covariance);
  });
  if (all_zero) {
    io_failure(file.path + ": every covariance selected is zero throughout; there is no " +
               "matrix to check, repair or sample");
  }
}

void print_report(std::string_view text) {
  // A text longer than stdio's buffer is written through at once: a failure
  // then shows in fwrite's count alone, with nothing left for fflush.
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (!written || std::fflush(stdout) != 0) io_failure("standard output: cannot be written");
}

}  // namespace cov::tool
