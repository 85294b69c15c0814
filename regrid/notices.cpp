/*
 * Builds the notices of a run from its case list and from what the covariance file reports as
 * found, so it has to be called once the cases have been read. The distinct reactions are gathered
 * first, then those without a find are counted over the case list and given a line each. The MODE
 * check stands apart and also applies without a file. Nothing is printed here; the caller gets the
 * lines, none if there is nothing to say.
 */
#include "regrid/notices.hpp"

#include <algorithm>
#include <cstddef>

namespace cov::regrid {

namespace {

// The distinct reactions of the case list, in the order the cases name them.
std::vector<int> reactions_of(const CaseList& cases) {
  std::vector<int> reactions;
  // The clamp keeps a negative NCAS from turning into a huge unsigned bound; NCAS must not exceed
  // maxmt, the length of both arrays.
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(cases.NCAS, 0)); ++k) {
    for (int MT : {cases.MTS[k], cases.MTS2[k]}) {
      if (std::ranges::find(reactions, MT) == reactions.end()) reactions.push_back(MT);
    }
  }
  return reactions;
}

int cases_of(const CaseList& cases, int MT) {
  int n = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(cases.NCAS, 0)); ++k) {
    // The condition adds 0 or 1, so a case pairing MT with itself counts once: of the cases 1/1,
    // 1/2 and 2/2, MT 1 has two.
    n += cases.MTS[k] == MT || cases.MTS2[k] == MT;
  }
  return n;
}

}  // namespace

std::vector<std::string> run_notices(const Controls& v, const Material& material,
                                     const CaseList& cases, const CovarianceFile* file,
                                     std::string_view covariance_file_name,
                                     std::string_view library_name) {
  std::vector<std::string> lines;
  if (file) {
    // The material as the reader was asked for it: BOXER by MATD, COVERX by
    // MATD or ZA.
    const int MAT = v.IBOX == 0 ? material.MATD : material.MATZA;
    for (int MT : reactions_of(cases)) {
      if (file->found_any_of(MT)) continue;
      const int n = cases_of(cases, MT);
      lines.push_back("covregrid: " + std::string(covariance_file_name) + " holds nothing of MAT " +
                      std::to_string(MAT) + " MT " + std::to_string(MT) +
                      " (no standard deviations, no matrix with a reaction of the run): its " +
                      std::to_string(n) + (n == 1 ? " case is" : " cases are") + " zero");
    }
  }
  if (v.MODE < 0 || v.MODE > 4) {
    lines.push_back("covregrid: MODE = " + std::to_string(v.MODE) +
                    " is not one of 0 to 4: no case was written to " + std::string(library_name));
  }
  return lines;
}

}  // namespace cov::regrid
