// The COVERX reader on a fuzzed text file; the input is described in
// fuzz/coverx_requests.hpp.
#include "fuzz/coverx_requests.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cov::fuzz::coverx_requests(data, size, false);
  return 0;
}
