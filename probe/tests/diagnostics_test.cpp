// Whole reports of the matrix diagnostics on small matrices whose eigenvalues
// are known in closed form. Matrices are written row by row here and stored
// column by column, as the readers store them (single-precision values widened).
#include "probe/diagnostics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::probe {
namespace {

std::vector<double> column_major(int N, const std::vector<float>& rows) {
  const auto n = static_cast<std::size_t>(N);
  std::vector<double> cov(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) cov[j * n + i] = rows[i * n + j];
  return cov;
}

std::string report(int N, const std::vector<float>& rows) {
  std::vector<double> cov = column_major(N, rows);
  TextOut listing;
  diagnose(N, cov, listing);
  return listing.text();
}

const char* const kInertia = " xxxxx INERTIA=Number of Eigenvalues xxxxx \n";
const char* const kPercentHeading = "   EIGENVALUES [%]:\n";

struct Case {
  const char* name;
  int N;
  std::vector<float> rows;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string lines(std::initializer_list<std::string> parts) {
  std::string all;
  for (const auto& p : parts) all += p;
  return all;
}

// Eigenvalues worked out by hand:
// - a diagonal matrix keeps its diagonal, in place;
// - [[1,b],[1,1]] (1.004 after the rescaling of the lower element) has 1 +- sqrt(b);
// - [[1,1],[1,1]] has 2 and 0; [[-1,-1],[-1,-1]] has 0 and -2;
// - [[1,b,b],[1,1,b],[1,1,1]] (b = 1.004 above the diagonal after three rescalings)
//   has 1 + c + c^2 and the pair 1 - (c + c^2)/2 +- i (sqrt 3 / 2)(c^2 - c), c = b^(1/3):
//   3.0039964 and -0.0019982 +- 0.0011547 i;
// - [[0,5],[5,0]] has 5 and -5, a trace of exactly 0.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"DiagonalThreeOneTwoIsPositiveDefinite",
       3,
       {3, 0, 0, 0, 1, 0, 0, 0, 2},
       lines({kPercentHeading, " K(  1)=  50.000 K(  2)=  16.667 K(  3)=  33.333 K(\n", kInertia,
              " Positive=  3   Negative=  0   Zero=  0\n", "\n",
              " TRACE =   6.000    Posit.EV:   6.000    Negative EV:   0.000\n",
              " This matrix is Positive Definite\n"})},
      {"SlightlyAboveOneIsRescaledBelowTheDiagonalOnly",
       2,
       {1, 1.004f, 1.004f, 1},
       lines({" *** WARNING: UCORR(  2,  1) = 1.00400E+00 ->+-1\n", kPercentHeading,
              " K(  1)= 100.100 K(  2)=  -0.100 K(\n", kInertia,
              " Positive=  1   Negative=  1   Zero=  0\n", "\n",
              " TRACE =   2.000    Posit.EV:   2.002    Negative EV:  -0.002\n",
              " This matrix is Indefinite \n"})},
      {"ClearlyAboveOneIsUnreal",
       2,
       {1, 1.01f, 1.01f, 1},
       lines({" *** WARNING: UCORR(  2,  1) = 1.01000E+00 ->+-1\n",
              " This matrix is unreal because the correlation coefficients above are higher "
              "than 1\n"})},
      // 1.0001 itself is no warning: the eigenvalues are those of the matrix as
      // read, 2.0001 and -0.0001, and -0.0001 lies inside the tolerance 0.0002.
      {"ExactlyTheWarningThresholdIsLeftAlone",
       2,
       {1, 1.0001f, 1.0001f, 1},
       lines({kPercentHeading, " K(  1)= 100.005 K(  2)=  -0.005 K(\n", kInertia,
              " Positive=  1   Negative=  0   Zero=  1\n", "\n",
              " TRACE =   2.000    Posit.EV:   2.000    Negative EV:  -0.000\n",
              " This matrix is Positive \n"})},
      // COV(1,1) = 0: the pairs (2,1) and (3,1) are skipped although 9 is far
      // above the diagonal; the zero row isolates the eigenvalue 0, which goes last.
      {"PairsWithAZeroColumnDiagonalAreSkipped",
       3,
       {0, 0, 0, 9, 1, 0.5f, 9, 0.5f, 1},
       lines({kPercentHeading, " K(  1)=  75.000 K(  2)=  25.000 K(  3)=   0.000 K(\n", kInertia,
              " Positive=  2   Negative=  0   Zero=  1\n", "\n",
              " TRACE =   2.000    Posit.EV:   2.000    Negative EV:   0.000\n",
              " This matrix is Positive \n"})},
      // COV(3,3) = 0: the pairs (3,1) and (3,2) are skipped; the zero column
      // isolates the eigenvalue 0, which goes first.
      {"PairsWithAZeroRowDiagonalAreSkipped",
       3,
       {1, 0.5f, 0, 0.5f, 1, 0, 9, 9, 0},
       lines({kPercentHeading, " K(  1)=   0.000 K(  2)=  75.000 K(  3)=  25.000 K(\n", kInertia,
              " Positive=  2   Negative=  0   Zero=  1\n", "\n",
              " TRACE =   2.000    Posit.EV:   2.000    Negative EV:   0.000\n",
              " This matrix is Positive \n"})},
      // A negative diagonal element makes the coefficients of its pairs not a
      // number; the test goes on (the pair (3,2) is rescaled), and a matrix
      // holding a not-a-number has no eigenvalues to count.
      {"NegativeDiagonalGivesNotANumber",
       3,
       {-1, 0.5f, 0, 0.5f, 1, 1.002f, 0, 1.002f, 1},
       lines({" *** WARNING: UCORR(  2,  1) =         NaN ->+-1\n",
              " *** WARNING: UCORR(  3,  1) =         NaN ->+-1\n",
              " *** WARNING: UCORR(  3,  2) = 1.00200E+00 ->+-1\n", kPercentHeading,
              " K(  1)=     NaN K(  2)=     NaN K(  3)=     NaN K(\n", kInertia,
              " Positive=  0   Negative=  0   Zero=  0\n", "\n",
              " TRACE =     NaN    Posit.EV:   0.000    Negative EV:   0.000\n",
              " This matrix could not be classified\n"})},
      {"SevenEigenvaluesTakeTwoLines",
       7,
       {1, 0, 0, 0, 0, 0, 0,  //
        0, 2, 0, 0, 0, 0, 0,  //
        0, 0, 3, 0, 0, 0, 0,  //
        0, 0, 0, 4, 0, 0, 0,  //
        0, 0, 0, 0, 5, 0, 0,  //
        0, 0, 0, 0, 0, 6, 0,  //
        0, 0, 0, 0, 0, 0, 7},
       lines({kPercentHeading,
              " K(  1)=   3.571 K(  2)=   7.143 K(  3)=  10.714 K(  4)=  14.286 K(  5)=  17.857\n",
              " K(  6)=  21.429 K(  7)=  25.000 K(\n", kInertia,
              " Positive=  7   Negative=  0   Zero=  0\n", "\n",
              " TRACE =  28.000    Posit.EV:  28.000    Negative EV:   0.000\n",
              " This matrix is Positive Definite\n"})},
      {"FiveEigenvaluesFillOneLine",
       5,
       {1, 0, 0, 0, 0,  //
        0, 1, 0, 0, 0,  //
        0, 0, 1, 0, 0,  //
        0, 0, 0, 1, 0,  //
        0, 0, 0, 0, 1},
       lines({kPercentHeading,
              " K(  1)=  20.000 K(  2)=  20.000 K(  3)=  20.000 K(  4)=  20.000 K(  5)=  20.000\n",
              kInertia, " Positive=  5   Negative=  0   Zero=  0\n", "\n",
              " TRACE =   5.000    Posit.EV:   5.000    Negative EV:   0.000\n",
              " This matrix is Positive Definite\n"})},
      {"OneZeroEigenvalueIsPositiveSemiDefinite",
       2,
       {1, 1, 1, 1},
       lines({kPercentHeading, " K(  1)= 100.000 K(  2)=   0.000 K(\n", kInertia,
              " Positive=  1   Negative=  0   Zero=  1\n", "\n",
              " TRACE =   2.000    Posit.EV:   2.000    Negative EV:   0.000\n",
              " This matrix is Positive \n"})},
      {"NegativeSemiDefinite",
       2,
       {-1, -1, -1, -1},
       lines({kPercentHeading, " K(  1)=   0.000 K(  2)=-100.000 K(\n", kInertia,
              " Positive=  0   Negative=  1   Zero=  1\n", "\n",
              " TRACE =  -2.000    Posit.EV:   0.000    Negative EV:  -2.000\n",
              " This matrix is Negative \n"})},
      {"NegativeDefinite",
       2,
       {-1, 0, 0, -2},
       lines({kPercentHeading, " K(  1)= -33.333 K(  2)= -66.667 K(\n", kInertia,
              " Positive=  0   Negative=  2   Zero=  0\n", "\n",
              " TRACE =  -3.000    Posit.EV:   0.000    Negative EV:  -3.000\n",
              " This matrix is Negative Definite\n"})},
      {"OrderOneIsItsOwnEigenvalue",
       1,
       {0.25f},
       lines({kPercentHeading, " K(  1)= 100.000 K(\n", kInertia,
              " Positive=  1   Negative=  0   Zero=  0\n", "\n",
              " TRACE =   0.250    Posit.EV:   0.250    Negative EV:   0.000\n",
              " This matrix is Positive Definite\n"})},
      // Three rescalings leave a matrix that is no longer symmetric; both
      // members of its complex pair count with their real part.
      {"ComplexPairCountsWithItsRealPart",
       3,
       {1, 1.004f, 1.004f, 1.004f, 1, 1.004f, 1.004f, 1.004f, 1},
       lines({" *** WARNING: UCORR(  2,  1) = 1.00400E+00 ->+-1\n",
              " *** WARNING: UCORR(  3,  1) = 1.00400E+00 ->+-1\n",
              " *** WARNING: UCORR(  3,  2) = 1.00400E+00 ->+-1\n", kPercentHeading,
              " K(  1)= 100.133 K(  2)=  -0.067 K(  3)=  -0.067 K(\n", kInertia,
              " Positive=  1   Negative=  2   Zero=  0\n", "\n",
              " TRACE =   3.000    Posit.EV:   3.004    Negative EV:  -0.004\n",
              " This matrix is Indefinite \n"})},
      // A trace of exactly 0 divides by zero: the percent fields show what the
      // layout engine writes for infinite values; the tolerance is 0.
      {"ZeroTraceShowsInfinitePercentages",
       2,
       {0, 5, 5, 0},
       lines({kPercentHeading, " K(  1)=Infinity K(  2)=    -Inf K(\n", kInertia,
              " Positive=  1   Negative=  1   Zero=  0\n", "\n",
              " TRACE =   0.000    Posit.EV:   5.000    Negative EV:  -5.000\n",
              " This matrix is Indefinite \n"})},
      // A matrix of zeros: every EV equals the tolerance 0 and is counted nowhere.
      {"ZeroMatrixCannotBeClassified",
       2,
       {0, 0, 0, 0},
       lines({kPercentHeading, " K(  1)=     NaN K(  2)=     NaN K(\n", kInertia,
              " Positive=  0   Negative=  0   Zero=  0\n", "\n",
              " TRACE =   0.000    Posit.EV:   0.000    Negative EV:   0.000\n",
              " This matrix could not be classified\n"})},
  };
  return table;
}

class DiagnosticsReport : public ::testing::TestWithParam<Case> {};

TEST_P(DiagnosticsReport, IsWrittenInFull) {
  const Case& c = GetParam();
  EXPECT_EQ(report(c.N, c.rows), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Matrices, DiagnosticsReport, ::testing::ValuesIn(cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The rescaling touches the element below the diagonal only, and only a
// coefficient above 1.0001: seen in the eigenvalues of the matrix that the
// eigenvalue routine receives (1 + sqrt(COV(1,2) * COV(2,1))).
TEST(Diagnostics, RescalesOnlyTheElementBelowTheDiagonal) {
  // Rescaling both elements would give 2 and 0, rescaling none 2.004 and -0.004.
  std::string text = report(2, {1, 1.004f, 1.004f, 1});
  EXPECT_NE(text.find(" K(  1)= 100.100 K(  2)=  -0.100 K("), std::string::npos) << text;
}

// An unreal pair ends the test at once: the later pairs are not visited, even
// when they too are above 1.
TEST(Diagnostics, UnrealPairEndsTheCaseBeforeLaterPairs) {
  std::string text = report(3, {1, 1.01f, 1.02f, 1.01f, 1, 1.03f, 1.02f, 1.03f, 1});
  EXPECT_EQ(text,
            " *** WARNING: UCORR(  2,  1) = 1.01000E+00 ->+-1\n"
            " This matrix is unreal because the correlation coefficients above are higher than "
            "1\n");
}

// Pairs are visited row by row below the diagonal: (2,1), (3,1), (3,2), (4,1), ...
TEST(Diagnostics, WarningsFollowTheVisitingOrder) {
  // Diagonal 1; the coefficients of (4,1) and (3,2) are slightly above 1.
  std::vector<float> rows = {1,      0,      0,      1.002f,  //
                             0,      1,      1.003f, 0,       //
                             0,      1.003f, 1,      0,       //
                             1.002f, 0,      0,      1};
  std::string text = report(4, rows);
  std::string first = " *** WARNING: UCORR(  3,  2) = 1.00300E+00 ->+-1\n";
  std::string second = " *** WARNING: UCORR(  4,  1) = 1.00200E+00 ->+-1\n";
  EXPECT_EQ(text.substr(0, first.size() + second.size()), first + second) << text;
}

TEST(Diagnostics, RefusesOrdersOutsideOneToTwoHundred) {
  std::vector<double> cov(kMaxOrder * kMaxOrder + 1, 1.0);
  for (int N : {0, -1, kMaxOrder + 1}) {
    TextOut listing;
    try {
      diagnose(N, cov, listing);
      ADD_FAILURE() << "no stop for N = " << N;
    } catch (const Stop& s) {
      EXPECT_EQ(s.kind(), Stop::Kind::Text);
      EXPECT_NE(s.text().find("order of a matrix must be 1 to 200"), std::string::npos) << s.text();
    }
    EXPECT_EQ(listing.text(), "");
  }
}

TEST(Diagnostics, RefusesAStoreSmallerThanTheMatrix) {
  std::vector<double> cov(8, 1.0);
  TextOut listing;
  EXPECT_THROW(diagnose(3, cov, listing), Stop);
}

// The largest matrix goes through the whole report: a 200 x 200 diagonal
// matrix of ones, 0.500 percent each, forty full lines and no dangling text.
TEST(Diagnostics, LargestOrderFillsFortyLines) {
  const int N = kMaxOrder;
  const auto n = static_cast<std::size_t>(N);
  std::vector<double> cov(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) cov[i * n + i] = 1.0;
  TextOut listing;
  diagnose(N, cov, listing);
  std::string expected = kPercentHeading;
  for (int line = 0; line < 40; ++line) {
    for (int k = 1; k <= 5; ++k) {
      char field[32];
      std::snprintf(field, sizeof field, " K(%3d)=   0.500", line * 5 + k);
      expected += field;
    }
    expected += "\n";
  }
  expected += kInertia;
  expected +=
      " Positive=200   Negative=  0   Zero=  0\n\n"
      " TRACE = 200.000    Posit.EV: 200.000    Negative EV:   0.000\n"
      " This matrix is Positive Definite\n";
  EXPECT_EQ(listing.text(), expected);
}

}  // namespace
}  // namespace cov::probe
