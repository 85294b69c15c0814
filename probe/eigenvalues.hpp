// All eigenvalues of a general real matrix, from LAPACK's DGEEV without
// eigenvectors (balancing, Hessenberg reduction, shifted QR).
#pragma once

#include <span>

namespace cov::probe {

// The largest order the checker handles (its matrix storage is 200 x 200)
// unless the run allows more groups.
inline constexpr int kMaxOrder = 200;

// A is N x N, column by column with leading dimension N, N at least 1; it is
// overwritten. WR and WI (N values each) receive the real and imaginary
// parts in the order the routine returns them. N = 1 gives A(1,1) itself. A
// matrix holding a value that is not finite has no defined eigenvalues: all
// of them are then not-a-number, and so is any eigenvalue the QR iteration
// failed to reach.
void eigenvalues(int N, std::span<double> A, std::span<double> WR, std::span<double> WI);

}  // namespace cov::probe
