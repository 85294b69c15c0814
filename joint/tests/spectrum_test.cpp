// The spectrum's report against matrices whose eigenvalues are known.
#include "joint/spectrum.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "joint/joint_matrix.hpp"
#include "linalg/eigen.hpp"

namespace cov::joint {
namespace {

// [[1, 2], [2, 1]] (eigenvalues 3 and -1) in rows 0 and 2 of four, diag(4) in
// row 3, row 1 all zero.
linalg::Matrix indefinite_with_a_zero_row() {
  linalg::Matrix c = linalg::Matrix::square(4);
  c(0, 0) = c(2, 2) = 1;
  c(0, 2) = c(2, 0) = 2;
  c(3, 3) = 4;
  return c;
}

TEST(Decompose, ZeroRowsAddExactZerosAndUnitVectors) {
  const linalg::Matrix c = indefinite_with_a_zero_row();
  const Decomposition d = decompose(c);
  ASSERT_EQ(d.values.size(), 4u);
  EXPECT_EQ(d.computed_order, 3);
  EXPECT_NEAR(d.values[0], -1, 1e-14);
  EXPECT_EQ(d.values[1], 0.0);
  EXPECT_NEAR(d.values[2], 3, 1e-14);
  EXPECT_NEAR(d.values[3], 4, 1e-14);
  EXPECT_EQ(d.vectors(1, 1), 1.0);
  // The eigenvector of -1 is (1, 0, -1, 0) / sqrt 2, up to its sign.
  EXPECT_NEAR(std::fabs(d.vectors(0, 0)), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(d.vectors(0, 0) + d.vectors(2, 0), 0, 1e-15);
  // The same values as the whole matrix decomposed.
  const std::vector<double> whole = linalg::symmetric_eigen(c, linalg::Vectors::No).values;
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(d.values[k], whole[k], 1e-14);
}

// Three blocks that no element joins, their rows interleaved (an indefinite
// 3 x 3 in rows 0, 3, 5; a 2 x 2 in rows 1, 4; a variance alone in row 6),
// and row 2 zero throughout.
linalg::Matrix three_interleaved_blocks() {
  linalg::Matrix c = linalg::Matrix::square(7);
  const int a[] = {0, 3, 5};
  const double A[3][3] = {{2, 3, 0.5}, {3, 1, -1}, {0.5, -1, 0.25}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c(a[i], a[j]) = A[i][j];
  c(1, 1) = 1;
  c(4, 4) = 2;
  c(1, 4) = c(4, 1) = -1.5;
  c(6, 6) = 0.5;
  return c;
}

TEST(Decompose, EachIndependentBlockAloneAndOnlyTheVectorsAskedFor) {
  const linalg::Matrix c = three_interleaved_blocks();
  const std::vector<int> rows = nonzero_rows(c);
  const std::vector<std::vector<int>> blocks = independent_blocks(c, rows);
  ASSERT_EQ(blocks, (std::vector<std::vector<int>>{{0, 3, 5}, {1, 4}, {6}}));

  // The values are the blocks', each decomposed by itself, bit for bit.
  std::vector<double> want = {0.0};
  for (const std::vector<int>& b : blocks)
    for (double v : linalg::symmetric_eigen(principal(c, b)).values) want.push_back(v);
  std::sort(want.begin(), want.end());
  const Decomposition all = decompose(c);
  EXPECT_EQ(all.values, want);
  EXPECT_EQ(all.computed_order, 6);
  // Each column is an eigenvector of the whole matrix, of unit length.
  ASSERT_EQ(all.vectors.cols(), 7);
  for (int k = 0; k < 7; ++k) {
    double norm = 0;
    for (int i = 0; i < 7; ++i) {
      double cv = 0;
      for (int j = 0; j < 7; ++j) cv += c(i, j) * all.vectors(j, k);
      EXPECT_NEAR(cv, all.values[static_cast<std::size_t>(k)] * all.vectors(i, k), 1e-14);
      norm += all.vectors(i, k) * all.vectors(i, k);
    }
    EXPECT_NEAR(norm, 1, 1e-14);
  }

  // The negative ones (two: one of each of the first two blocks) alone: the
  // same values and the first columns of all.
  const Decomposition negative = decompose(c, Eigenvectors::Negative);
  EXPECT_EQ(negative.values, all.values);
  ASSERT_EQ(negative.vectors.cols(), 2);
  EXPECT_LT(all.values[1], 0);
  EXPECT_GT(all.values[2], -zero_tolerance(all));
  for (int k = 0; k < 2; ++k) {
    const std::span<const double> got = negative.vectors.column(k), was = all.vectors.column(k);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), was.begin())) << "vector " << k;
  }
  const Decomposition none = decompose(c, Eigenvectors::None);
  EXPECT_TRUE(none.vectors.empty());
  ASSERT_EQ(none.values.size(), 7u);
  for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(none.values[k], all.values[k], 1e-14);
}

// Three reactions of three groups: a self block with a zero group and a
// cross block on the third reaction, whose variances are all zero; the second
// reaction's rows are zero throughout. The matrix built of its nonzero rows
// alone is the whole one's principal submatrix and decomposes as the whole,
// bit for bit.
TEST(Decompose, AMatrixOfItsNonzeroRowsAloneAsTheWhole) {
  const std::vector<Reaction> reactions = {{1, 1}, {1, 2}, {1, 4}};
  const std::vector<double> self = {0, 0, 0, 0, 2, 1, 0, 1, 3};
  const std::vector<double> cross = {0, 0, 0, 0.5, 0, 2, 0, 4, 0};
  auto build = [&](std::optional<std::vector<int>> held) {
    JointBuilder b(reactions, 3, std::move(held));
    EXPECT_TRUE(b.place({1, 1}, {1, 1}, self));
    EXPECT_TRUE(b.place({1, 1}, {1, 4}, cross));
    return std::move(b).finish();
  };
  const JointMatrix whole = build(std::nullopt);
  const std::vector<int> rows = nonzero_rows(whole.covariance);
  ASSERT_EQ(rows, (std::vector<int>{1, 2, 6, 7, 8}));
  const JointMatrix held = build(rows);
  EXPECT_EQ(held.order(), 9);
  EXPECT_EQ(held.held, rows);
  const linalg::Matrix sub = principal(whole.covariance, rows);
  EXPECT_TRUE(std::equal(sub.values().begin(), sub.values().end(), held.covariance.values().begin(),
                         held.covariance.values().end()));
  EXPECT_EQ(nonzero_rows(held, held.covariance), rows);
  EXPECT_EQ(zero_variance_count(held), zero_variance_count(whole));
  EXPECT_EQ(zero_variance_count(held), 7);
  for (const std::vector<int>& block : {std::vector<int>{0, 1, 2}, std::vector<int>{6, 7, 8}}) {
    const linalg::Matrix a = principal(whole, whole.covariance, block),
                         b = principal(held, held.covariance, block);
    EXPECT_TRUE(
        std::equal(a.values().begin(), a.values().end(), b.values().begin(), b.values().end()));
  }
  for (const Eigenvectors vectors : {Eigenvectors::All, Eigenvectors::Negative}) {
    const Decomposition a = decompose(whole, vectors), b = decompose(held, vectors);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.computed_order, b.computed_order);
    ASSERT_EQ(a.vectors.cols(), b.vectors.cols());
    EXPECT_TRUE(std::equal(a.vectors.values().begin(), a.vectors.values().end(),
                           b.vectors.values().begin(), b.vectors.values().end()));
  }
  EXPECT_THROW(JointBuilder(reactions, 3, std::vector<int>{2, 1}), std::invalid_argument);
  EXPECT_THROW(JointBuilder(reactions, 3, std::vector<int>{9}), std::invalid_argument);
}

TEST(Rounding, HalfAUnitInTheLastDigitOrPlace) {
  EXPECT_DOUBLE_EQ(decimal_rounding(1.234e-3, 4), 0.5e-6);
  EXPECT_DOUBLE_EQ(decimal_rounding(-9.999e-3, 4), 0.5e-6);
  EXPECT_DOUBLE_EQ(decimal_rounding(2.5, 7), 0.5e-6);
  EXPECT_EQ(decimal_rounding(0, 4), 0);
  EXPECT_DOUBLE_EQ(single_rounding(1.0), 0x1.0p-24);  // 4-byte reals in [1, 2)
  EXPECT_DOUBLE_EQ(single_rounding(0.75), 0x1.0p-25);
}

// The Perron root of the errors: for [[1, 1], [1, 1]] it is 2, the bound on
// the spectral norm of any error of at most 1 in each element.
TEST(Rounding, BoundIsThePerronRootOfTheErrors) {
  linalg::Matrix errors = linalg::Matrix::square(3);
  errors(0, 0) = errors(0, 2) = errors(2, 0) = errors(2, 2) = 1;
  EXPECT_NEAR(rounding_bound(errors), 2, 1e-15);
  EXPECT_EQ(rounding_bound(linalg::Matrix::square(2)), 0);
  // Of independent blocks, the largest of theirs: 3 in row 1 alone.
  errors(1, 1) = 3;
  EXPECT_NEAR(rounding_bound(errors), 3, 1e-15);
}

TEST(SpectrumReport, InertiaExtremesAndTheReactionsOfANegativeVector) {
  const linalg::Matrix c = indefinite_with_a_zero_row();
  const SpectrumReport r = report_spectrum(c.rows(), decompose(c), 2, 0.0);
  EXPECT_EQ(r.inertia.positive, 2);
  EXPECT_EQ(r.inertia.negative, 1);
  EXPECT_EQ(r.inertia.zero, 1);
  EXPECT_NEAR(r.tolerance, 3 * 0x1.0p-52 * 4, 1e-30);
  EXPECT_NEAR(r.smallest, -1, 1e-14);
  EXPECT_NEAR(r.largest, 4, 1e-14);
  EXPECT_NEAR(r.trace, 6, 1e-14);
  EXPECT_NEAR(r.negative_sum, -1, 1e-14);
  ASSERT_EQ(r.negatives.size(), 1u);
  EXPECT_FALSE(r.negatives[0].rounding);
  // Rows 0 and 2 belong to blocks 0 and 1, half the vector each.
  ASSERT_EQ(r.negatives[0].shares.size(), 2u);
  EXPECT_NEAR(r.negatives[0].shares[0].second, 0.5, 1e-15);
  EXPECT_EQ(r.genuine_negatives(), 1);
}

// A negative eigenvalue within the bound is rounding, one beyond it genuine.
TEST(SpectrumReport, ANegativeEigenvalueWithinTheRoundingBound) {
  linalg::Matrix c = linalg::Matrix::square(2);
  c(0, 0) = 1;
  c(1, 1) = -1e-4;
  const SpectrumReport within = report_spectrum(c.rows(), decompose(c), 1, 5e-4);
  ASSERT_EQ(within.negatives.size(), 1u);
  EXPECT_TRUE(within.negatives[0].rounding);
  EXPECT_TRUE(within.semi_definite_within_rounding());
  const SpectrumReport beyond = report_spectrum(c.rows(), decompose(c), 1, 5e-7);
  EXPECT_FALSE(beyond.negatives[0].rounding);
  EXPECT_FALSE(beyond.semi_definite_within_rounding());
}

}  // namespace
}  // namespace cov::joint
