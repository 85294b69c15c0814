// covtool's reading of a covariance file of any kind (tool/input.hpp) on a
// fuzzed file, then each of its writers on what was read: the recognition
// from the content, the readers of BOXER, COVERX, libraries and ENDF-6 tapes,
// the completion of the cases, and BOXER, COVERX and ENDF-6 output.
//
// Input: as fuzz/covtool_input.hpp says (no bits of byte 0 of its own).
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/covtool_input.hpp"
#include "fuzz/support.hpp"
#include "runtime/stop.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"
#include "tool/write_tape.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const cov::fuzz::CovtoolInput input = cov::fuzz::put_covtool_input(data, size);
  const std::exception* ended = nullptr;
  try {
    cov::tool::CovarianceFile file = cov::tool::read_covariance_file(input.path, input.options);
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
