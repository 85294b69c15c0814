// What the digits of a written file do to its self-covariances: a matrix
// that is positive semi-definite in the file read may have a negative
// eigenvalue once each value is rounded to what the written form holds (the
// U-238 MT 18 matrix at four digits). covtool convert warns of each.
#pragma once

#include <functional>
#include <vector>

#include "tool/model.hpp"

namespace cov::tool {

// A self-covariance (or, of correlation boxes, its correlation) that was
// positive semi-definite and is not as written; its smallest eigenvalue over
// its trace before and after.
struct LostDefiniteness {
  const Case* c = nullptr;
  double before = 0, after = 0;
};

// `as_written` gives a value as a reader of the written file gets it back.
// The eigenvalues are joint/spectrum.hpp's (LAPACK's), a negative one counted
// beyond its zero tolerance only; a matrix that the rounding leaves as it
// was is not decomposed.
std::vector<LostDefiniteness> definiteness_lost(const CovarianceFile& file, bool correlations,
                                                const std::function<double(double)>& as_written);

}  // namespace cov::tool
