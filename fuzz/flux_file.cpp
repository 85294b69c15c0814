// A file of flux points (flux/flux_file.hpp) on fuzzed content. What the
// reader returns must be what it promises: at least 2 points, energies above
// 0, finite and not decreasing, fluxes finite and not negative; and the
// table's integrals and values are then finite and not negative.
#include "flux/flux_file.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/support.hpp"
#include "runtime/stop.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto table =
        cov::flux::read_flux_table(std::string(cov::fuzz::as_text(data, size)), "flux");
    const auto points = table->points();
    if (points.size() < 2) cov::fuzz::finding("fewer than 2 points returned");
    for (std::size_t k = 0; k < points.size(); ++k) {
      const cov::flux::Point& p = points[k];
      if (!std::isfinite(p.E) || !(p.E > 0) || (k > 0 && p.E < points[k - 1].E) ||
          !std::isfinite(p.phi) || p.phi < 0) {
        cov::fuzz::finding("point " + std::to_string(k) + " returned out of its range");
      }
    }
    const double a = points.front().E, b = points.back().E;
    for (double x :
         {table->integral(a, b), table->integral(a / 2, 2 * b),
          table->integral(a, std::sqrt(a) * std::sqrt(b)), table->at(std::sqrt(a * b))}) {
      if (!std::isfinite(x) || x < 0) cov::fuzz::finding("an integral or value out of its range");
    }
    cov::fuzz::note_end("flux_file", nullptr);
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("flux_file", &s);
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  return 0;
}
