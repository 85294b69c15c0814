// A dense matrix of doubles, stored column by column as LAPACK and BLAS take
// it: element (i, j), counted from 0, at i + j * rows(). A symmetric matrix
// reads the same in either order, so callers holding one row by row may hand
// it over as it is.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace cov::linalg {

class Matrix {
 public:
  Matrix() = default;
  // rows x cols values, each `fill`; negative extents are a fault of the caller
  // (std::invalid_argument).
  Matrix(int rows, int cols, double fill = 0);
  static Matrix square(int n, double fill = 0) { return Matrix(n, n, fill); }
  static Matrix identity(int n);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool empty() const { return values_.empty(); }
  bool is_square() const { return rows_ == cols_; }

  double operator()(int i, int j) const { return values_[index(i, j)]; }
  double& operator()(int i, int j) { return values_[index(i, j)]; }

  std::span<double> values() { return values_; }
  std::span<const double> values() const { return values_; }
  std::span<double> column(int j) { return values().subspan(index(0, j), extent(rows_)); }
  std::span<const double> column(int j) const {
    return values().subspan(index(0, j), extent(rows_));
  }
  double* data() { return values_.data(); }
  const double* data() const { return values_.data(); }

 private:
  static std::size_t extent(int n) { return static_cast<std::size_t>(n); }
  std::size_t index(int i, int j) const { return extent(i) + extent(j) * extent(rows_); }

  int rows_ = 0, cols_ = 0;
  std::vector<double> values_;
};

// Every value is a finite number.
bool all_finite(std::span<const double> values);

// The square root of the sum of the squares of the elements.
double frobenius_norm(const Matrix& a);

}  // namespace cov::linalg
