// The quantile function of the standard normal distribution.
#pragma once

namespace cov::joint {

// x with P(Z <= x) = p, for 0 < p < 1: Wichura's algorithm AS 241 (PPND16),
// accurate to about 1 part in 10^16.
double normal_quantile(double p);

}  // namespace cov::joint
