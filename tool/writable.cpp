#include "tool/writable.hpp"

#include "runtime/stop.hpp"

namespace cov::tool {

void cannot_write(const CovarianceFile& file, std::string_view as, const std::string& why) {
  stop(file.path + ": cannot be written as " + std::string(as) + ": " + why);
}

void require_writable(const CovarianceFile& file, std::string_view as, Written written,
                      std::string_view hint) {
  if (std::string where = first_non_finite(file); !where.empty()) {
    cannot_write(file, as, where + " holds a value that is not a finite number");
  }
  for (const Case& c : file.cases) {
    if (!c.identified) {
      cannot_write(file, as,
                   "its cases are known by number only (a library without its case file; "
                   "--cases names one)");
    }
    const bool covariance = written == Written::Covariance;
    if ((covariance ? c.covariance_origin : c.correlation_origin) == Origin::Absent) {
      cannot_write(file, as,
                   "case " + std::to_string(c.number) + " has no " +
                       (covariance ? "covariance" : "correlation") + " matrix" +
                       (hint.empty() ? "" : " (" + std::string(hint) + ")"));
    }
  }
}

}  // namespace cov::tool
