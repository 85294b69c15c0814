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

enum class Written { Covariance, Correlation };

// `hint` follows the message of a case without the matrix (an option that
// writes the other one).
void require_writable(const CovarianceFile& file, std::string_view as, Written written,
                      std::string_view hint = {});

}  // namespace cov::tool
