/*
 * Builds column-ordered matrices, refusing negative extents, and scans their values in one pass
 * for finiteness or a norm.
 */
#include "linalg/matrix.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace cov::linalg {

Matrix::Matrix(int rows, int cols, double fill) : rows_(rows), cols_(cols) {
  if (rows < 0 || cols < 0) {
    throw std::invalid_argument("a matrix of " + std::to_string(rows) + " x " +
                                std::to_string(cols) + " elements");
  }
  // Each extent is widened to size_t before multiplying, so a large element count does not
  // overflow int.
  values_.assign(extent(rows) * extent(cols), fill);
}

Matrix Matrix::identity(int n) {
  Matrix one = square(n);
  for (int i = 0; i < n; ++i) one(i, i) = 1;
  return one;
}

bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

double frobenius_norm(const Matrix& a) {
  // Scaled as LAPACK's DLANGE: no square overflows or vanishes.
  double scale = 0, sum = 1;
  for (double v : a.values()) {
    const double size = std::fabs(v);
    // Skipping zeros avoids 0 / 0 while scale is still 0.
    if (size == 0) continue;
    if (scale < size) {
      // Keeps scale^2 * sum equal to the squares so far: 3 then 4 gives sum 1 + 9/16 and scale 4,
      // hence 4 * 1.25 = 5.
      sum = 1 + sum * (scale / size) * (scale / size);
      scale = size;
    } else {
      sum += (size / scale) * (size / scale);
    }
  }
  return scale * std::sqrt(sum);
}

}  // namespace cov::linalg
