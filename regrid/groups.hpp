// Energy group structures: input and output boundaries, lethargies, the union
// grid and its maps IG and IC (readin, leta, energy).
#pragma once

#include <array>

#include "records/words.hpp"
#include "regrid/arrays.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// The built-in 175-group output structure (NSW1 = 2), from the highest energy down.
extern const std::array<float, 176> kVitJ175;

void readin(RegridState& s, const Arrays& a);

// U(k) = ln(1.0E+07 / E(k)), formed in extended precision and rounded once.
void leta(RealView E, RealView U, int N);
// E(k) = 1.0E+07 / W with W = exp(U(k)) rounded to a 4-byte real first.
void energy(RealView E, RealView U, int N);

}  // namespace cov::regrid
