// The nineteen pool arrays of a covregrid run, as views at their pool
// positions. The driver builds this from indices it has just looked up, after
// the last reservation of a batch (a reservation may move arrays).
#pragma once

#include "records/words.hpp"

namespace cov::regrid {

struct Arrays {
  RealView X, XF, XU, XOL, XNL, XUNL;  // boundaries (eV) and lethargies
  RealView COV, CORR, STD1, STD2;      // the case on the input groups
  RealView NCOV, NCOR, NST1, NST2;     // the case on the output groups
  IntView IG, IC;                      // union grid to input and output groups
  RealView UCOR, UST1, UST2;           // the case on the union grid
};

}  // namespace cov::regrid
