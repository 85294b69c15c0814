// Assembly of the joint matrix from blocks, and the principal submatrices.
#include "joint/joint_matrix.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace cov::joint {
namespace {

TEST(JointBuilder, PlacesEachBlockAndItsTransposeInReactionOrder) {
  // Given out of order: the rows still run (9237, 2), (9237, 4), (9237, 102).
  JointBuilder b({{9237, 102}, {9237, 2}, {9237, 4}}, 2);
  EXPECT_TRUE(b.place({9237, 2}, {9237, 2}, std::vector<double>{1, 2, 2, 3}));
  // Row by row, with 102 giving the rows and 2 the columns: 5 and 6 go to (4, 0) and (4, 1), 7 and
  // 8 to (5, 0) and (5, 1). The transpose fills rows 0 and 1.
  EXPECT_TRUE(b.place({9237, 102}, {9237, 2}, std::vector<double>{5, 6, 7, 8}));
  // The pair once only, either way round; a reaction of no row; a short block.
  EXPECT_FALSE(b.place({9237, 2}, {9237, 102}, std::vector<double>{9, 9, 9, 9}));
  EXPECT_FALSE(b.place({9237, 16}, {9237, 16}, std::vector<double>{9, 9, 9, 9}));
  EXPECT_FALSE(b.place({9237, 4}, {9237, 4}, std::vector<double>{9, 9, 9}));
  const JointMatrix m = std::move(b).finish();
  ASSERT_EQ(m.order(), 6);
  EXPECT_EQ(m.reactions[2], (Reaction{9237, 102}));
  // Rows 2 and 3 belong to (9237, 4), whose one block was refused, so they stay zero.
  const std::vector<std::vector<double>> want = {{1, 2, 0, 0, 5, 7}, {2, 3, 0, 0, 6, 8},
                                                 {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
                                                 {5, 6, 0, 0, 0, 0}, {7, 8, 0, 0, 0, 0}};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_EQ(m.covariance(i, j), want[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
          << i << ", " << j;
  // With 2 groups to a reaction, row 5 is 2 * 2 + 1: the third reaction, group index 1.
  EXPECT_EQ(m.reaction_of(5).MT, 102);
  EXPECT_EQ(m.group_of(5), 1);
  EXPECT_EQ(m.asymmetry, 0);
}

TEST(JointBuilder, UsesAnAsymmetricSelfCovarianceAsItsAverageWithItsTranspose) {
  JointBuilder b({{1, 1}}, 2);
  // The off-diagonal values 2 and 4 average to 3, and their difference 2 is what `asymmetry`
  // reports.
  b.place({1, 1}, {1, 1}, std::vector<double>{1, 2, 4, 3});
  const JointMatrix m = std::move(b).finish();
  EXPECT_EQ(m.covariance(0, 1), 3);
  EXPECT_EQ(m.covariance(1, 0), 3);
  EXPECT_EQ(m.asymmetry, 2);
}

TEST(PrincipalSubmatrix, TheNonzeroRowsAndBack) {
  linalg::Matrix c = linalg::Matrix::square(4);
  c(0, 0) = 4;
  c(2, 2) = 9;
  c(0, 2) = c(2, 0) = 1;
  c(3, 1) = c(1, 3) = 0.5;  // zero variance, not a zero row
  EXPECT_EQ(nonzero_rows(c), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(zero_variance_rows(c), (std::vector<int>{1, 3}));
  // Without this pair, rows 1 and 3 are zero throughout and drop out of nonzero_rows, so row 1 of
  // the submatrix is row 2 of c.
  c(3, 1) = c(1, 3) = 0;
  const std::vector<int> rows = nonzero_rows(c);
  EXPECT_EQ(rows, (std::vector<int>{0, 2}));
  const linalg::Matrix sub = principal(c, rows);
  EXPECT_EQ(sub(0, 0), 4);
  EXPECT_EQ(sub(1, 0), 1);
  EXPECT_EQ(sub(1, 1), 9);
  // The rows left out were zero in c, so writing the submatrix into a zero matrix must restore c
  // exactly.
  linalg::Matrix back = linalg::Matrix::square(4);
  put_principal(sub, rows, back);
  EXPECT_TRUE(std::equal(back.values().begin(), back.values().end(), c.values().begin()));
}

}  // namespace
}  // namespace cov::joint
