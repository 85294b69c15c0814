// The spectrum of a symmetric matrix and what it says of it as a covariance
// matrix: the inertia, with a stated tolerance for zero; the extreme
// eigenvalues; the negative part; and for each negative eigenvalue whether it
// may come from the rounding of the stored values alone.
#pragma once

#include <utility>
#include <vector>

#include "linalg/matrix.hpp"

namespace cov::joint {

// The eigen-decomposition of the whole matrix. Rows and columns that are zero
// throughout are set apart: each adds the eigenvalue 0 exactly, with its unit
// vector; the rest is decomposed by LAPACK's symmetric solver. Eigenvalues
// increase; column k of `vectors` belongs to values[k] (empty without vectors).
struct Decomposition {
  std::vector<double> values;
  linalg::Matrix vectors;
  // The order of the matrix that LAPACK decomposed (without the zero rows):
  // the order that the zero tolerance scales with.
  int computed_order = 0;
};
Decomposition decompose(const linalg::Matrix& c, bool vectors = true);

// An eigenvalue is counted zero when its magnitude is at most
// m * eps * max |eigenvalue|, m the order decomposed and eps = 2^-52: the
// accuracy of the symmetric solver's eigenvalues.
double zero_tolerance(const Decomposition& d);

struct Inertia {
  int positive = 0, negative = 0, zero = 0;
};
Inertia inertia(const std::vector<double>& values, double tolerance);

// How the file stores its values: as decimals of so many significant digits,
// or as 4-byte binary reals (digits 0).
struct StoredDigits {
  int decimal_digits = 0;

  // The largest error of a value v as stored: half a unit in the last
  // significant digit of v, or half a unit in the last place of a 4-byte real.
  double rounding_of(double v) const;
};

// A bound on how far any eigenvalue of the stored matrix can be from the same
// eigenvalue of the matrix before its values were rounded (Weyl): the
// spectral norm of the element-wise bound on the rounding errors, which is the
// Perron root of that non-negative matrix.
double rounding_bound(const linalg::Matrix& c, const StoredDigits& digits);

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

// The report of a decomposition (with vectors) of c.
SpectrumReport report_spectrum(const linalg::Matrix& c, const Decomposition& d, int block_size,
                               const StoredDigits& digits);

}  // namespace cov::joint
