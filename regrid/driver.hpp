// The covregrid driver: the control cards, the files, the pool, the group
// structures and the case loop of one run.
#pragma once

#include <string>

#include "regrid/state.hpp"

namespace cov::regrid {

// Runs covregrid on s.units.deck, listing to s.units.listing, with "cova.lib"
// and "cova.new" in `folder`. A fatal condition ends it with a cov::Stop;
// "cova.new" is replaced only when the run reaches its normal end.
void covregrid(RegridState& s, const std::string& folder);

}  // namespace cov::regrid
