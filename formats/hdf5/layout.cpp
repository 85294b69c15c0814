#include "formats/hdf5/layout.hpp"

#include <array>
#include <cmath>

namespace cov::formats::hdf5 {

namespace {

// The element symbols, Z = 1 to 118.
constexpr std::array<std::string_view, 118> kSymbols = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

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
  return "relative";
}

std::optional<std::string> nuclide_name(double ZA) {
  if (!(ZA >= 1000 && ZA < 119000) || ZA != std::floor(ZA)) return std::nullopt;
  const auto za = static_cast<int>(ZA);
  const int Z = za / 1000, A = za % 1000;
  if (A != 0 && A < Z) return std::nullopt;
  return std::string(kSymbols[static_cast<std::size_t>(Z - 1)]) + std::to_string(A);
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
