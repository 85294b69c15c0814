// Whole listings of covprobe runs on small decks and covariance files. Each
// test writes "cova.lib" into a folder of its own and runs the driver with the
// deck in memory.
#include "probe/driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "probe/diagnostics.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::probe {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string listing;
  std::optional<Stop> stopped;
  int IGO = 0;
  int NCAS = 0;
  std::array<int, kMaxCases> MTS{};
  long deck_records = 0;
};

fs::path test_folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path dir = fs::path(::testing::TempDir()) / "covprobe_driver" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

Outcome run_with_jobs(const std::string& deck, const std::optional<std::string>& cova, int jobs,
                      formats::GroupLimit limit = {}) {
  fs::path dir = test_folder();
  if (cova) std::ofstream(dir / "cova.lib", std::ios::binary) << *cova;
  auto in = TextIn::from_memory(deck, "standard input", 5);
  TextOut listing;
  ProbeOptions options;
  options.directory = dir.string();
  options.jobs = jobs;
  options.limit = limit;
  ProbeState state;
  Outcome r;
  try {
    covprobe(state, {*in, listing}, options);
  } catch (const Stop& s) {
    r.stopped = s;
  }
  r.listing = listing.text();
  r.IGO = state.controls.IGO;
  r.NCAS = state.cases.NCAS;
  r.MTS = state.cases.MTS;
  r.deck_records = in->record_number();
  return r;
}

// Runs covprobe with `deck` on standard input and `cova` as "cova.lib"
// (no file at all when `cova` is empty), with one job, and again with three:
// the matrices analysed at once must leave every line and stop as one job
// does.
Outcome run(const std::string& deck, const std::optional<std::string>& cova,
            formats::GroupLimit limit = {}) {
  Outcome one = run_with_jobs(deck, cova, 1, limit);
  Outcome three = run_with_jobs(deck, cova, 3, limit);
  EXPECT_EQ(three.listing, one.listing) << "three jobs";
  EXPECT_EQ(three.stopped.has_value(), one.stopped.has_value()) << "three jobs";
  if (one.stopped && three.stopped) {
    EXPECT_EQ(three.stopped->message(), one.stopped->message()) << "three jobs";
    EXPECT_EQ(three.stopped->exit_status(), one.stopped->exit_status()) << "three jobs";
  }
  EXPECT_EQ(three.IGO, one.IGO) << "three jobs";
  EXPECT_EQ(three.deck_records, one.deck_records) << "three jobs";
  return one;
}

// The title block and the note that open every listing, for the title
// "DRIVER TEST" (the 20A4 read pads it to 80 columns).
const std::string kOpening = "1DRIVER TEST" + std::string(69, ' ') + "\n" + std::string(80, '=') +
                             "\n\n\n" +
                             "\n"
                             " NOTE:  ONLY SELF-CORRELATIONS WILL BE TESTED !!!!!!\n"
                             "\n"
                             "\n";

// ---------------------------------------------------------------------------
// BOXER files

// Three groups: the boundaries, then the self-covariances of reactions 18, 1
// and 102. The file holds the groups in the opposite order, so the diagonal
// 2, 1, 3 of reaction 18 reaches the checker as 3, 1, 2. Reaction 1 has every
// coefficient at 1.004, reaction 102 at 1.01.
const char* const kBoxer3 =
    "0GROUP BOUNDARIES                    9228   0    0   0   4 10   4  2   0   4   1\n"
    " 1.000E-05 1.000E+03 1.000E+05 2.000E+07\n"
    "-1-1-1-1\n"
    "3FISSION                             9228  18 9228  18   5 10   5  2   0   3   0\n"
    " 2.000E+00 0.000E+00 1.000E+00 0.000E+00 3.000E+00\n"
    "-1-2-1-1-1\n"
    "3TOTAL                               9228   1 9228   1   5 10   5  2   0   3   0\n"
    " 1.000E+00 1.004E+00 1.000E+00 1.004E+00 1.000E+00\n"
    "-1-2-1-1-1\n"
    "3CAPTURE                             9228 102 9228 102   5 10   5  2   0   3   0\n"
    " 1.000E+00 1.010E+00 1.000E+00 1.010E+00 1.000E+00\n"
    "-1-2-1-1-1\n";

const std::string kHeading18 =
    "\n"
    " RELATIVE COVARIANCE ( MAT-  9228  , MT  18/MT  18 )\n"
    "\n";
const std::string kHeading1 =
    "\n"
    " RELATIVE COVARIANCE ( MAT-  9228  , MT   1/MT   1 )\n"
    "\n";

const std::string kDiagonal312 =
    "   EIGENVALUES [%]:\n"
    " K(  1)=  50.000 K(  2)=  16.667 K(  3)=  33.333 K(\n"
    " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
    " Positive=  3   Negative=  0   Zero=  0\n"
    "\n"
    " TRACE =   6.000    Posit.EV:   6.000    Negative EV:   0.000\n"
    " This matrix is Positive Definite\n";

const std::string kComplexPair =
    " *** WARNING: UCORR(  2,  1) = 1.00400E+00 ->+-1\n"
    " *** WARNING: UCORR(  3,  1) = 1.00400E+00 ->+-1\n"
    " *** WARNING: UCORR(  3,  2) = 1.00400E+00 ->+-1\n"
    "   EIGENVALUES [%]:\n"
    " K(  1)= 100.133 K(  2)=  -0.067 K(  3)=  -0.067 K(\n"
    " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
    " Positive=  1   Negative=  2   Zero=  0\n"
    "\n"
    " TRACE =   3.000    Posit.EV:   3.004    Negative EV:  -0.004\n"
    " This matrix is Indefinite \n";

TEST(CovprobeBoxer, ListsEveryRequestedReactionInDeckOrder) {
  Outcome r = run("DRIVER TEST\n5 0 3 0\n9228 0.0 18 1 102\n", kBoxer3);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening + kHeading18 + kDiagonal312 + kHeading1 + kComplexPair +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT 102/MT 102 )\n"
                           "\n"
                           " *** WARNING: UCORR(  2,  1) = 1.01000E+00 ->+-1\n"
                           " This matrix is unreal because the correlation coefficients above "
                           "are higher than 1\n");
  EXPECT_EQ(r.IGO, 3);
}

// The search goes on from where the last request left the file and starts
// again from the top once.
TEST(CovprobeBoxer, FindsABoxBeforeThePreviousOne) {
  Outcome r = run("DRIVER TEST\n5 0 2 0\n9228 0.0 1 18\n", kBoxer3);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening + kHeading1 + kComplexPair + kHeading18 + kDiagonal312);
}

TEST(CovprobeBoxer, NoCasesStillReadsTheBoundaries) {
  Outcome r = run("DRIVER TEST\n7 0 0 0\n9228 0.0\n", kBoxer3);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening);
  EXPECT_EQ(r.IGO, 3);  // four boundaries
}

TEST(CovprobeBoxer, NoCasesWithoutMaterialStopsAtTheBoundaries) {
  Outcome r = run("DRIVER TEST\n7 0 0 0\n0 0.0\n", kBoxer3);
  ASSERT_TRUE(r.stopped);
  EXPECT_NE(r.stopped->exit_status(), 0);
  EXPECT_EQ(r.listing, kOpening);
}

TEST(CovprobeBoxer, MissingBoxStopsAfterTheReadersMessage) {
  Outcome r = run("DRIVER TEST\n3 0 1 0\n9228 0.0 999\n", kBoxer3);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Silent);
  EXPECT_EQ(r.stopped->exit_status(), 1);
  EXPECT_EQ(r.listing, kOpening +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT 999/MT 999 )\n"
                           "\n"
                           "\n"
                           " ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 9228  999"
                           " 9228  999\n");
}

// A boundary box of 34 rows: the matrices have 33 groups, and a matrix box of
// 33 rows (the identity, coded row by row from its diagonal) keeps IGO at 33.
const std::string kBoxer34 =
    "0GROUP BOUNDARIES                    9228   0    0   0   1 10   1  3   0  34   1\n"
    " 1.000E+00\n"
    "-34\n"
    "3TOTAL                               9228   1 9228   1  65  7  65  3   0  33   0\n"
    "    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0\n"
    "    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0\n"
    "    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0\n"
    "    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0\n"
    "    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0\n"
    "    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0    0.0    1.0\n"
    " -1-32 -1-31 -1-30 -1-29 -1-28 -1-27 -1-26 -1-25 -1-24 -1-23 -1-22 -1-21 -1-20\n"
    " -1-19 -1-18 -1-17 -1-16 -1-15 -1-14 -1-13 -1-12 -1-11 -1-10 -1 -9 -1 -8 -1 -7\n"
    " -1 -6 -1 -5 -1 -4 -1 -3 -1 -2 -1 -1 -1\n";

TEST(CovprobeBoxer, BoundaryBoxOfThirtyFourRowsGivesThirtyThreeGroups) {
  Outcome r = run("DRIVER TEST\n175 0 1 0\n9228 0.0 1\n", kBoxer34);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  const std::string full = "   3.030 K(";
  EXPECT_EQ(r.listing,
            kOpening + kHeading1 +
                "   EIGENVALUES [%]:\n"
                " K(  1)=   3.030 K(  2)=   3.030 K(  3)=   3.030 K(  4)=   3.030 K(  5)=   3.030\n"
                " K(  6)=   3.030 K(  7)=   3.030 K(  8)=   3.030 K(  9)=   3.030 K( 10)=   3.030\n"
                " K( 11)=   3.030 K( 12)=   3.030 K( 13)=   3.030 K( 14)=   3.030 K( 15)=   3.030\n"
                " K( 16)=   3.030 K( 17)=   3.030 K( 18)=   3.030 K( 19)=   3.030 K( 20)=   3.030\n"
                " K( 21)=   3.030 K( 22)=   3.030 K( 23)=   3.030 K( 24)=   3.030 K( 25)=   3.030\n"
                " K( 26)=   3.030 K( 27)=   3.030 K( 28)=   3.030 K( 29)=   3.030 K( 30)=   3.030\n"
                " K( 31)=   3.030 K( 32)=   3.030 K( 33)=   3.030 K(\n"
                " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
                " Positive= 33   Negative=  0   Zero=  0\n"
                "\n"
                " TRACE =  33.000    Posit.EV:  33.000    Negative EV:   0.000\n"
                " This matrix is Positive Definite\n");
  EXPECT_EQ(r.IGO, 33);
}

// Boxes of different orders: each matrix is analysed with its own row count
// as order and leading dimension.
const char* const kBoxerMixedOrders =
    "0GROUP BOUNDARIES                    9228   0    0   0   4 10   4  2   0   4   1\n"
    " 1.000E-05 1.000E+03 1.000E+05 2.000E+07\n"
    "-1-1-1-1\n"
    "3FISSION                             9228  18 9228  18   5 10   5  2   0   3   0\n"
    " 2.000E+00 0.000E+00 1.000E+00 0.000E+00 3.000E+00\n"
    "-1-2-1-1-1\n"
    "3ELASTIC                             9228   2 9228   2   3 10   3  2   0   2   0\n"
    " 1.000E+00 1.004E+00 1.000E+00\n"
    "-1-1-1\n";

TEST(CovprobeBoxer, EachMatrixKeepsItsOwnOrder) {
  Outcome r = run("DRIVER TEST\n3 0 2 0\n9228 0.0 18 2\n", kBoxerMixedOrders);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening + kHeading18 + kDiagonal312 +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT   2/MT   2 )\n"
                           "\n"
                           " *** WARNING: UCORR(  2,  1) = 1.00400E+00 ->+-1\n"
                           "   EIGENVALUES [%]:\n"
                           " K(  1)= 100.100 K(  2)=  -0.100 K(\n"
                           " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
                           " Positive=  1   Negative=  1   Zero=  0\n"
                           "\n"
                           " TRACE =   2.000    Posit.EV:   2.002    Negative EV:  -0.002\n"
                           " This matrix is Indefinite \n");
  EXPECT_EQ(r.IGO, 2);
}

// A box of 3 rows and 2 columns fills two columns of the 3 x 3 store; the
// third is what the case before left there, the first matrix as its analysis
// left it. With several jobs the second case waits for that analysis.
TEST(CovprobeBoxer, MatrixOfFewerColumnsKeepsWhatTheCaseBeforeLeft) {
  const std::string file = std::string(kBoxer3) +
                           "3TWO COLUMNS                         9228   2 9228   2   4 10   4  2"
                           "   0   3   2\n"
                           " 1.000E+00 0.000E+00 1.000E+00 0.000E+00\n"
                           "-1-2-1-2\n";
  std::vector<double> store = {3, 0, 0, 0, 1, 0, 0, 0, 2};
  TextOut first, second;
  diagnose(3, store, first);
  // Rows (1, 0), (0, 1), (0, 0) of the file, reversed in both indices.
  const double two_columns[] = {0, 1, 0, 0, 0, 1};
  std::copy(std::begin(two_columns), std::end(two_columns), store.begin());
  diagnose(3, store, second);
  Outcome r = run("DRIVER TEST\n3 0 2 0\n9228 0.0 18 2\n", file);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening + kHeading18 + first.text() +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT   2/MT   2 )\n"
                           "\n" +
                           second.text());
}

// The store holds only what the cases have needed: a 3 x 2 box after a 2 x 2
// matrix finds zeros in its third column, which no case has written, as in a
// store of 200 x 200 zeros.
TEST(CovprobeBoxer, MatrixOfFewerColumnsAfterASmallerOneFindsZeros) {
  const std::string file = std::string(kBoxerMixedOrders) +
                           "3TWO COLUMNS                         9228   4 9228   4   4 10   4  2"
                           "   0   3   2\n"
                           " 1.000E+00 0.000E+00 1.000E+00 0.000E+00\n"
                           "-1-2-1-2\n";
  const double c = 1.004f;
  std::vector<double> store = {1, c, c, 1};
  TextOut first, second;
  diagnose(2, store, first);
  store.resize(9, 0.0);
  const double two_columns[] = {0, 1, 0, 0, 0, 1};
  std::copy(std::begin(two_columns), std::end(two_columns), store.begin());
  diagnose(3, store, second);
  Outcome r = run("DRIVER TEST\n3 0 2 0\n9228 0.0 2 4\n", file);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT   2/MT   2 )\n"
                           "\n" +
                           first.text() +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT   4/MT   4 )\n"
                           "\n" +
                           second.text());
}

// --max-groups N: the BOXER file of 3 groups is refused for 2 groups (its
// boundary box has 4 rows, more than the 3 of 2 groups), and lists as
// without the option for 3.
TEST(CovprobeBoxer, AGroupLimitHoldsTheReaderToItsGroups) {
  const std::string deck = "DRIVER TEST\n3 0 1 0\n9228 0.0 18\n";
  Outcome refused = run(deck, kBoxer3, {2});
  ASSERT_TRUE(refused.stopped);
  EXPECT_EQ(refused.stopped->kind(), Stop::Kind::Silent);
  EXPECT_EQ(refused.listing, kOpening + "\n ***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS   2\n");
  Outcome taken = run(deck, kBoxer3, {3});
  ASSERT_FALSE(taken.stopped) << taken.stopped->message();
  EXPECT_EQ(taken.listing, run(deck, kBoxer3).listing);
}

// A matrix box of no rows leaves no order to diagnose.
TEST(CovprobeBoxer, MatrixWithoutRowsStopsBeforeTheDiagnostics) {
  const std::string file =
      "0GROUP BOUNDARIES                    9228   0    0   0   4 10   4  2   0   4   1\n"
      " 1.000E-05 1.000E+03 1.000E+05 2.000E+07\n"
      "-1-1-1-1\n"
      "3EMPTY                               9228   1 9228   1   0 10   0  2   0   0   0\n";
  Outcome r = run("DRIVER TEST\n3 0 1 0\n9228 0.0 1\n", file);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Text);
  EXPECT_EQ(r.stopped->text(), "INPUT ERROR: the order of the matrices (IGO = 0) must be 1 to 200");
  EXPECT_EQ(r.listing, kOpening + kHeading1);
}

// ---------------------------------------------------------------------------
// COVERX files

// Two groups, material 9228 with reactions 1, 18 and 102 and material 26056
// with reaction 1. Matrices: (9228, 1) full with coefficient 1.004; (9228, 18)
// diagonal 1, 3 in bands of one; (26056, 1) all ones. Reaction 102 has
// standard deviations but no matrix.
const char* const kCoverx2 =
    " 0V COVERX PROBE  TEST FILE         1\n"
    " 1D      2     2     0     0     4     3     0\n"
    " 3D  2.0000E+07  1.0000E+05  1.0000E-05\n"
    " 5D   9228     1     0  9228    18     0  9228   102     0 26056     1\n"
    "     0\n"
    " 6D  0.0000E+00  0.0000E+00  1.0000E-01  1.0000E-01\n"
    " 6D  0.0000E+00  0.0000E+00  1.0000E-01  1.0000E-01\n"
    " 6D  0.0000E+00  0.0000E+00  1.0000E-01  1.0000E-01\n"
    " 6D  0.0000E+00  0.0000E+00  1.0000E-01  1.0000E-01\n"
    " 7D   9228     1  9228     1     1\n"
    " 8D      2     1     2     2     2\n"
    " 9D  1.0000E+00  1.0040E+00  1.0040E+00  1.0000E+00\n"
    " 7D   9228    18  9228    18     1\n"
    " 8D      1     1     1     1     2\n"
    " 9D  1.0000E+00  3.0000E+00\n"
    " 7D  26056     1 26056     1     1\n"
    " 8D      2     1     2     2     2\n"
    " 9D  1.0000E+00  1.0000E+00  1.0000E+00  1.0000E+00\n";

const std::string kCoverxIndefinite =
    " *** WARNING: UCORR(  2,  1) = 1.00400E+00 ->+-1\n"
    "   EIGENVALUES [%]:\n"
    " K(  1)= 100.100 K(  2)=  -0.100 K(\n"
    " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
    " Positive=  1   Negative=  1   Zero=  0\n"
    "\n"
    " TRACE =   2.000    Posit.EV:   2.002    Negative EV:  -0.002\n"
    " This matrix is Indefinite \n";

const std::string kCoverxDiagonal13 =
    "   EIGENVALUES [%]:\n"
    " K(  1)=  25.000 K(  2)=  75.000 K(\n"
    " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
    " Positive=  2   Negative=  0   Zero=  0\n"
    "\n"
    " TRACE =   4.000    Posit.EV:   4.000    Negative EV:   0.000\n"
    " This matrix is Positive Definite\n";

const std::string kSkipped = " *** NO MATRIX FOUND ON THE COVERX FILE: THIS CASE IS SKIPPED\n";

// NCAS = 0: every reaction of the material, in the order of the pair list; the
// preparation read writes nothing. Reaction 102 has no matrix: skipped, and
// the matrix of reaction 18 is not analysed a second time.
TEST(CovprobeCoverx, NoCasesTestsEveryReactionOfTheMaterial) {
  Outcome r = run("DRIVER TEST\n2 0 0 1\n9228 0.0\n", kCoverx2);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening + kHeading1 + kCoverxIndefinite + kHeading18 + kCoverxDiagonal13 +
                           "\n"
                           " RELATIVE COVARIANCE ( MAT-  9228  , MT 102/MT 102 )\n"
                           "\n" +
                           kSkipped);
  EXPECT_EQ(r.NCAS, 3);
}

// A given reaction list: the preparation read asks for (MAT, 0), which is not
// on the file, so the reader's line with MAT, 0, 0, 0 opens the listing. A
// reaction that is not on the file gets the reader's line and is skipped.
TEST(CovprobeCoverx, GivenReactionsStartWithTheReadersLine) {
  Outcome r = run("DRIVER TEST\n2 0 3 1\n9228 0.0 18 999 1\n", kCoverx2);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing,
            kOpening +
                " MAT/MT on the COVERX file:        9228          0          0          0\n" +
                kHeading18 + kCoverxDiagonal13 +
                "\n"
                " RELATIVE COVARIANCE ( MAT-  9228  , MT 999/MT 999 )\n"
                "\n"
                " MAT/MT on the COVERX file:        9228        999       9228        999\n" +
                kSkipped + kHeading1 + kCoverxIndefinite);
}

TEST(CovprobeCoverx, ZaIdentifiesTheMaterial) {
  Outcome r = run("DRIVER TEST\n2 0 1 1\n0 26056.0 1\n", kCoverx2);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing,
            kOpening +
                " MAT/MT on the COVERX file:       26056          0          0          0\n"
                "\n"
                " RELATIVE COVARIANCE ( MAT- 26056  , MT   1/MT   1 )\n"
                "\n"
                "   EIGENVALUES [%]:\n"
                " K(  1)= 100.000 K(  2)=   0.000 K(\n"
                " xxxxx INERTIA=Number of Eigenvalues xxxxx \n"
                " Positive=  1   Negative=  0   Zero=  1\n"
                "\n"
                " TRACE =   2.000    Posit.EV:   2.000    Negative EV:   0.000\n"
                " This matrix is Positive \n");
}

TEST(CovprobeCoverx, GroupCountDifferentFromTheFileStops) {
  Outcome r = run("DRIVER TEST\n3 0 1 1\n9228 0.0 1\n", kCoverx2);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->text(), "inconsistent en. group number in COVERX");
  EXPECT_EQ(r.stopped->exit_status(), 1);
  EXPECT_EQ(r.listing, kOpening + "  nngrup=           2ng=           3\n");
}

// IGO sizes nothing of the checker: a count of 10^9 on the control record is
// compared with the file's before anything is stored, and ends the run there.
TEST(CovprobeCoverx, HugeGroupCountStopsAtTheFileCheck) {
  Outcome r = run("DRIVER TEST\n1000000000 0 1 1\n9228 0.0 1\n", kCoverx2);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->text(), "inconsistent en. group number in COVERX");
  EXPECT_EQ(r.listing, kOpening + "  nngrup=           2ng=  1000000000\n");
}

// A material with 101 pairs on the file: the reader keeps 100 reactions and
// counts 101, and the limit check ends the run. Nothing after the pair list
// is read for the list, so the file ends there.
TEST(CovprobeCoverx, MoreThanAHundredReactionsOnTheFileStopWithCode103) {
  std::string file =
      " 0V COVERX PROBE  TEST FILE         1\n"
      " 1D      2     2     0     0   101     0     0\n"
      " 3D  2.0000E+07  1.0000E+05  1.0000E-05\n";
  // 303 integers: 11 on the labelled line, then lines of 12 (four triples).
  file += " 5D   9228     1     0  9228     1     0  9228     1     0  9228     1\n";
  const std::string four_triples =
      "     0  9228     1     0  9228     1     0  9228     1     0  9228     1\n";
  for (int line = 0; line < 24; ++line) file += four_triples;
  file += "     0  9228     1     0\n";  // 11 + 24 * 12 + 4 = 303
  Outcome r = run("DRIVER TEST\n2 0 0 1\n9228 0.0\n", file);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Code);
  EXPECT_EQ(r.stopped->code(), 103);
  EXPECT_EQ(r.listing, kOpening +
                           "\n"
                           " *** error message main ***\n"
                           " number of MT/MT2 exceeded.\n"
                           " maxmt=   100   NCAS=   101\n");
}

// ---------------------------------------------------------------------------
// The control deck

TEST(CovprobeDeck, MatdAndZaTogetherStopBeforeAnyRead) {
  Outcome r = run("DRIVER TEST\n2 0 1 1\n9228 26056.0 1\n", kCoverx2);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Text);
  EXPECT_EQ(r.stopped->text(), "INPUT ERROR: Either MATD or ZA should be given, not both");
  EXPECT_EQ(r.stopped->exit_status(), 1);
  EXPECT_EQ(r.listing, kOpening);
}

TEST(CovprobeDeck, ZaIsTruncatedTowardZero) {
  // MAT = 26056 from 26056.9; the reader's line shows the material asked for.
  Outcome r = run("DRIVER TEST\n2 0 1 1\n0 26056.9 7\n", kCoverx2);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing.substr(kOpening.size(), 72),
            " MAT/MT on the COVERX file:       26056          0          0          0");
}

// 120 reactions over several records: the first 100 are kept, the boundaries
// are still read, then the limit message and code 103.
TEST(CovprobeDeck, MoreThanAHundredReactionsStopWithCode103) {
  std::string deck = "DRIVER TEST\n5 0 120 0\n9228 0.0\n";
  for (int line = 0; line < 12; ++line) {
    deck += "1 2 3 4 5 6 7 8 9 10\n";
  }
  deck += "not read\n";
  Outcome r = run(deck, kBoxer3);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Code);
  EXPECT_EQ(r.stopped->code(), 103);
  EXPECT_EQ(r.stopped->exit_status(), 103);
  EXPECT_EQ(r.listing, kOpening +
                           "\n"
                           " *** error message main ***\n"
                           " number of MT/MT2 exceeded.\n"
                           " maxmt=   100   NCAS=   120\n");
  EXPECT_EQ(r.IGO, 3);                // the preparation read ran
  EXPECT_EQ(r.MTS[99], 10);           // the 100th value
  EXPECT_EQ(r.deck_records, 3 + 12);  // every reaction number was read
}

// The largest NCAS, its reaction numbers given by repeat counts: those past
// the 100th are read and dropped without being stored one by one, so the run
// reaches its limit message at once; the last value read is the one kept.
TEST(CovprobeDeck, HugeReactionCountCostsNoMemoryAndNoTime) {
  std::string deck = "DRIVER TEST\n5 0 2147483647 0\n9228 0.0 99*1 7";
  for (int k = 0; k < 21; ++k) deck += " 100000000*2";
  deck += "\n 47483547*3\nnot read\n";
  Outcome r = run(deck, kBoxer3);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->code(), 103);
  EXPECT_EQ(r.listing, kOpening +
                           "\n"
                           " *** error message main ***\n"
                           " number of MT/MT2 exceeded.\n"
                           " maxmt=   100   NCAS=******\n");
  EXPECT_EQ(r.MTS[98], 1);
  EXPECT_EQ(r.MTS[99], 7);
  EXPECT_EQ(r.deck_records, 4);
}

TEST(CovprobeDeck, ValuesAfterTheFourthOnTheControlRecordAreIgnored) {
  Outcome r = run("DRIVER TEST\n5 0 0 0 99 98\n9228 0.0\n", kBoxer3);
  ASSERT_FALSE(r.stopped) << r.stopped->message();
  EXPECT_EQ(r.listing, kOpening);
}

TEST(CovprobeDeck, OtherFileKindsAreRefusedBeforeAnyCase) {
  Outcome r = run("DRIVER TEST\n3 0 1 2\n9228 0.0 1\n", kBoxer3);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Text);
  EXPECT_EQ(r.stopped->text(),
            "INPUT ERROR: IBOX must be 0 (BOXER file) or 1 (COVERX file), not 2");
  EXPECT_EQ(r.listing, kOpening);
}

// The covariance file is opened before the deck is touched.
TEST(CovprobeDeck, MissingCovarianceFileStopsBeforeTheTitle) {
  Outcome r = run("DRIVER TEST\n3 0 1 0\n9228 0.0 1\n", std::nullopt);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Io);
  EXPECT_EQ(r.stopped->exit_status(), 2);
  EXPECT_NE(r.stopped->text().find("cova.lib"), std::string::npos) << r.stopped->text();
  EXPECT_EQ(r.listing, "");
  EXPECT_EQ(r.deck_records, 0);
}

TEST(CovprobeDeck, MissingIdentificationRecordIsAnInputError) {
  Outcome r = run("DRIVER TEST\n3 0 1 0\n", kBoxer3);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.stopped->kind(), Stop::Kind::Io);
  EXPECT_EQ(r.listing, kOpening);
}

}  // namespace
}  // namespace cov::probe
