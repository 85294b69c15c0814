// Which named structure a file's group boundaries are. A structure matches
// when it has as many groups and each of its boundaries is within a relative
// 1E-4 of the file's, or is the file's at 4 significant digits (a BOXER or
// COVERX text file of 4 digits); of several that match, the closest. A lowest
// boundary of 0 eV (some of OpenMC's structures) matches any positive lowest
// boundary below the next one, which files must hold in its place.
#pragma once

#include <span>
#include <string>

#include "structures/library.hpp"

namespace cov::structures {

inline constexpr double kTolerance = 1e-4;
inline constexpr int kRoundedDigits = 4;

struct Recognition {
  const GroupStructure* match = nullptr;    // null: no named structure matches
  const GroupStructure* nearest = nullptr;  // of as many groups, the closest (the match)
  // The largest relative difference of a boundary from the nearest
  // structure's, and its boundary (from 0, increasing energy).
  double worst = 0;
  int worst_boundary = 0;
  bool rounded = false;          // a boundary matched only at 4 significant digits
  bool lowest_for_zero = false;  // the lowest boundary stands in for 0 eV
};

Recognition recognise(std::span<const double> boundaries);

// What covtool says of the boundaries: "LANL-30 (every boundary exact)",
// "LANL-187 (every boundary within 3.8E-06)", or "no named structure
// matches (the closest, LANL-30, is 1.0E-02 off at boundary 12)".
std::string recognition_text(const Recognition& r);

}  // namespace cov::structures
