// The regrouping of one case: transfer to the union grid, clipping, the two
// diagonal resets, the lethargy-weighted collapse of correlations and standard
// deviations, the covariances, and the collapse trace.
#include "regrid/mesa.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "regrid_fixture.hpp"

namespace cov::regrid {
namespace {

using fixture::at;
using fixture::Bench;
using fixture::elem;
using fixture::lines;
using fixture::set_elem;

// A case on IGO input groups, regrouped through the union grid given by its
// boundary lethargies XUNL, IG and IC onto IGM output groups starting at IST.
struct Regrouping {
  std::unique_ptr<Bench> b = std::make_unique<Bench>();
  int IGO, IGM, NU;

  Regrouping(int igo, int igm, const std::vector<float>& XUNL, const std::vector<int>& IG,
             const std::vector<int>& IC, int IST, int MTS = 1, int MTS2 = 1, int ITYP = 0)
      : IGO(igo), IGM(igm), NU(static_cast<int>(IG.size())) {
    b->s.controls.IGO = IGO;
    b->s.controls.IGM = IGM;
    b->s.grid.NU = NU;
    b->s.grid.NUB = NU + 1;
    b->s.grid.IST = IST;
    b->s.input.ITYP = ITYP;
    b->s.input.MT = MTS;
    b->s.input.MT1 = MTS2;
    b->size_arrays();
    std::ranges::copy(XUNL, b->s.grid.XUNL.begin());
    std::ranges::copy(IG, b->s.grid.IG.begin());
    std::ranges::copy(IC, b->s.grid.IC.begin());
    // Results from an earlier case, which mesa must overwrite.
    for (std::vector<float>* v :
         {&b->s.output.NCOR, &b->s.output.NCOV, &b->s.output.NST1, &b->s.output.NST2})
      std::ranges::fill(*v, 99.0f);
  }

  // CORR row by row, as a matrix is read on paper.
  void corr(const std::vector<std::vector<float>>& rows) {
    for (int i = 1; i <= IGO; ++i)
      for (int j = 1; j <= IGO; ++j)
        set_elem(b->s.input.CORR, IGO, i, j,
                 rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
  }
  void std1(const std::vector<float>& s) { fill(b->s.input.STD1, s); }
  void std2(const std::vector<float>& s) { fill(b->s.input.STD2, s); }

  void run() { b->mesa(); }
  float ncor(int K, int J) const { return elem(b->s.output.NCOR, IGM, K, J); }
  float ncov(int K, int J) const { return elem(b->s.output.NCOV, IGM, K, J); }
  float nst1(int K) const { return at(b->s.output.NST1, K); }
  float nst2(int K) const { return at(b->s.output.NST2, K); }
  std::string listing() const { return b->listing.text(); }

 private:
  static void fill(std::vector<float>& v, const std::vector<float>& s) {
    std::ranges::copy(s, v.begin());
  }
};

// NCOV = NCOR x NST1 x NST2, in double precision, rounded once.
float covariance(float ncor, float s1, float s2) {
  return static_cast<float>(static_cast<double>(ncor) * s1 * s2);
}

TEST(Mesa, IdenticalStructuresGiveTheClippedCorrelationsAndTheInputDeviations) {
  // Three groups of lethargy widths 1, 2 and 0.5, the union grid equal to both.
  Regrouping r(3, 3, {0.0f, 1.0f, 3.0f, 3.5f}, {1, 2, 3}, {1, 1, 1}, 1, 1, 2);
  r.corr({{1.0f, 1.0005f, 1.0011f}, {-1.2f, 1.0f, -0.5f}, {-1.001f, 0.25f, 1.000001f}});
  r.std1({0.1f, 0.2f, 0.3f});
  r.std2({0.4f, 0.5f, 0.6f});
  r.run();
  // Clipped: -1.2 and 1.0011 with a line each, 1.0005 and -1.001 silently;
  // 1.000001 is not above the limit and stays as it is.
  const std::vector<std::vector<float>> expected = {
      {1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, -0.5f}, {-1.0f, 0.25f, 1.000001f}};
  const std::vector<float> std1 = {0.1f, 0.2f, 0.3f}, std2 = {0.4f, 0.5f, 0.6f};
  for (int K = 1; K <= 3; ++K) {
    EXPECT_EQ(r.nst1(K), std1[static_cast<std::size_t>(K - 1)]);
    EXPECT_EQ(r.nst2(K), std2[static_cast<std::size_t>(K - 1)]);
    for (int J = 1; J <= 3; ++J) {
      float c = expected[static_cast<std::size_t>(K - 1)][static_cast<std::size_t>(J - 1)];
      EXPECT_EQ(r.ncor(K, J), c) << K << "," << J;
      EXPECT_EQ(r.ncov(K, J), covariance(c, r.nst1(K), r.nst2(J))) << K << "," << J;
    }
  }
  // Column by column: (2,1) comes before (1,3).
  EXPECT_EQ(r.listing(), lines({" *** ROREDU: UCORR(  2,  1) =-1.20000E+00 ->+-1",
                                " *** ROREDU: UCORR(  1,  3) = 1.00110E+00 ->+-1"}));
}

// Union groups 1 and 2 lie in input group 1: their columns are the same, and
// each still gets its own messages, in the order of the elements.
TEST(Mesa, UnionGroupsOfOneInputGroupGetTheirOwnClipMessages) {
  Regrouping loud(2, 3, {0.0f, 1.0f, 2.0f, 3.0f}, {1, 1, 2}, {1, 1, 1}, 1, 1, 2);
  loud.corr({{1.0f, -1.2f}, {1.5f, 1.0f}});
  loud.std1({0.1f, 0.2f});
  loud.std2({0.1f, 0.2f});
  loud.run();
  EXPECT_EQ(loud.listing(), lines({" *** ROREDU: UCORR(  3,  1) = 1.50000E+00 ->+-1",
                                   " *** ROREDU: UCORR(  3,  2) = 1.50000E+00 ->+-1",
                                   " *** ROREDU: UCORR(  1,  3) =-1.20000E+00 ->+-1",
                                   " *** ROREDU: UCORR(  2,  3) =-1.20000E+00 ->+-1"}));
  const std::vector<std::vector<float>> expected = {
      {1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
  for (int K = 1; K <= 3; ++K)
    for (int J = 1; J <= 3; ++J)
      EXPECT_EQ(loud.ncor(K, J),
                expected[static_cast<std::size_t>(K - 1)][static_cast<std::size_t>(J - 1)])
          << K << "," << J;

  Regrouping quiet(2, 3, {0.0f, 1.0f, 2.0f, 3.0f}, {1, 1, 2}, {1, 1, 1}, 1, 1, 2);
  quiet.corr({{1.0f, 0.5f}, {1.0005f, 1.0f}});
  quiet.std1({0.1f, 0.2f});
  quiet.std2({0.1f, 0.2f});
  quiet.run();
  EXPECT_EQ(quiet.listing(), "");
  EXPECT_EQ(quiet.ncor(3, 1), 1.0f);
  EXPECT_EQ(quiet.ncor(3, 2), 1.0f);
  EXPECT_EQ(quiet.ncor(1, 3), 0.5f);
}

TEST(Mesa, WeighsStandardDeviationsByLethargyWidthLeavingZeroOnesOut) {
  // One output group made of two union groups of widths 1 and 3.
  Regrouping r(2, 1, {0.0f, 1.0f, 4.0f}, {1, 2}, {2}, 1, 1, 2);
  r.corr({{1.0f, 1.0f}, {1.0f, 1.0f}});
  r.std1({0.1f, 0.2f});
  r.std2({0.0f, 0.2f});
  r.run();
  EXPECT_EQ(r.nst1(1), 0.175f);  // (1 x 0.1 + 3 x 0.2) / 4
  EXPECT_EQ(r.nst2(1), 0.2f);    // 3 x 0.2 / 3
  EXPECT_EQ(r.ncor(1, 1), 1.0f);
}

TEST(Mesa, WeighsCorrelationsByProductsOfLethargyWidths) {
  Regrouping r(2, 1, {0.0f, 1.0f, 4.0f}, {1, 2}, {2}, 1, 1, 2);
  r.corr({{1.0f, 0.5f}, {0.5f, 1.0f}});
  r.std1({0.1f, 0.2f});
  r.std2({0.1f, 0.2f});
  r.run();
  // (1x1 x 1 + 1x3 x 0.5 + 3x1 x 0.5 + 3x3 x 1) / 16 = 13 / 16
  EXPECT_EQ(r.ncor(1, 1), 0.8125f);
}

TEST(Mesa, KeepsTheUndividedSumWhenNoPairHasAStandardDeviation) {
  // Group 2 (width 2) has zero standard deviations on both sides.
  Regrouping r(2, 2, {0.0f, 1.0f, 3.0f}, {1, 2}, {1, 1}, 1, 1, 2);
  r.corr({{1.0f, 0.3f}, {0.3f, 0.5f}});
  r.std1({0.1f, 0.0f});
  r.std2({0.1f, 0.0f});
  r.run();
  EXPECT_EQ(r.ncor(2, 2), 2.0f);  // 2 x 2 x 0.5, not divided
  EXPECT_EQ(r.ncor(1, 2), 0.3f);  // row group 1 has a deviation: divided by its weight 1 x 2
  EXPECT_EQ(r.ncov(2, 2), 0.0f);
  EXPECT_EQ(r.nst1(2), 0.0f);
  EXPECT_EQ(r.nst2(2), 0.0f);
}

TEST(Mesa, UnionGroupsAboveTheOutputRangeTakeNoPart) {
  // Input groups 1 to 3 of width 1; output groups are input groups 2 and 3,
  // so union group 1 lies before IST = 2.
  Regrouping r(3, 2, {-1.0f, 0.0f, 1.0f, 2.0f}, {1, 2, 3}, {1, 1}, 2, 1, 2);
  r.corr({{-1.0f, -1.0f, -1.0f}, {-1.0f, 1.0f, 0.5f}, {-1.0f, 0.5f, 1.0f}});
  r.std1({0.9f, 0.2f, 0.3f});
  r.std2({0.9f, 0.4f, 0.6f});
  r.run();
  EXPECT_EQ(r.ncor(1, 1), 1.0f);
  EXPECT_EQ(r.ncor(1, 2), 0.5f);
  EXPECT_EQ(r.ncor(2, 1), 0.5f);
  EXPECT_EQ(r.ncor(2, 2), 1.0f);
  EXPECT_EQ(r.nst1(1), 0.2f);
  EXPECT_EQ(r.nst1(2), 0.3f);
  EXPECT_EQ(r.nst2(1), 0.4f);
  EXPECT_EQ(r.nst2(2), 0.6f);
}

TEST(Mesa, UnionGroupsBelowTheInputRangeTakeTheNearestInputGroup) {
  // The grid of input lethargies 0, 1, 2 and output lethargies 0, 1, 3, 4:
  // IG = 1, 2, -2, 2 and output group 2 is union groups 2 and 3.
  Regrouping r(2, 3, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {1, 2, -2, 2}, {1, 2, 1}, 1, 1, 2);
  r.corr({{1.0f, 0.5f}, {0.5f, 1.0f}});
  r.std1({0.1f, 0.2f});
  r.std2({0.3f, 0.4f});
  r.run();
  EXPECT_EQ(r.nst1(2), 0.2f);
  EXPECT_EQ(r.nst1(3), 0.2f);
  EXPECT_EQ(r.nst2(3), 0.4f);
  EXPECT_EQ(r.ncor(1, 3), 0.5f);
  EXPECT_EQ(r.ncor(2, 3), 1.0f);
  EXPECT_EQ(r.ncor(3, 3), 1.0f);
  EXPECT_EQ(r.listing(), "");
}

// ---- the threshold diagonal resets -------------------------------------------------

struct ResetCase {
  const char* name;
  int ITYP, MTS2;  // MTS is 1
  bool enabled;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class ThresholdReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ThresholdReset, OnTheOutputGridDoesNotDependOnTheDeviations) {
  const ResetCase& c = GetParam();
  // Identical structures; group 3 has a zero diagonal correlation but no zero
  // standard deviation, so only the output-grid reset can act.
  Regrouping r(3, 3, {0.0f, 1.0f, 2.0f, 3.0f}, {1, 2, 3}, {1, 1, 1}, 1, 1, c.MTS2, c.ITYP);
  r.corr({{1.0f, 0.0f, 0.0f}, {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 0.0f}});
  r.std1({0.1f, 0.2f, 0.3f});
  r.std2({0.1f, 0.2f, 0.3f});
  r.run();
  EXPECT_EQ(r.ncor(2, 2), c.enabled ? 1.0f : 0.6f);
  EXPECT_EQ(r.ncor(1, 1), 1.0f);
  EXPECT_EQ(r.ncor(3, 3), 0.0f);
}

TEST_P(ThresholdReset, OnTheUnionGridNeedsAZeroLowestRowDeviation) {
  const ResetCase& c = GetParam();
  // Two union groups of width 1 collapsed into one output group; the union
  // diagonal (0.6, 0) is reset to (1, 0) before the collapse when enabled and
  // STD1 of the lowest group is 0. The pair (2, 2) has both deviations zero
  // and leaves the weight sum: W = 3.
  Regrouping r(2, 1, {0.0f, 1.0f, 2.0f}, {1, 2}, {2}, 1, 1, c.MTS2, c.ITYP);
  r.corr({{0.6f, 0.0f}, {0.0f, 0.0f}});
  r.std1({0.1f, 0.0f});
  r.std2({0.1f, 0.0f});
  r.run();
  float not_reset = static_cast<float>(static_cast<double>(0.6f) / 3.0);
  EXPECT_EQ(r.ncor(1, 1), c.enabled ? static_cast<float>(1.0 / 3.0) : not_reset);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThresholdReset,
                         ::testing::Values(ResetCase{"SelfCovarianceItyp0", 0, 1, true},
                                           ResetCase{"SelfCovarianceItyp1", 1, 1, true},
                                           ResetCase{"SelfCovarianceItyp3", 3, 1, true},
                                           ResetCase{"Ityp2", 2, 1, false},
                                           ResetCase{"Ityp4", 4, 1, false},
                                           ResetCase{"Ityp5", 5, 1, false},
                                           ResetCase{"CrossCovariance", 0, 2, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Mesa, NoUnionGridResetWhenTheLowestRowDeviationIsNotZero) {
  Regrouping r(2, 1, {0.0f, 1.0f, 2.0f}, {1, 2}, {2}, 1);
  r.corr({{0.6f, 0.0f}, {0.0f, 0.0f}});
  r.std1({0.1f, 0.05f});
  r.std2({0.1f, 0.05f});
  r.run();
  EXPECT_EQ(r.ncor(1, 1), static_cast<float>(static_cast<double>(0.6f) / 4.0));
}

// ---- the trace ----------------------------------------------------------------------

TEST(Mesa, TraceShowsTheStaleIFLOfThePreviousPass) {
  // Output groups 1 and 2 are union groups 2 and 3 (IST = 2).
  Regrouping r(3, 2, {-1.0f, 0.0f, 1.0f, 2.0f}, {1, 2, 3}, {1, 1}, 2);
  r.b->s.controls.IDEBUG = 1;
  r.corr({{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}});
  r.std1({0.1f, 0.1f, 0.1f});
  r.std2({0.1f, 0.1f, 0.1f});
  r.run();
  r.run();
  // IL is already IST when printed; IFL is 0 before the first pass of the run,
  // then the last union group of output group IGM from the pass before.
  EXPECT_EQ(r.listing(), lines({" J=     1 IL=     2 IFL=     0 IK=     2 IFK=     2",
                                " J=     2 IL=     2 IFL=     3 IK=     3 IFK=     3",
                                " J=     1 IL=     2 IFL=     3 IK=     2 IFK=     2",
                                " J=     2 IL=     2 IFL=     3 IK=     3 IFK=     3"}));
}

}  // namespace
}  // namespace cov::regrid
