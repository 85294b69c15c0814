// Energy group structures: input and output boundaries, lethargies, the union
// grid and its maps IG and IC (readin, leta, energy).
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "records/text_io.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// The built-in 175-group output structure (NSW1 = 2), from the highest energy down.
extern const std::array<float, 176> kVitJ175;

// The group structures of the run into `grid`, whose arrays have their
// lengths and IGO and IGM their values: the output boundaries (NSW1 not 0,
// the input ones X already read from the covariance file) or both lethargy
// lists (NSW1 = 0) from the deck, their checks, the union grid and its maps.
// `covariance_file` is the name that messages give the file of the input
// boundaries.
void readin(const Controls& controls, Grid& grid, TextIn& deck, TextOut& listing,
            std::string_view covariance_file = "cova.lib");

// The steps of readin that follow the reading of the boundaries, for a
// caller that has X and XF as energies (covtool): both checked (not
// increasing, then positive and finite) and turned into the lethargies XOL
// and XNL. `covariance_file` names the file of X in a message.
void check_energy_boundaries(Grid& grid, std::string_view covariance_file);

// The union grid of X and XF with its lethargies XUNL, the maps IG and IC,
// and IST. Union groups outside the input range are warned of on the
// listing; with `debug`, IST is listed too.
void merge_structures(Grid& grid, bool debug, TextOut& listing);

// U(k) = ln(1.0E+07 / E(k)), formed in extended precision and rounded once.
void leta(std::span<const float> E, std::span<float> U, int N);
// E(k) = 1.0E+07 / W with W = exp(U(k)) rounded to a 4-byte real first.
void energy(std::span<float> E, std::span<const float> U, int N);

}  // namespace cov::regrid
