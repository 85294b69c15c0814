// What every writer of covtool asks of the model before it writes anything:
// values that are finite numbers, and cases whose reactions are known, each
// with the matrix that the format holds.
#pragma once

#include <string>
#include <string_view>

#include "tool/model.hpp"

namespace cov::tool {

// Ends the command with status 1: "FILE: cannot be written as AS: why".
[[noreturn]] void cannot_write(const CovarianceFile& file, std::string_view as,
                               const std::string& why);

// The MAT and MT numbers that the fields of a format hold, and what to write
// instead of a file whose numbers do not fit.
struct NumberFields {
  struct Range {
    int low, high;
  };
  Range MAT, MT;
  std::string_view instead;
};

// Ends the command with status 1, before anything is written, at the first
// material or reaction number of the file that its field cannot hold (a
// field too narrow for it would be written full of asterisks).
void require_fitting_numbers(const CovarianceFile& file, std::string_view as,
                             const NumberFields& fields);

// A value as a reader gets it back from the text a writer put in its field:
// as a 4-byte real (`single`, what BOXER and COVERX readers hold) or a double.
double read_back(std::string_view field, bool single);

enum class Written { Covariance, Correlation };

// A file without a case has nothing to write. `hint` follows the message of
// a case without the matrix (an option that writes the other one).
void require_writable(const CovarianceFile& file, std::string_view as, Written written,
                      std::string_view hint = {});

}  // namespace cov::tool
