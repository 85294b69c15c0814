// The spectrum of a symmetric matrix and what it says of it as a covariance
// matrix: the inertia, with a stated tolerance for zero; the extreme
// eigenvalues; the negative part; and for each negative eigenvalue whether it
// may come from the rounding of the stored values alone.
#pragma once

#include <utility>
#include <vector>

#include "joint/joint_matrix.hpp"
#include "linalg/matrix.hpp"

namespace cov::joint {

// Which eigenvectors a decomposition keeps: none, those of the negative
// eigenvalues beyond the zero tolerance (what a report of the spectrum
// describes), or all.
enum class Eigenvectors { None, Negative, All };

// The eigen-decomposition of the whole matrix, by exact reductions first.
// Rows and columns that are zero throughout are set apart: each adds the
// eigenvalue 0 exactly, with its unit vector. The other rows fall into
// independent blocks (independent_blocks), each decomposed by itself, at
// once, by LAPACK's symmetric solver. Eigenvalues increase; column k of
// `vectors` belongs to values[k], for every k with Eigenvectors::All and for
// the negative eigenvalues beyond zero_tolerance, which come first, with
// Eigenvectors::Negative (no column with None).
struct Decomposition {
  std::vector<double> values;
  linalg::Matrix vectors;
  // The order of the matrix that LAPACK decomposed (without the zero rows):
  // the order that the zero tolerance scales with.
  int computed_order = 0;
};
Decomposition decompose(const linalg::Matrix& c, Eigenvectors vectors = Eigenvectors::All);
// The same of a joint matrix as a whole, of its order, whether it holds
// every row or some.
Decomposition decompose(const JointMatrix& m, Eigenvectors vectors = Eigenvectors::All);

// An eigenvalue is counted zero when its magnitude is at most
// m * eps * max |eigenvalue|, m the order decomposed and eps = 2^-52: the
// accuracy of the symmetric solver's eigenvalues.
double zero_tolerance(const Decomposition& d);

struct Inertia {
  int positive = 0, negative = 0, zero = 0;
};
Inertia inertia(const std::vector<double>& values, double tolerance);

// The largest error of a value v stored as a decimal with `digits`
// significant digits (half a unit in its last digit), and of v held as a
// 4-byte real (half a unit in its last place).
double decimal_rounding(double v, int digits);
double single_rounding(double v);

// A bound on how far any eigenvalue of the stored matrix can be from the same
// eigenvalue of the matrix before its values were rounded, `errors` bounding
// the error of each element: by Weyl's inequality the spectral norm of the
// error, at most that of the non-negative matrix `errors`, its Perron root
// (the largest of those of its independent blocks).
double rounding_bound(const linalg::Matrix& errors);

// A negative eigenvalue beyond the zero tolerance, and the share of its
// (unit) eigenvector that each block of `block_size` rows carries, largest
// first, those of at least 1 % only.
struct NegativeEigenvalue {
  double value = 0;
  bool rounding = false;                       // within the rounding bound
  std::vector<std::pair<int, double>> shares;  // (block, share of the squared norm)
};

struct SpectrumReport {
  int order = 0;
  Inertia inertia;
  double tolerance = 0;
  double smallest = 0, largest = 0;
  double trace = 0, negative_sum = 0;
  double rounding_bound = 0;
  std::vector<NegativeEigenvalue> negatives;  // most negative first
  int genuine_negatives() const;
  // No negative eigenvalue beyond what rounding of the stored values explains.
  bool semi_definite_within_rounding() const { return genuine_negatives() == 0; }
};

// The report of a decomposition of a matrix of order `order`, negative
// eigenvalues of at most `bound` in magnitude counted as rounding; with the
// vectors of the negative eigenvalues (Eigenvectors::Negative or All), the
// reactions (blocks of `block_size` rows) they lie on.
SpectrumReport report_spectrum(int order, const Decomposition& d, int block_size, double bound);

}  // namespace cov::joint
