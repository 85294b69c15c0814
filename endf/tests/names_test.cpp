// Element, nuclide and reaction names against the ENDF-6 formats manual
// (appendix B, the MT numbers; the periodic table).
#include "endf/names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace cov::endf {
namespace {

// ZA is 1000 Z + A, so 92238 splits into Z = 92 and A = 238. A = 0 stands for the natural element:
// 6000 gives "C-nat" in one form and "C0" in the other. Values with no such split give empty
// names: Z = 0 (0 and 999), Z = 119, a fraction, a negative.
TEST(Names, ElementsAndNuclides) {
  const struct {
    double ZA;
    const char *name, *openmc;
  } cases[] = {{92238, "U-238", "U238"},
               {6000, "C-nat", "C0"},
               {1001, "H-1", "H1"},
               {26056, "Fe-56", "Fe56"},
               {94239, "Pu-239", "Pu239"},
               {118294, "Og-294", "Og294"},
               {0, "", ""},
               {999, "", ""},
               {119000, "", ""},
               {92238.5, "", ""},
               {-92238, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(nuclide_name(c.ZA), c.name) << c.ZA;
    EXPECT_EQ(openmc_nuclide_name(c.ZA), c.openmc) << c.ZA;
  }
  // The set drops duplicates, so two Z sharing a symbol would leave fewer than 118 entries.
  std::set<std::string_view> symbols;
  for (int Z = 1; Z <= 118; ++Z) symbols.insert(element_symbol(Z));
  EXPECT_EQ(symbols.size(), 118u);  // each once
  EXPECT_EQ(element_symbol(0), "");
  EXPECT_EQ(element_symbol(119), "");
  EXPECT_EQ(element_symbol(79), "Au");
}

// Level numbers count from the start of their range: 51 is level 1 and 90 level 40 (MT - 50), 648
// is p48 (MT - 600). The last number of a range, such as 91, 649 or 891, is the continuum. A
// number without a reaction gives an empty name.
TEST(Names, Reactions) {
  const struct {
    int MT;
    const char* name;
  } cases[] = {{1, "(n,total)"},
               {2, "(n,elastic)"},
               {4, "(n,inelastic)"},
               {16, "(n,2n)"},
               {18, "(n,fission)"},
               {37, "(n,4n)"},
               {50, "(n,n0)"},
               {51, "(n,n'1)"},
               {90, "(n,n'40)"},
               {91, "(n,n') continuum"},
               {102, "(n,gamma)"},
               {103, "(n,p)"},
               {107, "(n,alpha)"},
               {452, "nu total"},
               {600, "(n,p0)"},
               {648, "(n,p48)"},
               {649, "(n,p) continuum"},
               {800, "(n,alpha0)"},
               {875, "(n,2n0)"},
               {891, "(n,2n) continuum"},
               {0, ""},
               {6, ""},
               {99999, ""}};
  for (const auto& c : cases) EXPECT_EQ(reaction_name(c.MT), c.name) << c.MT;
}

}  // namespace
}  // namespace cov::endf
