// What the model derives for a case from what a file holds, the selection of
// cases, and the order of the reactions that the writers follow.
#include "tool/model.hpp"

#include <gtest/gtest.h>

#include "tool/tests/model_fixtures.hpp"

namespace cov::tool {
namespace {

using testing::case_of;
using testing::matrix;

// Only the covariance is set, so any deviation or correlation a test sees afterwards was put there
// by complete().
Case with_covariance(int number, int MT, int MT1, Matrix m) {
  return case_of(number, MT, MT1, std::move(m));
}

// Three boundaries bound two groups, which is why every matrix below is 2 x 2; its four values are
// given row by row, so the second one is at(0, 1).
CovarianceFile two_groups() {
  CovarianceFile f;
  f.boundaries = {1e-5, 1e3, 2e7};
  return f;
}

TEST(Complete, DeviationsOfASelfCovarianceAreTheRootsOfItsDiagonal) {
  CovarianceFile f = two_groups();
  // The variances 0.04 and 0.09 give deviations 0.2 and 0.3, and the off-diagonal correlation is
  // 0.012 / 0.06 = 0.2.
  f.cases.push_back(with_covariance(1, 1, 1, matrix(2, {0.04, 0.012, 0.012, 0.09})));
  complete(f);
  const Case& c = f.cases[0];
  EXPECT_EQ(c.row.origin, Origin::Diagonal);
  EXPECT_EQ(c.row.values, (std::vector<double>{0.2, 0.3}));
  EXPECT_EQ(c.column.values, c.row.values);
  EXPECT_EQ(c.correlation_origin, Origin::FromCovariance);
  EXPECT_DOUBLE_EQ(c.correlation.at(0, 1), 0.012 / (0.2 * 0.3));
  EXPECT_DOUBLE_EQ(c.correlation.at(1, 1), 1.0);
}

TEST(Complete, ACrossCovarianceTakesTheDeviationsOfBothSelfCovariances) {
  CovarianceFile f = two_groups();
  f.cases.push_back(with_covariance(1, 1, 1, matrix(2, {0.04, 0, 0, 0.09})));
  // Its own diagonal holds a negative value: never a deviation.
  f.cases.push_back(with_covariance(2, 1, 2, matrix(2, {-0.001, 0.002, 0.003, 0.0})));
  // The column deviations come from here: the roots of 0.01 and 0.0. This case stands after the
  // cross case that needs it, so complete() has to look for self-covariances among all cases, not
  // just the earlier ones.
  f.cases.push_back(with_covariance(3, 2, 2, matrix(2, {0.01, 0, 0, 0.0})));
  complete(f);
  const Case& cross = f.cases[1];
  EXPECT_EQ(cross.row.origin, Origin::SelfCovariance);
  EXPECT_EQ(cross.row.values, (std::vector<double>{0.2, 0.3}));
  EXPECT_EQ(cross.column.origin, Origin::SelfCovariance);
  EXPECT_EQ(cross.column.values, (std::vector<double>{0.1, 0.0}));
  // A deviation of 0 gives a correlation of 0, not a division by zero.
  EXPECT_DOUBLE_EQ(cross.correlation.at(0, 0), -0.001 / (0.2 * 0.1));
  // The covariance here is 0.002 and the column deviation 0, so a plain division would give
  // infinity; at (1, 1) it would be 0 / 0, a NaN.
  EXPECT_EQ(cross.correlation.at(0, 1), 0.0);
  EXPECT_EQ(cross.correlation.at(1, 1), 0.0);
}

TEST(Complete, ACrossCovarianceWithoutSelfCovariancesHasNoDeviationsNorCorrelation) {
  CovarianceFile f = two_groups();
  // The diagonal is positive, so its roots could be taken, but in a cross case they are no
  // deviations of either reaction.
  f.cases.push_back(with_covariance(1, 1, 2, matrix(2, {0.001, 0.002, 0.003, 0.004})));
  complete(f);
  EXPECT_EQ(f.cases[0].row.origin, Origin::Absent);
  EXPECT_EQ(f.cases[0].correlation_origin, Origin::Absent);
  EXPECT_TRUE(f.cases[0].correlation.empty());
}

TEST(Complete, ACaseOfUnknownReactionsTakesItsOwnDiagonal) {
  CovarianceFile f = two_groups();
  // The off-diagonal values differ, so the matrix is not symmetric, yet row and column still share
  // the roots of its diagonal.
  Case c = with_covariance(1, 0, 0, matrix(2, {0.04, 0.002, 0.003, 0.09}));
  c.MAT = c.MAT1 = 0;
  c.identified = false;
  f.cases.push_back(c);
  complete(f);
  EXPECT_EQ(f.cases[0].row.origin, Origin::Diagonal);
  EXPECT_EQ(f.cases[0].column.values, (std::vector<double>{0.2, 0.3}));
}

TEST(Complete, CorrelationsAndStoredDeviationsGiveTheCovariance) {
  CovarianceFile f = two_groups();
  Case c;
  c.number = 1;
  c.MAT = c.MAT1 = 9237;
  c.MT = 1;
  c.MT1 = 2;
  c.row = {{0.1, 0.2}, Origin::Stored};
  c.column = {{0.3, 0.4}, Origin::Stored};
  // Element (i, j) is multiplied by row deviation i and column deviation j: 0.1 * 0.5 * 0.4 = 0.02
  // at (0, 1) and 0.2 * -0.5 * 0.3 = -0.03 at (1, 0). Unequal deviations and signs make a swap of
  // rows and columns show.
  c.correlation = matrix(2, {1.0, 0.5, -0.5, 0.25});
  c.correlation_origin = Origin::Stored;
  f.cases.push_back(c);
  complete(f);
  const Case& done = f.cases[0];
  EXPECT_EQ(done.covariance_origin, Origin::FromCorrelation);
  EXPECT_DOUBLE_EQ(done.covariance.at(0, 1), 0.1 * 0.5 * 0.4);
  EXPECT_DOUBLE_EQ(done.covariance.at(1, 0), 0.2 * -0.5 * 0.3);
  // Stored quantities stay as they are.
  EXPECT_EQ(done.correlation_origin, Origin::Stored);
  EXPECT_EQ(done.row.origin, Origin::Stored);
}

TEST(Select, KeepsTheCasesWhoseTwoReactionsAreNamed) {
  CovarianceFile f = two_groups();
  const int pairs[][2] = {{1, 1}, {1, 2}, {1, 102}, {2, 2}, {102, 102}};
  for (auto [MT, MT1] : pairs) {
    // The number is taken before the case is added, so the pairs are numbered 1 to 5 in the order
    // listed.
    f.cases.push_back(with_covariance(static_cast<int>(f.cases.size()) + 1, MT, MT1, Matrix(2)));
  }
  f.cross_sections = {{2631, 1, {1, 1}}, {2631, 102, {1, 1}}};
  // An empty list sets no limit, here on materials. Cases 2 and 4 go because MT 2 is not named;
  // one named reaction of the two is not enough.
  select(f, Selection{{}, {1, 102}});
  std::vector<int> kept;
  for (const Case& c : f.cases) kept.push_back(c.number);
  EXPECT_EQ(kept, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(f.cross_sections.size(), 2u);
  // This narrows what the first selection left. All cases are of MAT 2631, so none remains, and an
  // empty result is no error here.
  select(f, Selection{{9228}, {}});
  EXPECT_TRUE(f.cases.empty());
}

TEST(Reactions, InTheOrderTheCasesFirstNameThem) {
  CovarianceFile f = two_groups();
  // Within a case the row's MT comes before the column's MT1: this case gives 18 and 102, the next
  // adds only 2, and the last adds nothing. The result is not sorted by number.
  f.cases.push_back(with_covariance(1, 18, 102, Matrix(2)));
  f.cases.push_back(with_covariance(2, 2, 18, Matrix(2)));
  f.cases.push_back(with_covariance(3, 2, 2, Matrix(2)));
  std::vector<int> MTs;
  for (const Reaction& r : reactions(f)) MTs.push_back(r.MT);
  EXPECT_EQ(MTs, (std::vector<int>{18, 102, 2}));
}

}  // namespace
}  // namespace cov::tool
