// covtool's reading of a covariance file of any kind (tool/input.hpp) on a
// fuzzed file, then each of its writers on what was read: the recognition
// from the content, the readers of BOXER, COVERX, libraries and ENDF-6 tapes,
// the completion of the cases, and BOXER, COVERX and ENDF-6 output.
//
// Input: byte 0 chooses how a tape is read (bit 0: --absolute, bit 1:
// --correlation) and whether a case file follows (bit 2); with one, the next
// two bytes (little-endian) are its length and then the case file. The rest
// of the input is the covariance file.
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/support.hpp"
#include "runtime/stop.hpp"
#include "tool/input.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"
#include "tool/write_tape.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cov::fuzz::Fields f(data, size);
  const std::uint8_t mode = f.byte();
  cov::tool::ReadOptions options;
  options.absolute = (mode & 1) != 0;
  options.correlation = (mode & 2) != 0;
  const std::string& folder = cov::fuzz::scratch_folder();
  cov::fuzz::empty_folder(folder);
  const std::string path = folder + "/file";
  std::string_view rest = f.rest();
  if (mode & 4) {
    const std::size_t n = rest.size() < 2 ? 0
                                          : static_cast<std::uint8_t>(rest[0]) |
                                                static_cast<std::uint8_t>(rest[1]) << 8;
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    cov::fuzz::put_file(path + ".cases", rest.substr(0, n));
    rest.remove_prefix(std::min(n, rest.size()));
  }
  cov::fuzz::put_file(path, rest);
  const std::exception* ended = nullptr;
  try {
    cov::tool::CovarianceFile file = cov::tool::read_covariance_file(path, options);
    for (int digits : {8, 4}) {
      cov::tool::BoxerOptions boxer;
      boxer.digits = digits;
      boxer.correlations = digits == 4;
      try {
        cov::tool::boxer_text(file, boxer);
      } catch (const cov::Stop&) {
        // A file that BOXER cannot hold.
      }
    }
    for (auto form : {cov::tool::CoverxForm::Text, cov::tool::CoverxForm::Binary}) {
      try {
        cov::tool::coverx_bytes(file, form);
      } catch (const cov::Stop&) {
      }
    }
    try {
      cov::tool::tape_text(file);
    } catch (const cov::Stop&) {
    }
  } catch (const cov::Stop& s) {
    ended = &s;
    cov::fuzz::note_end("covtool_files", ended);
    return 0;
  }
  cov::fuzz::note_end("covtool_files", ended);
  return 0;
}
