// covregrid's regridding (regrid/regridding.hpp) of the cases of any file
// covtool reads, onto other group boundaries: each case goes to covregrid's
// routines as its file reader would give it (the relative covariance and the
// deviations of its two reactions, 4-byte reals, from the highest group
// down), so that the union grid, the lethargy weights, the clipping and the
// 4-byte results are covregrid's own; the result comes back in the model's
// convention.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tool/model.hpp"

namespace cov::tool {

// How the regridding weights the pieces of the input groups. Lethargy
// widths (covregrid's method) is all there is today.
struct RegridOptions {};

struct Regridded {
  CovarianceFile file;  // on the new groups
  // What covregrid's listing says of the run, one line each: the union
  // groups outside the input range, and per case the correlations beyond 1
  // that were set to +-1.
  std::vector<std::string> warnings;
};

// Every case that has a covariance, onto `boundaries` (eV, increasing; as
// 4-byte reals, as covregrid holds them). The cases keep their numbers and
// reactions; their deviations, covariances and correlations are covregrid's
// results (stored). Cross sections are not carried over. Boundaries that
// covregrid refuses end the command with its message.
Regridded regrid_cases(const CovarianceFile& file, std::span<const double> boundaries,
                       const RegridOptions& options);

}  // namespace cov::tool
