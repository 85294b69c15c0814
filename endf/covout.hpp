// The ENDF-6 covariance writer of covregrid (MODE 3 and 4): the group-wise
// covariance tape of the run's material, written case by case.
#pragma once

#include <vector>

#include "records/words.hpp"

namespace cov::regrid {
struct RegridState;
}

namespace cov::endf {

// What covout keeps between its calls.
struct CovoutState {
  int heads_written = 0;     // file 33 HEADs written so far (for NL)
  int reactions = 0;         // R, the length of the file 3 reaction list
  std::vector<float> work;   // the work record: 6 + max(IGM + 1, 306) words
};

// Writes case ICAS: the tape opening at the first case, the file 33 records of
// the case, and the closing lines at the last. `matrix` is NCOV (MODE 3) or
// NCOR (MODE 4), IGM x IGM column by column; XF the output boundaries.
void covout(regrid::RegridState& s, int ICAS, RealView matrix, RealView XF);

}  // namespace cov::endf
