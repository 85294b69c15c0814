// The reduction of a symmetric matrix to tridiagonal form, Q^T A Q = T, from
// its lower triangle: what LAPACK's DSYTRD gives, bit for bit, with its two
// products that cost most shared among threads.
#pragma once

#include <span>

#include "linalg/matrix.hpp"

namespace cov::linalg {

// DSYTRD("L") of the square matrix `a`, given `workspace` doubles (which
// sets its block size, as it does DSYTRD's): the diagonal of T in `d`, its
// subdiagonal in `e` (n - 1 values), and the reflections of Q below the
// subdiagonal of `a` with their factors in `tau` (n - 1 values), as DSYTRD
// leaves them. The arithmetic is DSYTRD's with the reference BLAS, step for
// step: DLATRD's panels, whose symmetric matrix-vector products are done
// here, a band of rows per thread, and DSYR2K's update of the rest, a band
// of columns per thread. Each element is the sum of the same terms, added
// in the same order, so the result does not depend on the threads. `d`,
// `e` and `tau` must hold n values (std::invalid_argument).
void reduce_to_tridiagonal(Matrix& a, std::span<double> d, std::span<double> e,
                           std::span<double> tau, int workspace);

}  // namespace cov::linalg
