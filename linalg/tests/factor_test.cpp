// Cholesky and triangular factors and products on matrices worked out by hand.
#include "linalg/factor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace cov::linalg {
namespace {

// A matrix from its rows, as written here.
Matrix from_rows(int rows, int cols, const std::vector<double>& values) {
  Matrix a(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a(i, j) = values[static_cast<std::size_t>(i * cols + j)];
  return a;
}

void expect_equal(const Matrix& got, const Matrix& want, double tolerance = 0) {
  ASSERT_EQ(got.rows(), want.rows());
  ASSERT_EQ(got.cols(), want.cols());
  for (int i = 0; i < want.rows(); ++i)
    for (int j = 0; j < want.cols(); ++j)
      EXPECT_NEAR(got(i, j), want(i, j), tolerance) << "(" << i << ", " << j << ")";
}

TEST(Cholesky, FactorOfAMatrixWithAnIntegerFactor) {
  const Matrix a = from_rows(3, 3, {4, 12, -16, 12, 37, -43, -16, -43, 98});
  const std::optional<Matrix> L = cholesky(a);
  ASSERT_TRUE(L.has_value());
  expect_equal(*L, from_rows(3, 3, {2, 0, 0, 6, 1, 0, -8, 5, 3}));
}

TEST(Cholesky, NoFactorOfAMatrixThatIsNotPositiveDefinite) {
  EXPECT_FALSE(cholesky(from_rows(2, 2, {1, 2, 2, 1})).has_value());  // eigenvalues 3, -1
  EXPECT_FALSE(cholesky(from_rows(2, 2, {1, 1, 1, 1})).has_value());  // semi-definite
  EXPECT_THROW(cholesky(Matrix(2, 1)), std::invalid_argument);        // not square
  EXPECT_THROW(cholesky(from_rows(1, 1, {std::nan("")})), std::invalid_argument);
  EXPECT_TRUE(cholesky(Matrix()).has_value());
}

TEST(LowerFactor, CholeskysFactorFromAnyFactor) {
  // f = L Q, Q orthogonal (a permutation with a sign): the triangular factor
  // of f f^T = L L^T is L again.
  const Matrix L = from_rows(3, 3, {2, 0, 0, 6, 1, 0, -8, 5, 3});
  const Matrix Q = from_rows(3, 3, {0, -1, 0, 0, 0, 1, 1, 0, 0});
  expect_equal(lower_factor(product(L, Q)), L, 1e-13);
}

TEST(LowerFactor, TriangularFactorOfASemiDefiniteMatrix) {
  // Rank 1, and a zero row: L L^T = f f^T, nothing above the diagonal.
  for (const Matrix& f : {from_rows(3, 1, {1, -2, 3}), from_rows(2, 2, {0, 0, 3, 4}),
                          from_rows(2, 3, {1, 2, 2, 2, 4, 4})}) {
    const Matrix L = lower_factor(f);
    ASSERT_EQ(L.rows(), f.rows());
    for (int i = 0; i < L.rows(); ++i)
      for (int j = i + 1; j < L.cols(); ++j) EXPECT_EQ(L(i, j), 0);
    for (int i = 0; i < L.rows() && i < L.cols(); ++i) EXPECT_GE(L(i, i), 0);
    expect_equal(gram(L), gram(f), 1e-13);
  }
  EXPECT_THROW(lower_factor(from_rows(1, 1, {std::nan("")})), std::invalid_argument);
  EXPECT_EQ(lower_factor(Matrix(3, 0)).cols(), 0);
}

TEST(Product, EveryCombinationOfTransposes) {
  const Matrix a = from_rows(2, 3, {1, 2, 3, 4, 5, 6});
  const Matrix b = from_rows(3, 2, {7, 8, 9, 10, 11, 12});
  expect_equal(product(a, b), from_rows(2, 2, {58, 64, 139, 154}));
  expect_equal(product(a, Transpose::Yes, a, Transpose::No),
               from_rows(3, 3, {17, 22, 27, 22, 29, 36, 27, 36, 45}));
  expect_equal(product(a, Transpose::No, a, Transpose::Yes), from_rows(2, 2, {14, 32, 32, 77}));
  expect_equal(product(b, Transpose::Yes, a, Transpose::Yes), from_rows(2, 2, {58, 139, 64, 154}));
  EXPECT_THROW(product(a, a), std::invalid_argument);
  expect_equal(product(Matrix(2, 0), Matrix(0, 3)), Matrix(2, 3));
}

TEST(Gram, BothTrianglesOfTheProductWithTheTranspose) {
  const Matrix a = from_rows(2, 3, {1, 2, 3, 4, 5, 6});
  expect_equal(gram(a), from_rows(2, 2, {14, 32, 32, 77}));
  expect_equal(gram(Matrix(3, 0)), Matrix(3, 3));
}

// Large enough to be worked out in parts by several threads: each element is
// the sum over the columns, in their order, as one product gives it.
TEST(Gram, InPartsEachElementIsTheSumInColumnOrder) {
  const int n = 300, k = 120;
  Matrix a(n, k);
  std::uint64_t state = 88172645463325252u;
  for (double& v : a.values()) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    v = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
  }
  const Matrix c = gram(a);
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) {
      double sum = 0;
      for (int l = 0; l < k; ++l) sum += a(j, l) * a(i, l);
      ASSERT_EQ(c(i, j), sum) << "(" << i << ", " << j << ")";
      ASSERT_EQ(c(j, i), sum) << "(" << j << ", " << i << ")";
    }
  }
}

TEST(FrobeniusNorm, NeitherOverflowsNorVanishes) {
  EXPECT_DOUBLE_EQ(frobenius_norm(from_rows(2, 2, {3, 0, 0, 4})), 5.0);
  EXPECT_DOUBLE_EQ(frobenius_norm(from_rows(1, 2, {3e200, 4e200})), 5e200);
  EXPECT_DOUBLE_EQ(frobenius_norm(from_rows(1, 2, {3e-200, 4e-200})), 5e-200);
  EXPECT_EQ(frobenius_norm(Matrix()), 0.0);
}

}  // namespace
}  // namespace cov::linalg
