// The three repairs on matrices whose repair is known in closed form or
// from the literature.
#include "joint/repair.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linalg/eigen.hpp"

namespace cov::joint {
namespace {

// Takes n * n values row by row, with element (i, j) at i * n + j, so a literal reads like the
// matrix.
linalg::Matrix from_rows(int n, const std::vector<double>& values) {
  linalg::Matrix a = linalg::Matrix::square(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = values[static_cast<std::size_t>(i * n + j)];
  return a;
}

void expect_near(const linalg::Matrix& got, const linalg::Matrix& want, double tolerance) {
  for (int i = 0; i < want.rows(); ++i)
    for (int j = 0; j < want.cols(); ++j)
      EXPECT_NEAR(got(i, j), want(i, j), tolerance) << "(" << i << ", " << j << ")";
}

// [[1, 2], [2, 1]]: eigenvalues 3 on (1, 1) / sqrt 2 and -1 on (1, -1) / sqrt 2.
TEST(Repair, ClipKeepsThePositivePartAndJitterShiftsBySmallestEigenvalue) {
  // Clip drops the part of eigenvalue -1 and keeps 3 * (1, 1)(1, 1)^T / 2, which is 1.5
  // everywhere. Jitter lifts -1 to 0 by adding 1 to the diagonal, and the off-diagonal 2 stays.
  const linalg::Matrix c = from_rows(2, {1, 2, 2, 1});
  expect_near(repair(c, {RepairMethod::Clip}).covariance, from_rows(2, {1.5, 1.5, 1.5, 1.5}),
              1e-15);
  const Repaired j = repair(c, {RepairMethod::Jitter});
  EXPECT_NEAR(j.shift, 1, 1e-15);
  expect_near(j.covariance, from_rows(2, {2, 2, 2, 2}), 1e-15);
}

// Higham (2002), section 4: the nearest correlation matrix to
// [[1, 1, 0], [1, 1, 1], [0, 1, 1]] is, to four places,
// [[1, 0.7607, 0.1573], [0.7607, 1, 0.7607], [0.1573, 0.7607, 1]].
// Scaled by deviations 2, 3, 0.5 the deviations stay exactly.
TEST(Repair, HighamFindsTheNearestCorrelationMatrixAndKeepsDeviations) {
  const std::vector<double> sd = {2, 3, 0.5};
  const linalg::Matrix a = from_rows(3, {1, 1, 0, 1, 1, 1, 0, 1, 1});
  linalg::Matrix c = linalg::Matrix::square(3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c(i, j) = sd[static_cast<std::size_t>(i)] * a(i, j) * sd[static_cast<std::size_t>(j)];
  // The iteration tolerance is far tighter than the 5e-5 allowed below, which is half a unit in
  // the fourth place of the published values.
  const Repaired r = repair(c, {RepairMethod::Higham, 1e-12});
  EXPECT_TRUE(r.converged);
  const linalg::Matrix want =
      from_rows(3, {1, 0.7607, 0.1573, 0.7607, 1, 0.7607, 0.1573, 0.7607, 1});
  for (int i = 0; i < 3; ++i) {
    // Compared exactly, not within a tolerance, because the repair promises unchanged variances.
    EXPECT_EQ(r.covariance(i, i), c(i, i));
    for (int j = 0; j < 3; ++j) {
      const double sij = sd[static_cast<std::size_t>(i)] * sd[static_cast<std::size_t>(j)];
      EXPECT_NEAR(r.covariance(i, j) / sij, want(i, j), 5e-5);
    }
  }
  // The repaired matrix lies on the edge of the semi-definite ones, so its smallest eigenvalue may
  // fall slightly below 0 by rounding.
  EXPECT_GT(linalg::symmetric_eigen(r.covariance, linalg::Vectors::No).values[0], -1e-14);
}

TEST(Repair, ZeroRowsStayZeroAndAZeroVarianceRowBecomesZeroUnderHigham) {
  // Row 1 zero throughout; row 2 of zero variance but correlated, which no
  // covariance matrix can be.
  const linalg::Matrix c = from_rows(3, {1, 0, 0.5, 0, 0, 0, 0.5, 0, 0});
  for (RepairMethod m : {RepairMethod::Clip, RepairMethod::Higham, RepairMethod::Jitter}) {
    const linalg::Matrix r = repair(c, {m}).covariance;
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r(1, j), 0) << static_cast<int>(m);
  }
  // Row 2 has the deviation 0, and scaling back by it clears the element 0.5, while row 0 keeps
  // its variance 1.
  const linalg::Matrix h = repair(c, {RepairMethod::Higham}).covariance;
  EXPECT_EQ(h(0, 0), 1);
  EXPECT_EQ(h(2, 0), 0);
  EXPECT_EQ(h(2, 2), 0);
}

TEST(Repair, HighamLeavesACorrelationMatrixAlone) {
  // The deviations are 2 and 1, so the correlation is 1 / (2 * 1) = 0.5, already valid. The first
  // iteration changes nothing beyond the tolerance and the loop ends there.
  const linalg::Matrix c = from_rows(2, {4, 1, 1, 1});
  const Repaired r = repair(c, {RepairMethod::Higham});
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.iterations, 1);
  expect_near(r.covariance, c, 1e-15);
}

}  // namespace
}  // namespace cov::joint
