// The regrouping of one case from the input to the output groups, through the
// union grid: correlations and standard deviations are transferred, clipped,
// collapsed with lethargy weights and multiplied back into covariances.
#pragma once

#include "regrid/arrays.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

void mesa(RegridState& s, const Arrays& a, int ICAS);

}  // namespace cov::regrid
