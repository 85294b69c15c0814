// The result listing of a case and the binary covariance library: header
// records H1 and H2, case records C1 and C2 of MODE 0, 1 and 2.
#pragma once

#include "regrid/arrays.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// H1 (the run title) and H2 (the output group structure).
void write_header(RegridState& s, const Arrays& a);

// Lists case ICAS when IPRT is not 0 and writes C1 and C2 for MODE 0 to 2.
void output(RegridState& s, const Arrays& a, int ICAS);

}  // namespace cov::regrid
