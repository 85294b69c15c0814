// The input form of the covtool targets: a covariance file of any kind, and
// how covtool is asked to read it.
//
// Byte 0 chooses how a tape is read (bit 0: --absolute, bit 1:
// --correlation) and whether a case file follows (bit 2); with one, the next
// two bytes (little-endian) are its length and then the case file. The rest
// of the input is the covariance file. The other bits of byte 0 are the
// target's own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support.hpp"
#include "tool/input.hpp"

namespace cov::fuzz {

struct CovtoolInput {
  std::uint8_t mode = 0;  // byte 0
  std::string path;       // the covariance file, in the emptied scratch folder
  tool::ReadOptions options;
};

// Writes the file (and its case file) into the scratch folder, emptied first.
inline CovtoolInput put_covtool_input(const std::uint8_t* data, std::size_t size) {
  Fields f(data, size);
  CovtoolInput input;
  input.mode = f.byte();
  input.options.absolute = (input.mode & 1) != 0;
  input.options.correlation = (input.mode & 2) != 0;
  const std::string& folder = scratch_folder();
  empty_folder(folder);
  input.path = folder + "/file";
  std::string_view rest = f.rest();
  if (input.mode & 4) {
    const std::size_t n = rest.size() < 2 ? 0
                                          : static_cast<std::uint8_t>(rest[0]) |
                                                static_cast<std::uint8_t>(rest[1]) << 8;
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    put_file(input.path + ".cases", rest.substr(0, n));
    rest.remove_prefix(std::min(n, rest.size()));
  }
  put_file(input.path, rest);
  return input;
}

}  // namespace cov::fuzz
