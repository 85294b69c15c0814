// The names that go beside the numbers of ENDF-6: the element symbol of a
// charge number Z, the nuclide of a ZA value (1000 Z + A) and the reaction
// of an MT number, as the ENDF-6 formats manual writes them (in ASCII:
// "(n,gamma)", "(n,alpha)").
#pragma once

#include <string>
#include <string_view>

namespace cov::endf {

// "H" for 1 to "Og" for 118; empty for any other Z.
std::string_view element_symbol(int Z);

// "U-238" for ZA 92238, "C-nat" for 6000 (a natural element); empty when
// ZA does not hold an element (ZA below 1000, Z above 118, not an integer).
std::string nuclide_name(double ZA);
// The same as OpenMC (and GNDS) name nuclides: "U238", "C0"; empty likewise.
std::string openmc_nuclide_name(double ZA);

// "(n,fission)" for MT 18, "(n,n'3)" for MT 53 (the third excited level),
// "(n,p0)" for 600; empty for an MT without a reaction name.
std::string reaction_name(int MT);

}  // namespace cov::endf
