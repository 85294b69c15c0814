// The regrouping of one case from the input to the output groups, through the
// union grid: correlations and standard deviations are transferred, clipped,
// collapsed with lethargy weights and multiplied back into covariances.
#pragma once

#include "records/text_io.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// Where mesa writes: the listing (correlations clipped to 1) and, with
// IDEBUG, the trace of the collapse. The trace shows IFL as the collapse of
// the case before left it, so it lives as long as the run.
struct MesaListing {
  TextOut& listing;
  bool debug = false;
  int IFL = 0;
};

// The case `c` on the input groups of `grid` onto its union grid (`u`) and its
// output groups (`out`).
void mesa(const Grid& grid, const InputCase& c, UnionCase& u, OutputCase& out, MesaListing& trace);

}  // namespace cov::regrid
