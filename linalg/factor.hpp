// Factors and products of dense matrices through LAPACK and BLAS: the Cholesky
// factor, the general product and the Gram product A A^T.
#pragma once

#include <optional>

#include "linalg/matrix.hpp"

namespace cov::linalg {

// The lower triangular L with a = L L^T (its upper triangle zero), from the
// lower triangle of the symmetric `a`; nullopt when `a` is not positive
// definite. `a` must be square with finite values (std::invalid_argument).
std::optional<Matrix> cholesky(const Matrix& a);

// A lower trapezoidal L (zero above its diagonal) with L L^T = f f^T, for
// f of n rows and k columns: L = R^T from the QR factorisation f^T = Q R,
// each column's sign chosen so that the diagonal is not negative; n x
// min(n, k). Where f f^T is positive definite, L is its Cholesky factor;
// where it is only semi-definite, L is a triangular factor all the same.
// `f` must hold finite values (std::invalid_argument).
Matrix lower_factor(const Matrix& f);

enum class Transpose { No, Yes };

// op(a) op(b), op the matrix or its transpose; the inner extents must agree
// (std::invalid_argument).
Matrix product(const Matrix& a, Transpose ta, const Matrix& b, Transpose tb);
inline Matrix product(const Matrix& a, const Matrix& b) {
  return product(a, Transpose::No, b, Transpose::No);
}

// a a^T, symmetric, both triangles filled.
Matrix gram(const Matrix& a);

}  // namespace cov::linalg
