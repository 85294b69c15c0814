/*
 * Finds names for the numbers of a tape in fixed tables: elements by charge number, nuclides by ZA
 * and reactions by MT. Both nuclide functions share one split of ZA into element and mass number
 * and differ only in how they join the two. A number without a name gives an empty result and no
 * error, so callers have to test for it.
 */
#include "endf/names.hpp"

#include <array>
#include <cmath>

namespace cov::endf {

namespace {

// The place in the table is the charge number less one, so the order must stay without gaps; its
// length is also the highest Z accepted.
constexpr std::array<std::string_view, 118> kSymbols = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

struct Named {
  int MT;
  std::string_view name;
};

// The reactions of single MT numbers (ENDF-6 formats manual, appendix B).
constexpr Named kReactions[] = {
    {1, "(n,total)"},
    {2, "(n,elastic)"},
    {3, "(n,nonelastic)"},
    {4, "(n,inelastic)"},
    {5, "(n,anything)"},
    {10, "(n,continuum)"},
    {11, "(n,2nd)"},
    {16, "(n,2n)"},
    {17, "(n,3n)"},
    {18, "(n,fission)"},
    {19, "(n,f)"},
    {20, "(n,nf)"},
    {21, "(n,2nf)"},
    {22, "(n,n'alpha)"},
    {23, "(n,n'3alpha)"},
    {24, "(n,2nalpha)"},
    {25, "(n,3nalpha)"},
    {27, "(n,absorption)"},
    {28, "(n,n'p)"},
    {29, "(n,n'2alpha)"},
    {30, "(n,2n2alpha)"},
    {32, "(n,n'd)"},
    {33, "(n,n't)"},
    {34, "(n,n'3He)"},
    {35, "(n,n'd2alpha)"},
    {36, "(n,n't2alpha)"},
    {37, "(n,4n)"},
    {38, "(n,3nf)"},
    {41, "(n,2np)"},
    {42, "(n,3np)"},
    {44, "(n,n'2p)"},
    {45, "(n,n'palpha)"},
    {91, "(n,n') continuum"},
    {101, "(n,disappearance)"},
    {102, "(n,gamma)"},
    {103, "(n,p)"},
    {104, "(n,d)"},
    {105, "(n,t)"},
    {106, "(n,3He)"},
    {107, "(n,alpha)"},
    {108, "(n,2alpha)"},
    {109, "(n,3alpha)"},
    {111, "(n,2p)"},
    {112, "(n,palpha)"},
    {113, "(n,t2alpha)"},
    {114, "(n,d2alpha)"},
    {115, "(n,pd)"},
    {116, "(n,pt)"},
    {117, "(n,dalpha)"},
    {251, "mubar"},
    {252, "xi"},
    {253, "gamma"},
    {452, "nu total"},
    {455, "nu delayed"},
    {456, "nu prompt"},
    {458, "fission energy release"},
    {649, "(n,p) continuum"},
    {699, "(n,d) continuum"},
    {749, "(n,t) continuum"},
    {799, "(n,3He) continuum"},
    {849, "(n,alpha) continuum"},
    {891, "(n,2n) continuum"},
};

// The reactions that leave the residual nucleus in one level: MT = first + k
// for level k (0 the ground state).
struct Levels {
  // Both ends belong to the range.
  int first, last;
  std::string_view particle;
};
// The neutron, charged-particle and 2n ranges each stop one short of their continuum, such as 90
// before 91 or 648 before 649; the continuum has its own entry in kReactions.
constexpr Levels kLevels[] = {{50, 90, "n'"},  {600, 648, "p"},   {650, 698, "d"},
                              {700, 748, "t"}, {750, 798, "3He"}, {800, 848, "alpha"},
                              {875, 890, "2n"}};

}  // namespace

std::string_view element_symbol(int Z) {
  // Z = 26 reads index 25, "Fe". The check comes first because Z = 0 would wrap to a huge index.
  if (Z < 1 || Z > static_cast<int>(kSymbols.size())) return {};
  return kSymbols[static_cast<std::size_t>(Z - 1)];
}

namespace {

// The element and the mass number of a ZA; an empty symbol where it holds
// no element.
std::pair<std::string_view, int> element_and_mass(double ZA) {
  // The negated form also refuses a NaN, for which every comparison is false. Once the range is
  // known, the conversion to int below cannot overflow.
  if (!(ZA >= 1000 && ZA < 119000) || ZA != std::floor(ZA)) return {};
  const int za = static_cast<int>(ZA);
  // 92238 gives 92238 / 1000 = 92, "U", and the remainder 238.
  return {element_symbol(za / 1000), za % 1000};
}

}  // namespace

std::string nuclide_name(double ZA) {
  const auto [symbol, A] = element_and_mass(ZA);
  if (symbol.empty()) return {};
  return std::string(symbol) + "-" + (A == 0 ? std::string("nat") : std::to_string(A));
}

std::string openmc_nuclide_name(double ZA) {
  const auto [symbol, A] = element_and_mass(ZA);
  if (symbol.empty()) return {};
  return std::string(symbol) + std::to_string(A);
}

std::string reaction_name(int MT) {
  // The two tables share no MT, so the order of the searches does not change the result.
  for (const Named& r : kReactions) {
    if (r.MT == MT) return std::string(r.name);
  }
  for (const Levels& l : kLevels) {
    if (MT >= l.first && MT <= l.last) {
      // MT 50 is (n,n0), the elastic channel of the level scheme.
      const std::string_view particle = MT == 50 ? "n" : l.particle;
      // The level is the distance from the start of the range: MT 602 gives "(n,p2)" and MT 877
      // gives "(n,2n2)".
      return "(n," + std::string(particle) + std::to_string(MT - l.first) + ")";
    }
  }
  // Reached for numbers between the ranges too, such as MT 860.
  return {};
}

}  // namespace cov::endf
