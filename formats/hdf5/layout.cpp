/*
 * Turns a Material, a Block and an MT into the paths of the HDF5 layout by joining strings; it
 * opens no file. The material paths all begin with mf33_path, and the covariance, correlation and
 * case_deviation trees share block_tail, so a block has the same tail in each.
 */
#include "formats/hdf5/layout.hpp"

namespace cov::formats::hdf5 {

namespace {

// MT 18 with MT1 102 gives "18/102"; with `other` "U235" it gives "18/U235/102".
std::string block_tail(const Block& b) {
  std::string tail = std::to_string(b.MT) + "/";
  if (!b.other.empty()) tail += b.other + "/";
  return tail + std::to_string(b.MT1);
}

}  // namespace

std::string_view values_name(Values v) {
  switch (v) {
    case Values::Relative:
      return "relative";
    case Values::Absolute:
      return "absolute";
    case Values::Correlation:
      return "correlation";
  }
  // Only a value outside the enumeration gets here.
  return "relative";
}

std::string mat_name(int MAT) { return "MAT" + std::to_string(MAT); }

std::string mf33_path(const Material& m) { return "/" + m.name + "/covariance/mf33"; }
std::string covariance_path(const Material& m, const Block& b) {
  return mf33_path(m) + "/" + block_tail(b);
}
std::string correlation_path(const Material& m, const Block& b) {
  return mf33_path(m) + "/correlation/" + block_tail(b);
}
std::string deviation_path(const Material& m, int MT) {
  return mf33_path(m) + "/deviation/" + std::to_string(MT);
}
std::string block_deviation_path(const Material& m, const Block& b, Side side) {
  return mf33_path(m) + "/case_deviation/" + block_tail(b) +
         (side == Side::Row ? "/row" : "/column");
}
std::string cross_section_path(const Material& m, int MT) {
  return mf33_path(m) + "/cross_section/" + std::to_string(MT);
}
std::string factor_path(const Material& m) { return mf33_path(m) + "/factor"; }

}  // namespace cov::formats::hdf5
