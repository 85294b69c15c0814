// Case input: the case list of a file-input run with its limit, and readit on
// the card layouts ITYP 0 to 5 with their listings, the percent scaling, the
// correlations and the input errors.
#include "regrid/cases.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
using fixture::repeat;

// ---- the case list -------------------------------------------------------------

std::unique_ptr<Bench> list_bench(const std::vector<int>& reactions) {
  // The reaction list goes into MTS2 alone, because expand_case_list takes its input there and
  // writes the pairs back over MTS and MTS2. NCAS counts reactions before the call and cases after
  // it.
  auto b = std::make_unique<Bench>();
  b->s.cases.NCAS = static_cast<int>(reactions.size());
  for (std::size_t k = 0; k < reactions.size(); ++k) b->s.cases.MTS2[k] = reactions[k];
  return b;
}

// Both ends are included, so numbers(101, 144) gives 44 reactions.
std::vector<int> numbers(int first, int last) {
  std::vector<int> n;
  for (int k = first; k <= last; ++k) n.push_back(k);
  return n;
}

TEST(CaseList, PairsEveryReactionWithItselfAndTheOnesAfterIt) {
  auto b = list_bench({1, 2, 18});
  expand_case_list(b->s.cases, b->listing);
  // N reactions give N(N+1)/2 cases, here 3 x 4 / 2 = 6.
  ASSERT_EQ(b->s.cases.NCAS, 6);
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 2},  {1, 18},
                                                     {2, 2}, {2, 18}, {18, 18}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(b->s.cases.MTS[k], expected[k].first) << "case " << k + 1;
    EXPECT_EQ(b->s.cases.MTS2[k], expected[k].second) << "case " << k + 1;
  }
}

TEST(CaseList, FortyFourReactionsGive990Cases) {
  auto b = list_bench(numbers(101, 144));
  expand_case_list(b->s.cases, b->listing);
  // 44 x 45 / 2 = 990, the largest full list that stays within the limit of 1000 cases.
  ASSERT_EQ(b->s.cases.NCAS, 990);
  // Case 44 is (1, 44), case 45 starts the second reaction, case 990 is (44, 44).
  EXPECT_EQ(b->s.cases.MTS[43], 101);
  // Index 43 is case 44, the last pair of the first reaction. The second reaction is not paired
  // back with the first, so case 45 is (102, 102).
  EXPECT_EQ(b->s.cases.MTS2[43], 144);
  EXPECT_EQ(b->s.cases.MTS[44], 102);
  EXPECT_EQ(b->s.cases.MTS2[44], 102);
  EXPECT_EQ(b->s.cases.MTS[989], 144);
  EXPECT_EQ(b->s.cases.MTS2[989], 144);
  EXPECT_EQ(b->listing.text(), "");
}

TEST(CaseList, FortyFiveReactionsStopWithCode103BeforeTheListIsStored) {
  auto b = list_bench(numbers(1, 45));
  // 45 x 46 / 2 = 1035 cases pass the limit of 1000.
  auto stop = b->stop_of([&] { expand_case_list(b->s.cases, b->listing); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), Stop::Kind::Code);
  EXPECT_EQ(stop->code(), 103);
  EXPECT_EQ(b->listing.text(),
            lines({"", " *** error message from readin ***", " number of MT/MT2 exceeded.",
                   " maxmt=  1000   NCAS=  1035"}));
  // MTS2 still holds the reactions as given and MTS is untouched, which shows that the count is
  // checked before any pair is written.
  EXPECT_EQ(b->s.cases.MTS2[1], 2);
  EXPECT_EQ(b->s.cases.MTS[0], 0);
}

// ---- card input ------------------------------------------------------------------

const std::string kTitle = "CASE TITLE";
// The ten characters of the title are filled with 70 blanks to 80 columns, after a leading "1" and
// 30 blanks.
const std::string kTitleLine = "1" + std::string(30, ' ') + kTitle + std::string(70, ' ');

// A card-input case on IGO groups: the title card, the identification card
// (MATD 9228, AWR 233.0, MT 1, MT2 0) and the ITYP card, then `data`.
std::unique_ptr<Bench> card_bench(int IGO, int ITYP, const std::string& data, int IPRT = 0,
                                  int IDEBUG = 0) {
  // Three cards stand before the data, so the first data card is record 4. The record counts
  // checked further down rest on this.
  auto b = std::make_unique<Bench>(
      lines({kTitle, " 9228 233.0 1 0", " 0.0 " + std::to_string(ITYP)}) + data);
  // No control card is read here, so the controls are set by hand. They must be in place before
  // size_arrays, which reserves the arrays for these group counts.
  b->s.controls.IGO = IGO;
  b->s.controls.IGM = 1;
  b->s.controls.IBOX = 2;
  b->s.controls.IPRT = IPRT;
  b->s.controls.IDEBUG = IDEBUG;
  b->size_arrays();
  return b;
}

// Owns the bench, so the arrays stay alive while a test looks at them. The accessors take group
// numbers from 1, and IGO is kept because elem needs the matrix dimension to find an element.
struct Read {
  std::unique_ptr<Bench> b;
  int IGO;
  float cov(int i, int j) const { return elem(b->s.input.COV, IGO, i, j); }
  float corr(int i, int j) const { return elem(b->s.input.CORR, IGO, i, j); }
  float std1(int i) const { return at(b->s.input.STD1, i); }
  float std2(int i) const { return at(b->s.input.STD2, i); }
};

Read read_case(int IGO, int ITYP, const std::string& data, int IPRT = 0, int IDEBUG = 0) {
  Read r{card_bench(IGO, ITYP, data, IPRT, IDEBUG), IGO};
  // An ASSERT macro needs a function that returns void, so this one can only record the failure
  // and go on.
  EXPECT_TRUE(r.b->readit(1));  // a card case always has its matrix
  return r;
}

// The result is empty when readit finishes without a stop, so callers assert it before they look
// at the kind or the text.
std::optional<Stop> read_case_stop(int IGO, int ITYP, const std::string& data) {
  auto b = card_bench(IGO, ITYP, data);
  return b->stop_of([&] { b->readit(1); });
}

// Percent on the cards, multiplied by 0.01 as a 4-byte real.
float percent(float p) { return p * 0.01f; }
// value x a x b left to right in extended precision, rounded once.
float product(float value, float a, float b) {
  // The tests compare for exact equality, so the order of the factors and the single rounding
  // matter: rounding to 4 bytes after each factor could change the last place.
  return static_cast<float>(static_cast<long double>(value) * a * b);
}
float correlation(float cov, float s1, float s2) {
  // The two deviations are multiplied first and the covariance is divided by that product, with
  // one rounding at the end. Both deviations must be nonzero.
  return static_cast<float>(static_cast<long double>(cov) / (static_cast<long double>(s1) * s2));
}

// Three empty entries of 18 characters each. The listings show a full card of entries, four for
// ITYP 0 and six for ITYP 1 and 2, so tests append this string or cut it to 36 or 18 characters to
// fill the line.
const std::string kNoEntries = "   0   0  0.00E+00   0   0  0.00E+00   0   0  0.00E+00";

TEST(Readit, Ityp0EntryCardSetsBothMirrorElementsAndEndsAtAZeroValue) {
  Read r = read_case(2, 0, lines({"   1   2  1.00E-02   0   0  0.00E+00", "NOT READ"}));
  EXPECT_EQ(r.cov(1, 2), 0.01f);
  EXPECT_EQ(r.cov(2, 1), 0.01f);
  EXPECT_EQ(r.cov(1, 1), 0.0f);
  EXPECT_EQ(r.cov(2, 2), 0.0f);
  // The diagonal is zero, so are the deviations and with them every correlation.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(r.std1(i), 0.0f);
    EXPECT_EQ(r.std2(i), 0.0f);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(r.corr(i, j), 0.0f);
  }
  // The card after the entry card is left for what follows.
  EXPECT_EQ(r.b->deck->record_number(), 4);
  // MT2 given as 0 makes the case a self-covariance.
  EXPECT_EQ(r.b->s.material.MATD, 9228);
  EXPECT_EQ(r.b->s.material.AWR, 233.0f);
  EXPECT_EQ(r.b->s.cases.MTS[0], 1);
  EXPECT_EQ(r.b->s.cases.MTS2[0], 1);
  EXPECT_EQ(r.b->s.input.TIT2, kTitle + std::string(70, ' '));
  // The listing repeats the whole entry card, including the entry that ends the input and the two
  // that were left blank.
  EXPECT_EQ(r.b->listing.text(),
            lines({" N=           1", kTitleLine, "", "", "", "",
                   "   1   2  1.00E-02   0   0  0.00E+00" + kNoEntries.substr(0, 36)}));
}

TEST(Readit, Ityp0DiagonalGivesTheDeviations) {
  Read r = read_case(
      2, 0, lines({"   1   1  4.00E-02   2   2  9.00E-02   1   2  6.00E-03   0   0  0.00E+00"}));
  EXPECT_EQ(r.std1(1), std::sqrt(0.04f));
  EXPECT_EQ(r.std2(2), std::sqrt(0.09f));
  // 0.006 / (0.2 x 0.3) = 0.1.
  EXPECT_EQ(r.corr(1, 2), correlation(0.006f, r.std1(1), r.std2(2)));
  EXPECT_EQ(r.corr(2, 1), r.corr(1, 2));
}

TEST(Readit, Ityp1SkipsDiagonalEntriesAndMirrorsTheOthers) {
  // The entry card is read by columns: in "2  3-0.250" no blank parts the group from the value.
  // The percent deviations become 0.1, 0.2 and 0.3, so COV(1,2) = 0.5 x 0.1 x 0.2 = 0.01 and
  // COV(2,3) = -0.25 x 0.2 x 0.3 = -0.015.
  Read r = read_case(3, 1,
                     lines({"    10.00000    20.00000    30.00000",
                            "  1  2 0.500  3  3 0.500  2  3-0.250  0  0 0.000"}));
  float s1 = percent(10.0f), s2 = percent(20.0f), s3 = percent(30.0f);
  EXPECT_EQ(r.cov(1, 2), product(0.5f, s1, s2));
  EXPECT_EQ(r.cov(2, 1), product(0.5f, s1, s2));
  EXPECT_EQ(r.cov(2, 3), product(-0.25f, s2, s3));
  EXPECT_EQ(r.cov(3, 2), product(-0.25f, s2, s3));
  // A pair that is not on the cards stays zero.
  EXPECT_EQ(r.cov(1, 3), 0.0f);
  // (3, 3, 0.5) is skipped: the diagonal is the square of the deviation.
  EXPECT_EQ(r.cov(3, 3), product(1.0f, s3, s3));
  // The deviation is compared with the root of the stored diagonal and not with percent(30), since
  // squaring, rounding and taking the root may shift the last place.
  EXPECT_EQ(r.std1(3), std::sqrt(r.cov(3, 3)));
  EXPECT_EQ(r.std2(3), r.std1(3));
  // The listing shows the input as read: deviations still in percent, and the entry (3, 3)
  // although it is skipped in the matrix.
  EXPECT_EQ(r.b->listing.text(),
            lines({" N=           1", kTitleLine, "", "", "", "", "0 INPUT UNCERTAINTIES", "", "",
                   "  1.000E+01 2.000E+01 3.000E+01", "0 CORRELATIONS", "", "",
                   "   1   2  5.00E-01   3   3  5.00E-01   2   3 -2.50E-01" + kNoEntries}));
}

TEST(Readit, Ityp2GivesANonSymmetricMatrixOfTheEntriesOnly) {
  // The first card holds the row deviations STD1 and the second the column deviations STD2.
  // COV(1,2) = 0.5 x 0.1 x 0.4 = 0.02.
  Read r = read_case(
      2, 2,
      lines({"    10.00000    20.00000", "     5.00000    40.00000", "  1  2 0.500  0  0 0.000"}));
  EXPECT_EQ(r.std1(1), percent(10.0f));
  EXPECT_EQ(r.std2(1), percent(5.0f));
  EXPECT_EQ(r.std2(2), percent(40.0f));
  EXPECT_EQ(r.cov(1, 2), product(0.5f, percent(10.0f), percent(40.0f)));
  // Unlike ITYP 1, the entry is not mirrored and the diagonal is not filled from the deviations,
  // which here come straight from the cards.
  EXPECT_EQ(r.cov(2, 1), 0.0f);
  EXPECT_EQ(r.cov(1, 1), 0.0f);
  EXPECT_EQ(r.cov(2, 2), 0.0f);
  EXPECT_EQ(r.corr(2, 1), 0.0f);
  EXPECT_EQ(
      r.b->listing.text(),
      lines({" N=           1", kTitleLine, "", "", "", "", "0 INPUT UNCERTAINTIES", "", "",
             "  1.000E+01 2.000E+01", "0 DEVIAZIONI STANDARD INPUT - VARIABILE  COLONNA", "", "",
             "", "  5.000E+00 4.000E+01", "0 CORRELATIONS", "", "",
             "   1   2  5.00E-01   0   0  0.00E+00" + kNoEntries + kNoEntries.substr(0, 18)}));
}

TEST(Readit, Ityp3ReadsTheMatrixColumnByColumnAndListsItWithIprt) {
  // COV(1,1) = 0.04, COV(2,1) = 0.01, COV(1,2) = 0.02, COV(2,2) = 0.09.
  Read r = read_case(2, 3, lines({" 0.04 0.01", " 0.02 0.09"}), 1);
  // The first card is column 1, so its second value is COV(2,1). Reading by rows would swap this
  // element with COV(1,2).
  EXPECT_EQ(r.cov(2, 1), 0.01f);
  EXPECT_EQ(r.cov(1, 2), 0.02f);
  EXPECT_EQ(r.std1(1), std::sqrt(0.04f));  // 0.2
  EXPECT_EQ(r.std2(2), std::sqrt(0.09f));  // 0.3
  // A line has eight slots of 13 columns, and the two deviations leave six of them blank.
  const std::string blanks6 = repeat(std::string(13, ' '), 6);
  // 0.01 / (0.3 x 0.2) = 0.16667 and 0.02 / (0.2 x 0.3) = 0.33333; the diagonal
  // quotients are 1 within a unit of the last place and print as 1.00000E+00.
  EXPECT_EQ(r.b->listing.text(), lines({" N=           1",
                                        kTitleLine,
                                        "",
                                        "",
                                        "",
                                        "",
                                        "0INPUT RELATIVE COVARIANCE MATRIX ",
                                        "",
                                        "",
                                        "",
                                        "0 Col.   Col.  1      Col.  2",
                                        "     1  4.00000E-02  2.00000E-02",
                                        "     2  1.00000E-02  9.00000E-02",
                                        "0INPUT CORRELATION MATRIX ",
                                        "",
                                        "",
                                        "",
                                        "0 Col.   Col.  1      Col.  2",
                                        "     1  1.00000E+00  3.33333E-01",
                                        "     2  1.66667E-01  1.00000E+00",
                                        "0 INPUT UNCERTAINTIES",
                                        "",
                                        "",
                                        "         1  2.00000E-01  2.00000E-01" + blanks6,
                                        "         2  3.00000E-01  3.00000E-01" + blanks6}));
}

TEST(Readit, Ityp4ReadsPercentDeviationsAndTheFixedColumnMatrix) {
  // STD2 is spread over two cards to show that the deviations are read free-form until IGO values
  // are found. IPRT is 0 and IDEBUG is 1, so the deviations are listed without the matrices.
  Read r = read_case(
      2, 4, lines({" 20 30", " 20", " 30", "  4.00000E-02  1.00000E-02  2.00000E-02  9.00000E-02"}),
      0, 1);
  EXPECT_EQ(r.std1(1), percent(20.0f));
  EXPECT_EQ(r.std2(1), percent(20.0f));
  EXPECT_EQ(r.std2(2), percent(30.0f));
  EXPECT_EQ(r.cov(2, 1), 0.01f);
  EXPECT_EQ(r.cov(1, 2), 0.02f);
  // 0.02 / (0.2 x 0.3) = 0.33333, with the deviations from the cards and not from the diagonal.
  EXPECT_EQ(r.corr(1, 2), correlation(0.02f, percent(20.0f), percent(30.0f)));
  // With IDEBUG the scaled deviations are listed.
  const std::string blanks6 = repeat(std::string(13, ' '), 6);
  EXPECT_EQ(r.b->listing.text(), lines({" N=           1", kTitleLine, "", "", "", "",
                                        "         1  2.00000E-01  2.00000E-01" + blanks6,
                                        "         2  3.00000E-01  3.00000E-01" + blanks6}));
}

TEST(Readit, Ityp5BuildsCovariancesFromCorrelations) {
  // The correlations come column by column, so 0.5 belongs to (2, 1) and 0.25 to (1, 2). COV(2,1)
  // = 0.2 x 0.5 x 0.3 = 0.03 and COV(1,2) = 0.1 x 0.25 x 0.4 = 0.01.
  Read r = read_case(2, 5, lines({" 10 20", " 30 40", " 1 0.5", " 0.25 1"}));
  float s1 = percent(10.0f), s2 = percent(20.0f), t1 = percent(30.0f), t2 = percent(40.0f);
  // The factors run row deviation, correlation, column deviation, not correlation first as for
  // ITYP 1 and 2. Keep this order, as another one may round differently.
  EXPECT_EQ(r.cov(1, 1), product(s1, 1.0f, t1));
  EXPECT_EQ(r.cov(2, 1), product(s2, 0.5f, t1));
  EXPECT_EQ(r.cov(1, 2), product(s1, 0.25f, t2));
  EXPECT_EQ(r.cov(2, 2), product(s2, 1.0f, t2));
  EXPECT_EQ(r.corr(2, 1), correlation(r.cov(2, 1), s2, t1));
  EXPECT_EQ(r.b->listing.text(), lines({" N=           1", kTitleLine, "", "", "", ""}));
}

TEST(Readit, ZeroDeviationsGiveZeroCorrelationsInTheirRowAndColumn) {
  // STD1(2) = 0 clears row 2, STD2(1) = 0 clears column 1.
  Read r = read_case(
      2, 4, lines({" 10 0", " 0 20", "  1.00000E-02  2.00000E-02  3.00000E-02  4.00000E-02"}));
  // The covariances here are nonzero, so a plain quotient would divide by zero.
  EXPECT_EQ(r.corr(1, 1), 0.0f);
  EXPECT_EQ(r.corr(2, 1), 0.0f);
  EXPECT_EQ(r.corr(2, 2), 0.0f);
  // 0.03 / (0.1 x 0.2) = 1.5: a correlation above 1 is kept as it comes and not cut to 1.
  EXPECT_EQ(r.corr(1, 2), correlation(0.03f, percent(10.0f), percent(20.0f)));
}

TEST(Readit, EntryInputEndsAfter2000Cards) {
  std::string data;
  // Four entries per card, none of them zero: only the card limit ends the input.
  const std::string card =
      "   1   1  1.00E-02   1   1  1.00E-02   1   1  1.00E-02   1   1  1.00E-02\n";
  for (int n = 1; n <= 2000; ++n) data += card;
  data += "   2   2  4.00E-02   0   0  0.00E+00\n";
  Read r = read_case(2, 0, data);
  // The same element is given 8000 times and still holds 0.01, so a repeated entry replaces the
  // earlier value and is not added to it.
  EXPECT_EQ(r.cov(1, 1), 0.01f);
  EXPECT_EQ(r.cov(2, 2), 0.0f);  // card 2001 is not read
  EXPECT_EQ(r.b->deck->record_number(), 3 + 2000);
}

// ---- input errors ----------------------------------------------------------------

TEST(Readit, RefusesACardLayoutOutside0To5) {
  // The cards form a complete ITYP 5 input, so the stop must come from the layout number and not
  // from missing data.
  for (int ITYP : {6, -1, 99}) {
    auto stop = read_case_stop(2, ITYP, lines({" 10 20", " 10 20", " 1 0 0 1"}));
    ASSERT_TRUE(stop) << ITYP;
    EXPECT_EQ(stop->kind(), Stop::Kind::Text);
    // rfind from position 0 tests whether the text starts with this prefix.
    EXPECT_EQ(stop->text().rfind("INPUT ERROR:", 0), 0u) << stop->text();
    EXPECT_NE(stop->text().find("case 1"), std::string::npos) << stop->text();
    EXPECT_NE(stop->text().find("ITYP = " + std::to_string(ITYP)), std::string::npos)
        << stop->text();
  }
}

// One refused entry. The card number counts entry cards only: the ITYP 1 and 2 inputs have
// deviation cards first and still expect card 1. The group is the offending number as given.
struct EntryErrorCase {
  const char* name;
  int ITYP;
  std::string data;
  int card, group;
};

// GoogleTest finds this by the type's namespace and prints the name on a failure instead of the
// raw bytes.
void PrintTo(const EntryErrorCase& c, std::ostream* os) { *os << c.name; }

class EntryGroups : public ::testing::TestWithParam<EntryErrorCase> {};

TEST_P(EntryGroups, OutsideOneToIGOAreRefused) {
  const EntryErrorCase& c = GetParam();
  // IGO is 2, so only groups 1 and 2 are accepted.
  auto stop = read_case_stop(2, c.ITYP, c.data);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), Stop::Kind::Text);
  const std::string& t = stop->text();
  EXPECT_EQ(t.rfind("INPUT ERROR:", 0), 0u) << t;
  EXPECT_NE(t.find("case 1"), std::string::npos) << t;
  EXPECT_NE(t.find("card " + std::to_string(c.card)), std::string::npos) << t;
  EXPECT_NE(t.find("group " + std::to_string(c.group)), std::string::npos) << t;
}

// A zero group with a nonzero value is an error and not an end mark, since the value ends the
// list. The second case puts a good entry before the bad one, so every entry on a card has to be
// checked. The names become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cards, EntryGroups,
    ::testing::Values(
        EntryErrorCase{"Ityp0RowZero", 0, "   0   1  1.00E-02\n", 1, 0},
        EntryErrorCase{"Ityp0ColumnAboveIGO", 0, "   1   1  1.00E-02   1   3  1.00E-02\n", 1, 3},
        EntryErrorCase{"Ityp1ColumnAboveIGO", 1, "    10.00000    20.00000\n  1  3 0.500\n", 1, 3},
        EntryErrorCase{"Ityp2NegativeRow", 2,
                       "    10.00000    20.00000\n    10.00000    20.00000\n"
                       " -1  2 0.500\n",
                       1, -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Readit, EndOfTheDeckInsideACaseEndsTheInput) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, ""},                           // no entry card
      {1, "    10.00000\n"},             // the deviations need a second card? no: IGO = 2 fits one
      {3, " 0.04 0.01 0.02\n"},          // three of the four matrix values
      {5, " 10 20\n 30 40\n 1 0.5\n"}};  // half of the correlations
  for (const auto& [ITYP, data] : cases) {
    auto stop = read_case_stop(2, ITYP, data);
    ASSERT_TRUE(stop) << ITYP;
    // Running out of cards gives an Io stop, which sets it apart from the Text stop for a bad
    // value.
    EXPECT_EQ(stop->kind(), Stop::Kind::Io) << ITYP;
  }
  // card_bench writes a title card itself, so this bench is built by hand, again with the controls
  // set before size_arrays.
  Bench b("");  // the title card itself is missing
  b.s.controls.IGO = 2;
  b.s.controls.IGM = 1;
  b.s.controls.IBOX = 2;
  b.size_arrays();
  auto stop = b.stop_of([&] { b.readit(1); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), Stop::Kind::Io);
}

}  // namespace
}  // namespace cov::regrid
