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
