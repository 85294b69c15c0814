// Eigenvalues through LAPACK: of a general matrix (DGEEV, no eigenvectors) and
// the eigen-decomposition of a symmetric one (DSYEVR, or its steps with only
// some vectors). Each call queries and allocates its own workspace, so calls
// may run in several threads at once.
#pragma once

#include <span>
#include <vector>

#include "linalg/matrix.hpp"

namespace cov::linalg {

// All eigenvalues of the general N x N matrix A (column by column, leading
// dimension N), balanced, reduced to Hessenberg form and found by shifted QR.
// A is overwritten. WR and WI (N values each) receive the real and imaginary
// parts in the order the routine returns them; N = 1 gives A(1,1) itself.
// Eigenvalues that are not computed are not-a-number: all of them when A
// holds a value that is not finite (the routine's balancing would refuse
// it), those the QR iteration failed to reach otherwise. N must be at least 1
// and the spans that long (std::invalid_argument).
//
// The workspace is the size the routine's own query gives: its QR iteration
// chooses its strategy by the workspace it has, which from order 130 or so on
// changes the order in which it returns the eigenvalues.
void general_eigenvalues(int N, std::span<double> A, std::span<double> WR, std::span<double> WI);

// Eigenvalues in increasing order and, when asked for, their orthonormal
// eigenvectors: column k of `vectors` belongs to values[k].
struct SymmetricEigen {
  std::vector<double> values;
  Matrix vectors;  // empty without vectors
};

enum class Vectors { No, Yes };

// The whole spectrum of the symmetric matrix `a`, of which only the lower
// triangle is read. `a` must be square with finite values
// (std::invalid_argument); an order of 0 gives nothing.
SymmetricEigen symmetric_eigen(const Matrix& a, Vectors vectors = Vectors::Yes);

// Only the eigenvalues in the half-open interval (lower, upper], with their
// vectors when asked for: cheaper than the whole spectrum when they are few.
SymmetricEigen symmetric_eigen_between(const Matrix& a, double lower, double upper,
                                       Vectors vectors = Vectors::Yes);

// The whole spectrum of a symmetric matrix, whose eigenvectors are asked for
// afterwards, a few at a time: the values of symmetric_eigen (with vectors)
// and, column for column, its vectors, bit for bit, without the cost of the
// vectors not asked for. (DSYEVR's steps: the reduction to tridiagonal form,
// MRRR for every eigenpair of the tridiagonal matrix, then the product of the
// vectors with the reduction's Q, which for all of them costs more than the
// rest; here only for those asked for.) It holds two matrices of the order.
class SymmetricSpectrum {
 public:
  // `a` as symmetric_eigen takes it (std::invalid_argument).
  explicit SymmetricSpectrum(const Matrix& a);

  int order() const { return order_; }
  // Increasing.
  const std::vector<double>& values() const { return values_; }
  // The orthonormal eigenvectors of values()[first] to
  // values()[first + count - 1], as the columns of an order() x count matrix.
  Matrix vectors(int first, int count) const;

 private:
  // DSYEVR's answer as it stands, for the cases where it takes other steps.
  void take_whole(const Matrix& a);

  int order_ = 0;
  std::vector<double> values_;
  Matrix reduced_;           // the reduction's reflections; empty when done_ holds the vectors
  std::vector<double> tau_;  // their factors
  Matrix tridiagonal_;       // the vectors of the tridiagonal matrix
  Matrix done_;              // the vectors themselves, where DSYEVR takes another path
  int workspace_ = 0;        // what DSYEVR gives the product with Q for all vectors
};

}  // namespace cov::linalg
