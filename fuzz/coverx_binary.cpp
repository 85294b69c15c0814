// The COVERX reader of covregrid on a fuzzed binary file; the input is
// described in fuzz/coverx_requests.hpp (bit 0 of byte 0 is not used).
#include "fuzz/coverx_requests.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cov::fuzz::coverx_requests(data, size, true);
  return 0;
}
