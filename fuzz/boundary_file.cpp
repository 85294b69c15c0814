// A file of group boundaries (structures/boundary_file.hpp) on fuzzed
// content, text or .npy, and the recognition of what it read. What the
// reader returns must be what it promises: at least 2 boundaries, finite,
// above 0 and increasing.
#include "structures/boundary_file.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/support.hpp"
#include "runtime/stop.hpp"
#include "structures/recognition.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const std::vector<double> b =
        cov::structures::read_boundaries(std::string(cov::fuzz::as_text(data, size)), "b");
    if (b.size() < 2) cov::fuzz::finding("fewer than 2 boundaries returned");
    for (std::size_t k = 0; k < b.size(); ++k) {
      if (!std::isfinite(b[k]) || !(b[k] > 0) || (k > 0 && !(b[k] > b[k - 1]))) {
        cov::fuzz::finding("boundary " + std::to_string(k) + " returned out of order");
      }
    }
    cov::structures::recognition_text(cov::structures::recognise(b));
    cov::fuzz::note_end("boundary_file", nullptr);
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("boundary_file", &s);
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  return 0;
}
