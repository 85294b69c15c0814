// Repairs of a symmetric matrix that is not positive semi-definite, each
// working on the rows that are not zero throughout (a zero row stays zero):
//   clip    the nearest positive semi-definite matrix in the Frobenius norm
//           (Higham 1988): V max(L, 0) V^T; it changes deviations.
//   higham  the nearest correlation matrix to the matrix's correlations, by
//           alternating projections with Dykstra's correction (Higham 2002),
//           accelerated by Anderson mixing (Higham and Strabic 2016), scaled
//           back by the original deviations: every variance is kept exactly.
//           Rows with zero variance become zero.
//   jitter  the smallest multiple of the identity (on those rows) that makes
//           the matrix positive semi-definite, added.
#pragma once

#include "linalg/matrix.hpp"

namespace cov::joint {

enum class RepairMethod { Clip, Higham, Jitter };

struct RepairOptions {
  RepairMethod method = RepairMethod::Higham;
  // higham: the iteration ends when ||Y_k - Y_(k-1)|| / ||Y_k|| (maximum row
  // sums) is at most this.
  double tolerance = 1e-8;
  int max_iterations = 10000;
};

struct Repaired {
  linalg::Matrix covariance;
  int iterations = 0;     // higham; 1 for clip and jitter
  bool converged = true;  // higham: within the tolerance before the last iteration
  double shift = 0;       // jitter: the multiple of the identity added
};

Repaired repair(const linalg::Matrix& c, const RepairOptions& options);

}  // namespace cov::joint
