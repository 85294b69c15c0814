/*
 * Converts between MAT numbers and the Z and A of a nuclide, with one reference mass per element
 * as the origin for A. identify_material passes whichever of MATD and ZA is nonzero to matass,
 * where a MAT of zero selects the direction. Reference masses come through a lookup that stops the
 * run on a Z outside the table.
 */
#include "regrid/matass.hpp"

#include <array>
#include <cmath>
#include <string>

#include "regrid/state.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

namespace {

// Reference mass number of element Z, Z = 1 to 103.
constexpr std::array<int, 103> A0 = {
    1,   3,   6,   9,   10,  12,  14,  16,  19,  20,  23,  24,  27,  28,  31,  32,  35,  36,
    39,  40,  45,  46,  50,  50,  55,  54,  59,  58,  63,  64,  69,  70,  75,  74,  79,  78,
    85,  84,  89,  90,  93,  92,  97,  96,  103, 102, 107, 106, 113, 112, 121, 120, 127, 124,
    133, 130, 138, 136, 141, 142, 139, 144, 151, 152, 159, 156, 165, 162, 169, 168, 175, 174,
    180, 180, 185, 184, 191, 190, 197, 196, 203, 204, 209, 206, 203, 211, 212, 223, 225, 227,
    229, 234, 230, 235, 235, 240, 240, 240, 241, 242, 247, 250, 253};

// Base MAT number of the elements Z = 100 to 103.
constexpr std::array<int, 4> MATB = {9930, 9960, 9980, 9990};

int reference_mass(int Z) {
  if (Z < 1 || Z > 103) {
    stop("INPUT ERROR: element Z = " + std::to_string(Z) +
         " is outside 1 to 103, the elements whose MAT numbers are known");
  }
  return A0[static_cast<std::size_t>(Z - 1)];
}

// Rounds down where C++ division truncates: for R = 24, -1 / 3 must give -1, not 0.
int floor_div(int a, int b) {
  int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void matass(int& IZ, int& IA, int LISO, int& MAT) {
  if (MAT != 0) {
    IZ = MAT / 100;
    // MAT 2631 leaves R = 31, so A = 54 + 6 / 3 = 56.
    int R = MAT - 100 * IZ;
    if (R == 0) {
      IA = 0;
      return;
    }
    // A = A0(Z) + floor((R - 25) / 3)
    IA = reference_mass(IZ) + floor_div(R - 25, 3);
    return;
  }
  // Must precede the MATB lookup, since its range check keeps that index valid.
  int C = IA - reference_mass(IZ);
  MAT = IZ < 100 ? 100 * IZ : MATB[static_cast<std::size_t>(IZ - 100)];
  if (IA == 0) return;
  if (IZ < 99) MAT += LISO + 3 * C + 25;
  // Beyond A = 126 the step drops to two; at three, A = 131 would reach 4900, the number of
  // element 49.
  if (IZ == 48 && IA > 126) MAT -= IA - 126;
  if (IZ >= 99 && IZ <= 101) {
    if (C < 7) {
      MAT += C;
    } else if (C <= 16) {
      // Two numbers per mass here, joining the single steps on either side: C = 7 adds 7, C = 16
      // adds 25, C = 17 adds 27.
      MAT += LISO + 2 * C - 7;
    } else {
      MAT += C + 10;
    }
  }
  if (IZ > 101) MAT += C;
}

void identify_material(Material& material) {
  int IZ = 0, IA = 0;
  if (material.ZA != 0) {
    if (material.MATD != 0) stop("INPUT ERROR: Either MATD or ZA should be      given, not both");
    // The negated test also catches NaN, and the limit keeps the conversion to int in range.
    if (!(std::fabs(material.ZA) < 2.0e9f)) stop("INPUT ERROR: ZA on card 3 is not a ZA value");
    material.MATZA = static_cast<int>(material.ZA);
    // 0.001 as a 4-byte real, the product in extended precision: 26000 gives 26.
    IZ = static_cast<int>(static_cast<long double>(material.ZA) * static_cast<long double>(0.001f));
    IA = static_cast<int>(material.ZA - 1000.0f * static_cast<float>(IZ));
    int MAT = 0;
    matass(IZ, IA, 0, MAT);
    material.MATD = MAT;
    return;
  }
  material.MATZA = material.MATD;
  if (material.MATD == 0) return;
  matass(IZ, IA, 0, material.MATD);
  material.ZA = static_cast<float>(1000 * IZ + IA);
}

}  // namespace cov::regrid
