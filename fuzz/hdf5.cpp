// The HDF5 covariance file reader (formats/hdf5/reader.*) on a fuzzed file
// image: the index, then every array it names. A refusal is a Stop with one
// line; anything else the reader lets out, or an array of another size
// than the index says, is a finding. (Faults inside the HDF5 library itself
// show as findings too: its own checks of a damaged file are not ours.)
//
// Input: the whole file.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "formats/hdf5/reader.hpp"
#include "fuzz/support.hpp"
#include "runtime/stop.hpp"

namespace {

namespace h5 = cov::formats::hdf5;

void expect_size(const std::vector<double>& v, std::size_t n, const char* what) {
  if (v.size() != n) cov::fuzz::finding(std::string(what) + " read with another size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const h5::Reader r(std::span<const char>(reinterpret_cast<const char*>(data), size), "file.h5");
    for (const h5::Material& m : r.materials()) {
      const auto G = static_cast<std::size_t>(m.groups());
      for (const h5::Block& b : m.blocks) {
        if (b.has_covariance) expect_size(r.covariance(m, b), G * G, "a covariance");
        if (b.has_correlation) expect_size(r.correlation(m, b), G * G, "a correlation");
        if (b.row == h5::DeviationSource::Own) {
          expect_size(r.block_deviation(m, b, h5::Side::Row), G, "a deviation");
        }
        if (b.column == h5::DeviationSource::Own) {
          expect_size(r.block_deviation(m, b, h5::Side::Column), G, "a deviation");
        }
      }
      for (const auto& d : m.deviations) expect_size(r.deviation(m, d.first), G, "a deviation");
      for (int MT : m.cross_sections) expect_size(r.cross_section(m, MT), G, "a cross section");
      if (m.factor) {
        expect_size(
            r.factor(m),
            static_cast<std::size_t>(m.factor->rows) * static_cast<std::size_t>(m.factor->columns),
            "a factor");
      }
    }
    cov::fuzz::note_end("hdf5", nullptr);
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("hdf5", &s);
    if (s.text().find('\n') != std::string::npos) cov::fuzz::finding("a refusal of two lines");
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  return 0;
}
