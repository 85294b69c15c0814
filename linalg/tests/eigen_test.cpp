// The eigenvalue wrappers against closed forms and against the conventional
// LAPACK call they must equal.
#include "linalg/eigen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "linalg/lapack.hpp"

namespace cov::linalg {
namespace {

TEST(GeneralEigenvalues, MatrixWithANotANumberHasNoEigenvalues) {
  std::vector<double> a = {1, std::nan(""), 2, 1};
  std::vector<double> wr(2, 0.0), wi(2, 0.0);
  general_eigenvalues(2, a, wr, wi);
  EXPECT_TRUE(std::isnan(wr[0]) && std::isnan(wr[1]));
}

// The eigenvalues come in the order of the conventional call: the workspace
// that the routine's own query asks for at the matrix's order. (A workspace
// sized for another order reorders them from order 130 or so on.)
TEST(GeneralEigenvalues, OrderIsThatOfTheCallWithTheQueriedWorkspace) {
  for (int N : {50, 140, 150, 175, 200}) {
    SCOPED_TRACE(N);
    const std::size_t n = static_cast<std::size_t>(N);
    // A relative covariance matrix with correlations exp(-|i-j|/10).
    std::vector<double> a(n * n), sd(n);
    for (std::size_t i = 0; i < n; ++i)
      sd[i] = 0.01 + 0.1 * std::fmod(0.618034 * static_cast<double>(i + 1), 1.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        a[j * n + i] = sd[i] * sd[j] *
                       std::exp(-std::fabs(static_cast<double>(i) - static_cast<double>(j)) / 10.0);

    std::vector<double> b = a, wr(n), wi(n), want_r(n), want_i(n);
    const int one = 1, query = -1;
    double vl = 0, vr = 0, size = 0;
    int info = 0;
    dgeev_("N", "N", &N, b.data(), &N, want_r.data(), want_i.data(), &vl, &one, &vr, &one, &size,
           &query, &info, 1, 1);
    ASSERT_EQ(info, 0);
    const int lwork = static_cast<int>(size);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgeev_("N", "N", &N, b.data(), &N, want_r.data(), want_i.data(), &vl, &one, &vr, &one,
           work.data(), &lwork, &info, 1, 1);
    ASSERT_EQ(info, 0);

    general_eigenvalues(N, a, wr, wi);
    EXPECT_EQ(wr, want_r);
    EXPECT_EQ(wi, want_i);
  }
}

TEST(GeneralEigenvalues, ComplexPairOfARotation) {
  // [[0,-1],[1,0]] has +-i.
  std::vector<double> a = {0, 1, -1, 0};
  std::vector<double> wr(2), wi(2);
  general_eigenvalues(2, a, wr, wi);
  EXPECT_DOUBLE_EQ(wr[0], 0);
  EXPECT_DOUBLE_EQ(wr[1], 0);
  EXPECT_DOUBLE_EQ(wi[0], 1);
  EXPECT_DOUBLE_EQ(wi[1], -1);
}

TEST(GeneralEigenvalues, RefusesSpansShorterThanTheOrder) {
  std::vector<double> a(3), wr(2), wi(2);
  EXPECT_THROW(general_eigenvalues(2, a, wr, wi), std::invalid_argument);
  EXPECT_THROW(general_eigenvalues(0, a, wr, wi), std::invalid_argument);
}

// The second-difference matrix tridiag(-1, 2, -1) of order n: eigenvalues
// 2 - 2 cos(k pi / (n + 1)), k = 1..n, eigenvectors sin(i k pi / (n + 1)).
Matrix second_difference(int n, double shift = 0) {
  Matrix a = Matrix::square(n);
  for (int i = 0; i < n; ++i) {
    a(i, i) = 2 - shift;
    if (i + 1 < n) a(i + 1, i) = a(i, i + 1) = -1;
  }
  return a;
}
double second_difference_eigenvalue(int n, int k) {
  return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

TEST(SymmetricEigen, SecondDifferenceMatrixInClosedForm) {
  const int n = 40;
  const SymmetricEigen e = symmetric_eigen(second_difference(n));
  ASSERT_EQ(e.values.size(), 40u);
  ASSERT_EQ(e.vectors.rows(), n);
  ASSERT_EQ(e.vectors.cols(), n);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(e.values[static_cast<std::size_t>(k)], second_difference_eigenvalue(n, k + 1),
                1e-13);
    // The vector is the sine mode up to its sign.
    const double norm = std::sqrt((n + 1) / 2.0);
    const double sign = e.vectors(0, k) < 0 ? -1 : 1;
    for (int i = 0; i < n; ++i) {
      const double mode = std::sin((i + 1) * (k + 1) * std::numbers::pi / (n + 1)) / norm;
      EXPECT_NEAR(sign * e.vectors(i, k), mode, 1e-12) << "vector " << k << ", row " << i;
    }
  }
}

TEST(SymmetricEigen, ValuesAloneEqualThoseWithVectors) {
  const Matrix a = second_difference(25);
  const SymmetricEigen with = symmetric_eigen(a), without = symmetric_eigen(a, Vectors::No);
  EXPECT_TRUE(without.vectors.empty());
  ASSERT_EQ(with.values.size(), without.values.size());
  for (std::size_t k = 0; k < with.values.size(); ++k)
    EXPECT_NEAR(with.values[k], without.values[k], 1e-14);
}

// Shifted by 1, the matrix has as many negative eigenvalues as k with
// 2 - 2 cos(k pi / (n + 1)) < 1, that is k < (n + 1) / 3.
TEST(SymmetricEigen, OnlyTheValuesOfAnInterval) {
  const int n = 30;
  const Matrix a = second_difference(n, 1.0);
  const SymmetricEigen negative =
      symmetric_eigen_between(a, -std::numeric_limits<double>::infinity(), 0.0);
  ASSERT_EQ(negative.values.size(), 10u);
  ASSERT_EQ(negative.vectors.cols(), 10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_NEAR(negative.values[static_cast<std::size_t>(k)],
                second_difference_eigenvalue(n, k + 1) - 1, 1e-13);
    // a v = lambda v
    for (int i = 0; i < n; ++i) {
      double av = 0;
      for (int j = 0; j < n; ++j) av += a(i, j) * negative.vectors(j, k);
      EXPECT_NEAR(av, negative.values[static_cast<std::size_t>(k)] * negative.vectors(i, k), 1e-12);
    }
  }
  EXPECT_TRUE(symmetric_eigen_between(a, 10.0, 20.0).values.empty());
}

// Of a larger order, whose vectors are worked out in parts by several
// threads: the values of the closed form, orthonormal vectors of them.
TEST(SymmetricEigen, TheValuesOfAnIntervalOfALargeMatrix) {
  const int n = 300, negatives = 100;
  const Matrix a = second_difference(n, 1.0);
  const SymmetricEigen e =
      symmetric_eigen_between(a, -std::numeric_limits<double>::infinity(), 0.0);
  ASSERT_EQ(e.values.size(), static_cast<std::size_t>(negatives));
  for (int k = 0; k < negatives; ++k) {
    const double value = e.values[static_cast<std::size_t>(k)];
    EXPECT_NEAR(value, second_difference_eigenvalue(n, k + 1) - 1, 1e-12);
    for (int i = 0; i < n; ++i) {
      double av = 0;
      for (int j = 0; j < n; ++j) av += a(i, j) * e.vectors(j, k);
      ASSERT_NEAR(av, value * e.vectors(i, k), 1e-12) << "vector " << k << ", row " << i;
    }
    for (int l = 0; l <= k; ++l) {
      double product = 0;
      for (int i = 0; i < n; ++i) product += e.vectors(i, k) * e.vectors(i, l);
      ASSERT_NEAR(product, k == l ? 1.0 : 0.0, 1e-12) << "vectors " << k << " and " << l;
    }
  }
}

TEST(SymmetricEigen, RefusesWhatLapackCannotTake) {
  EXPECT_THROW(symmetric_eigen(Matrix(2, 3)), std::invalid_argument);
  Matrix a = Matrix::identity(3);
  a(2, 1) = std::numeric_limits<double>::infinity();
  EXPECT_THROW(symmetric_eigen(a), std::invalid_argument);
  EXPECT_THROW(symmetric_eigen_between(Matrix::identity(2), 1.0, 1.0), std::invalid_argument);
  EXPECT_TRUE(symmetric_eigen(Matrix()).values.empty());
}

// A covariance-like matrix of order n, indefinite: deviations of a golden-ratio
// sequence, correlations exp(-|i-j|/8) with a wave on them, times `scale`.
Matrix wavy_covariance(int n, double scale = 1) {
  Matrix a = Matrix::square(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double si = 0.01 + 0.1 * std::fmod(0.618034 * (i + 1), 1.0);
      const double sj = 0.01 + 0.1 * std::fmod(0.618034 * (j + 1), 1.0);
      a(i, j) = scale * si * sj * std::exp(-std::abs(i - j) / 8.0) * std::cos(0.3 * (i - j));
    }
  }
  return a;
}

// The spectrum whose vectors come later equals the decomposition with every
// vector, bit for bit, at orders on both sides of the routines' changes of
// method (blocks of the reduction from 33, of the product with Q from about
// 140), for vectors asked for in one part or several, and for matrices that
// the routine scales first.
TEST(SymmetricSpectrum, ValuesAndVectorsAreThoseOfTheWholeDecompositionBitForBit) {
  struct Case {
    int n;
    double scale;
  };
  for (const Case c :
       {Case{1, 1}, Case{2, 1}, Case{5, 1}, Case{32, 1}, Case{33, 1}, Case{100, 1}, Case{139, 1},
        Case{150, 1}, Case{300, 1}, Case{460, 1e-3}, Case{40, 1e-150}, Case{40, 1e80}}) {
    SCOPED_TRACE(testing::Message() << "order " << c.n << ", scale " << c.scale);
    const Matrix a = wavy_covariance(c.n, c.scale);
    const SymmetricEigen whole = symmetric_eigen(a);
    const SymmetricSpectrum spectrum(a);
    EXPECT_EQ(spectrum.order(), c.n);
    ASSERT_EQ(spectrum.values(), whole.values);
    const int n = c.n, third = n / 3;
    // The first third, one vector in the middle, the rest (several threads
    // for the larger orders), and none.
    for (const auto& [first, count] :
         {std::pair{0, third}, std::pair{n / 2, 1}, std::pair{third, n - third}, std::pair{n, 0}}) {
      const Matrix v = spectrum.vectors(first, count);
      ASSERT_EQ(v.rows(), n);
      ASSERT_EQ(v.cols(), count);
      for (int k = 0; k < count; ++k) {
        const std::span<const double> got = v.column(k), want = whole.vectors.column(first + k);
        ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "vector " << first + k;
      }
    }
  }
  EXPECT_TRUE(SymmetricSpectrum(Matrix()).values().empty());
  EXPECT_THROW(SymmetricSpectrum(wavy_covariance(4)).vectors(3, 2), std::invalid_argument);
  EXPECT_THROW(SymmetricSpectrum(Matrix(2, 3)), std::invalid_argument);
}

// Several threads at once, each with its own matrix, get what one alone gets.
TEST(SymmetricEigen, ThreadsAtOnceGetWhatOneAloneGets) {
  const Matrix a = second_difference(120, 0.5);
  const SymmetricEigen alone = symmetric_eigen(a);
  std::vector<SymmetricEigen> results(8);
  std::vector<std::thread> threads;
  for (SymmetricEigen& r : results) threads.emplace_back([&r, &a] { r = symmetric_eigen(a); });
  for (std::thread& t : threads) t.join();
  for (const SymmetricEigen& r : results) {
    EXPECT_EQ(r.values, alone.values);
    EXPECT_TRUE(std::equal(r.vectors.values().begin(), r.vectors.values().end(),
                           alone.vectors.values().begin()));
  }
}

}  // namespace
}  // namespace cov::linalg
