/*
 * Holds the refusals that the writers share and the read-back of one written field. The checks
 * only read the model and hand the first failure to cannot_write, which does not return. A writer
 * therefore has to call them before its first output, and whatever follows a check may rely on
 * what it tested.
 */
#include "tool/writable.hpp"

#include "records/numbers.hpp"
#include "runtime/stop.hpp"

namespace cov::tool {

void cannot_write(const CovarianceFile& file, std::string_view as, const std::string& why) {
  stop(file.path + ": cannot be written as " + std::string(as) + ": " + why);
}

double read_back(std::string_view field, bool single) {
  float v4 = 0;
  double v8 = 0;
  // Type and address must follow the same flag: the pointer is untyped, so Real8 paired with &v4
  // would put 8 bytes into a 4-byte float.
  InCursor::Target into{single ? InCursor::Target::Type::Real4 : InCursor::Target::Type::Real8,
                        single ? static_cast<void*>(&v4) : static_cast<void*>(&v8)};
  parse_real(field, 0, 0, into);
  return single ? v4 : v8;
}

void require_fitting_numbers(const CovarianceFile& file, std::string_view as,
                             const NumberFields& fields) {
  auto check = [&](std::string_view name, int number, NumberFields::Range range) {
    // Both bounds are included: with BOXER's MT range of -999 to 9999, 9999 passes and 10000 ends
    // the command.
    if (number >= range.low && number <= range.high) return;
    cannot_write(file, as,
                 std::string(name) + " " + std::to_string(number) + " does not fit its field (" +
                     std::to_string(range.low) + " to " + std::to_string(range.high) + "); " +
                     std::string(fields.instead));
  };
  for (const Material& m : file.materials) check("MAT", m.MAT, fields.MAT);
  for (const CrossSections& x : file.cross_sections) {
    check("MAT", x.MAT, fields.MAT);
    check("MT", x.MT, fields.MT);
  }
  for (const Case& c : file.cases) {
    check("MAT", c.MAT, fields.MAT);
    check("MT", c.MT, fields.MT);
    // The partner's numbers are checked too, since a case may name a MAT that is not among the
    // file's materials.
    check("MAT", c.MAT1, fields.MAT);
    check("MT", c.MT1, fields.MT);
  }
}

void require_writable(const CovarianceFile& file, std::string_view as, Written written,
                      std::string_view hint) {
  if (file.cases.empty()) {
    cannot_write(file, as,
                 "nothing to write: it holds no covariance matrix (an ENDF-6 tape without MF33?)");
  }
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
    // Tests the origin mark, not the matrix itself, which writers load later, one case at a time.
    if ((covariance ? c.covariance_origin : c.correlation_origin) == Origin::Absent) {
      cannot_write(file, as,
                   "case " + std::to_string(c.number) + " has no " +
                       (covariance ? "covariance" : "correlation") + " matrix" +
                       (hint.empty() ? "" : " (" + std::string(hint) + ")"));
    }
  }
}

}  // namespace cov::tool
