// The matrix diagnostics of covprobe: the correlation test (warning, rescaling,
// unreal matrices), all eigenvalues in percent of the trace, the inertia and
// the classification of one relative covariance matrix.
#pragma once

#include <span>

#include "records/text_io.hpp"

namespace cov::probe {

// COV is N x N, column by column with leading dimension N. It may be rescaled
// and is overwritten by the eigenvalue computation. N must be 1 to 200 and COV
// hold N * N elements; anything else stops the run before a line is written.
void diagnose(int N, std::span<double> COV, TextOut& listing);

}  // namespace cov::probe
