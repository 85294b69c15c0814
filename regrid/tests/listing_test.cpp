/*
 * Checks the printed form of real matrices and of side-by-side vectors by comparing whole listings
 * as text. Each test puts its numbers in a Store, passes views of them to wot, wot8 or wot8i, and
 * compares what a TextOut has collected with lines written out by hand. The expected lines are
 * built from fixed field tables, so they do not depend on the formatting under test. The Store
 * must outlive the call, because the views point into its vectors.
 */
#include "regrid/listing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/column_major.hpp"
#include "regrid/tests/text_lines.hpp"

namespace cov::regrid {
namespace {

using fixture::lines;
using fixture::repeat;

// Storage of the reals or integers of a test, and views of them.
struct Store {
  // The spans handed out point into these vectors, so a second fill of the same vector replaces
  // the values and can leave an earlier span dangling. Tests that need two vectors at once
  // therefore use two Stores.
  std::vector<float> reals_;
  std::vector<int> ints_;
  std::span<const float> reals(std::initializer_list<float> values) {
    reals_.assign(values);
    return reals_;
  }
  std::span<const int> ints(std::initializer_list<int> values) {
    ints_.assign(values);
    return ints_;
  }
};

// A matrix of NR rows and NC columns, column by column, element (i, j) = f(i, j).
template <class F>
std::span<const float> matrix(Store& store, int NR, int NC, F f) {
  // Sized and zeroed before the view is made, since a later resize could move the elements away
  // from under it. Indices of the view start at 1, as in the printed row and column numbers.
  store.reals_.assign(static_cast<std::size_t>(NR * NC), 0.0f);
  const ColumnMajor<float> m(store.reals_, NR);
  for (int j = 1; j <= NC; ++j) {
    for (int i = 1; i <= NR; ++i) m(i, j) = f(i, j);
  }
  return store.reals_;
}

// Fields written by hand: I6 of the row numbers, 1PE13.5 of small whole numbers.
// Element i, from 0, of a table of the expected fields.
template <class Table>
auto nth(const Table& table, int i) {
  return table[static_cast<std::size_t>(i)];
}

// Entry 0 is only a filler: rows count from 1, so the index equals the row number printed.
constexpr std::array<std::string_view, 11> kI6 = {"",       "     1", "     2", "     3",
                                                  "     4", "     5", "     6", "     7",
                                                  "     8", "     9", "    10"};
// The index is the value itself, 0 to 10. Each field is 13 characters wide, two of them leading
// blanks, so fields can be joined without a separator.
constexpr std::array<std::string_view, 11> kE = {"  0.00000E+00", "  1.00000E+00", "  2.00000E+00",
                                                 "  3.00000E+00", "  4.00000E+00", "  5.00000E+00",
                                                 "  6.00000E+00", "  7.00000E+00", "  8.00000E+00",
                                                 "  9.00000E+00", "  1.00000E+01"};
// Heading expected above the rows of a block that holds column 1 alone.
constexpr std::string_view kHeading1 = "0 Col.   Col.  1";

// Row i of a one-column listing whose value is v.
std::string r(int i, int v) { return std::string(nth(kI6, i)) + std::string(nth(kE, v)); }

// --- wot: row compression ----------------------------------------------------

struct RowsCase {
  const char* name;
  std::vector<float> values;  // one column, row by row
  std::string listing;
};

// googletest finds this overload by argument-dependent lookup and shows the case name in its
// messages instead of a dump of the struct.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class WotRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(WotRowsTest, CompressesRunsOfRepeatedRows) {
  const std::vector<float>& v = GetParam().values;
  Store store;
  const int NR = static_cast<int>(v.size());
  // The lambda turns the row number, from 1, into an index from 0; the column is ignored because
  // there is only one.
  std::span<const float> m =
      matrix(store, NR, 1, [&](int i, int) { return v[static_cast<std::size_t>(i - 1)]; });
  TextOut mem;
  // wot takes the number of columns before the number of rows, the reverse of matrix(). Swapping
  // them would still fit the element count and so pass unnoticed by a size check.
  wot(m, 1, NR, mem);
  EXPECT_EQ(mem.text(), GetParam().listing);
}

// A row counts as repeated when it equals the row above it. Two or more repeats in succession
// become one THROUGH line, while a single repeat is printed in full. In TwoRuns, 1 1 1 4 4 4 4 8 9
// 9, rows 2 to 3 and 5 to 7 are replaced, but row 10 repeats only row 9 and is printed. Rows of
// -0.0 and 0.0 are equal because values are compared as numbers, not as bits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, WotRowsTest,
    ::testing::Values(
        RowsCase{
            "RowsThreeToSevenRepeatRowTwo",
            {1, 2, 2, 2, 2, 2, 2, 8, 9, 10},
            lines({kHeading1, r(1, 1), r(2, 2), "        Col.    3 THROUGH Col.    7 SAME AS ABOVE",
                   r(8, 8), r(9, 9), r(10, 10)})},
        RowsCase{"SingleRepeatedRowIsPrinted",
                 {1, 2, 2, 4, 5, 6, 7, 8, 9, 10},
                 lines({kHeading1, r(1, 1), r(2, 2), r(3, 2), r(4, 4), r(5, 5), r(6, 6), r(7, 7),
                        r(8, 8), r(9, 9), r(10, 10)})},
        RowsCase{"RunReachingTheLastRow",
                 {1, 2, 3, 4, 5, 6, 7, 8, 8, 8},
                 lines({kHeading1, r(1, 1), r(2, 2), r(3, 3), r(4, 4), r(5, 5), r(6, 6), r(7, 7),
                        r(8, 8), "        Col.    9 THROUGH Col.   10 SAME AS ABOVE"})},
        RowsCase{"LastRowRepeatingOnlyTheRowAboveIsPrinted",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 9},
                 lines({kHeading1, r(1, 1), r(2, 2), r(3, 3), r(4, 4), r(5, 5), r(6, 6), r(7, 7),
                        r(8, 8), r(9, 9), r(10, 9)})},
        RowsCase{"AllRowsEqual",
                 {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
                 lines({kHeading1, r(1, 5), "        Col.    2 THROUGH Col.   10 SAME AS ABOVE"})},
        RowsCase{"TwoRuns",
                 {1, 1, 1, 4, 4, 4, 4, 8, 9, 9},
                 lines({kHeading1, r(1, 1), "        Col.    2 THROUGH Col.    3 SAME AS ABOVE",
                        r(4, 4), "        Col.    5 THROUGH Col.    7 SAME AS ABOVE", r(8, 8),
                        r(9, 9), r(10, 9)})},
        RowsCase{"NegativeZeroEqualsZero",
                 {0.0f, -0.0f, 0.0f, -0.0f, 1},
                 lines({kHeading1, r(1, 0), "        Col.    2 THROUGH Col.    4 SAME AS ABOVE",
                        r(5, 1)})},
        RowsCase{"TwoEqualRows", {3, 3}, lines({kHeading1, r(1, 3), r(2, 3)})},
        RowsCase{"OneRow", {7}, lines({kHeading1, r(1, 7)})}),
    [](const auto& test) { return std::string(test.param.name); });

// --- wot: blocks of eight columns ------------------------------------------------

TEST(Wot, TenByTenMatrixCompressesTheSameRowsInBothBlocks) {
  // Indexed by row number with entry 0 unused. Rows 3 to 7 hold the same 2 as row 2, in all ten
  // columns.
  const std::array<int, 11> row_value = {0, 1, 2, 2, 2, 2, 2, 2, 8, 9, 10};
  Store store;
  std::span<const float> m =
      matrix(store, 10, 10, [&](int i, int) { return float(nth(row_value, i)); });
  TextOut mem;
  wot(m, 10, 10, mem);
  // Builds one expected row: the row number, then the same field once for each column of the
  // block, 8 in the first and 2 in the second.
  const auto row = [&](int i, int columns) {
    return std::string(nth(kI6, i)) + repeat(nth(kE, nth(row_value, i)), columns);
  };
  const std::string same = "        Col.    3 THROUGH Col.    7 SAME AS ABOVE";
  EXPECT_EQ(
      mem.text(),
      lines({"0 Col.   Col.  1      Col.  2      Col.  3      Col.  4      Col.  5      Col.  "
             "6      Col.  7      Col.  8",
             row(1, 8), row(2, 8), same, row(8, 8), row(9, 8), row(10, 8),
             "0 Col.   Col.  9      Col. 10", row(1, 2), row(2, 2), same, row(8, 2), row(9, 2),
             row(10, 2)}));
}

// Every block repeats the row numbers and starts with its own heading. A minus sign takes the
// place of one leading blank, so negative fields keep the width of 13 and stay under their
// headings.
TEST(Wot, TwentyColumnsGiveBlocksOfEightEightAndFour) {
  // Row 1 holds j, row 2 holds -j in column j.
  Store store;
  std::span<const float> m =
      matrix(store, 2, 20, [](int i, int j) { return float(i == 1 ? j : -j); });
  TextOut mem;
  wot(m, 20, 2, mem);
  EXPECT_EQ(
      mem.text(),
      lines({"0 Col.   Col.  1      Col.  2      Col.  3      Col.  4      Col.  5      Col.  6 "
             "     Col.  7      Col.  8",
             "     1  1.00000E+00  2.00000E+00  3.00000E+00  4.00000E+00  5.00000E+00  6.00000E+00"
             "  7.00000E+00  8.00000E+00",
             "     2 -1.00000E+00 -2.00000E+00 -3.00000E+00 -4.00000E+00 -5.00000E+00 -6.00000E+00"
             " -7.00000E+00 -8.00000E+00",
             "0 Col.   Col.  9      Col. 10      Col. 11      Col. 12      Col. 13      Col. 14 "
             "     Col. 15      Col. 16",
             "     1  9.00000E+00  1.00000E+01  1.10000E+01  1.20000E+01  1.30000E+01  1.40000E+01"
             "  1.50000E+01  1.60000E+01",
             "     2 -9.00000E+00 -1.00000E+01 -1.10000E+01 -1.20000E+01 -1.30000E+01 -1.40000E+01"
             " -1.50000E+01 -1.60000E+01",
             "0 Col.   Col. 17      Col. 18      Col. 19      Col. 20",
             "     1  1.70000E+01  1.80000E+01  1.90000E+01  2.00000E+01",
             "     2 -1.70000E+01 -1.80000E+01 -1.90000E+01 -2.00000E+01"}));
}

// Rows are compared within the block being printed, not over the full matrix. Rows 2 and 3 equal
// row 1 in columns 1 to 8, yet column 9 holds 1, 2, 3 and needs all three rows.
TEST(Wot, RowsEqualInOneBlockOnlyAreCompressedThereOnly) {
  // Columns 1 to 8 hold 1 in every row; column 9 holds the row number.
  Store store;
  std::span<const float> m =
      matrix(store, 3, 9, [](int i, int j) { return float(j == 9 ? i : 1); });
  TextOut mem;
  wot(m, 9, 3, mem);
  EXPECT_EQ(
      mem.text(),
      lines({"0 Col.   Col.  1      Col.  2      Col.  3      Col.  4      Col.  5      Col.  "
             "6      Col.  7      Col.  8",
             std::string(kI6[1]) + repeat(kE[1], 8),
             "        Col.    2 THROUGH Col.    3 SAME AS ABOVE", "0 Col.   Col.  9", r(1, 1),
             r(2, 2), r(3, 3)}));
}

TEST(Wot, ValuesKeepTheirExponentForm) {
  Store store;
  // The second value has more digits than the field shows: 12.34567 is rounded to five decimals of
  // the mantissa, 1.23457E+01.
  std::span<const float> m = store.reals({-0.000123f, 12.34567f, 1.0e10f});
  TextOut mem;
  wot(m, 1, 3, mem);
  EXPECT_EQ(mem.text(), lines({kHeading1, "     1 -1.23000E-04", "     2  1.23457E+01",
                               "     3  1.00000E+10"}));
}

// The blocks follow from the columns alone, so 3 columns and 0 rows still give a heading, whereas
// 0 columns and 4 rows give no block and no text.
TEST(Wot, MatrixWithoutRowsPrintsTheHeadingsAndWithoutColumnsNothing) {
  Store store;
  std::span<const float> none = store.reals({});
  TextOut mem;
  wot(none, 3, 0, mem);
  EXPECT_EQ(mem.text(), lines({"0 Col.   Col.  1      Col.  2      Col.  3"}));
  TextOut empty;
  wot(none, 0, 4, empty);
  EXPECT_EQ(empty.text(), "");
}

TEST(Wot, MatrixShorterThanItsDimensionsIsAProgramError) {
  Store store;
  // Three elements cannot fill 2 x 2 = 4, and wot must throw rather than read past the end of the
  // span.
  std::span<const float> m = store.reals({1, 2, 3});
  TextOut mem;
  EXPECT_THROW(wot(m, 2, 2, mem), std::out_of_range);
}

// --- wot8, wot8i -------------------------------------------------------------

const std::string kBlankField(13, ' ');

// The longest slot sets the number of lines, here 5. Each line is filled up to eight fields, so
// trailing blanks are part of the expected text: two values leave six blank fields, and one value
// leaves seven.
TEST(Wot8, ShorterVectorLeavesItsFieldBlankOnLaterLines) {
  Store a, b;
  const std::array<RealSlot, 2> slots = {RealSlot{a.reals({1, 2, 3, 4, 5}), 5},
                                         RealSlot{b.reals({10, 20, 30}), 3}};
  TextOut mem;
  wot8(slots, mem);
  const std::string rest6 = repeat(kBlankField, 6);
  const std::string rest7 = repeat(kBlankField, 7);
  const std::string expected =
      lines({"         1  1.00000E+00  1.00000E+01" + rest6,
             "         2  2.00000E+00  2.00000E+01" + rest6,
             "         3  3.00000E+00  3.00000E+01" + rest6, "         4  4.00000E+00" + rest7,
             "         5  5.00000E+00" + rest7});
  EXPECT_EQ(mem.text(), expected);

  // The same with all eight slots given, the empty ones of length zero.
  const std::array<RealSlot, 8> eight = {slots[0], slots[1]};
  TextOut mem8;
  wot8(eight, mem8);
  EXPECT_EQ(mem8.text(), expected);
}

// A slot's position decides its column, whether or not it has data. The values of slot 3 come
// after two blank fields and before five more. An explicit slot of length zero and a default one
// print alike.
TEST(Wot8, BlankSlotKeepsTheFollowingSlotsInTheirColumns) {
  Store a, c;
  const std::array<RealSlot, 3> slots = {RealSlot{a.reals({}), 0}, RealSlot{},
                                         RealSlot{c.reals({-0.000123f, 2.5e-12f}), 2}};
  TextOut mem;
  wot8(slots, mem);
  EXPECT_EQ(
      mem.text(),
      lines({"         1" + repeat(kBlankField, 2) + " -1.23000E-04" + repeat(kBlankField, 5),
             "         2" + repeat(kBlankField, 2) + "  2.50000E-12" + repeat(kBlankField, 5)}));
}

// The length given in the slot governs, not the size of the span: of three values only the first
// is printed, on a single line.
TEST(Wot8, LengthsShorterThanTheVectorsLimitTheLines) {
  Store a;
  const std::array<RealSlot, 1> slots = {RealSlot{a.reals({1, 2, 3}), 1}};
  TextOut mem;
  wot8(slots, mem);
  EXPECT_EQ(mem.text(), lines({"         1  1.00000E+00" + repeat(kBlankField, 7)}));
}

// The three calls share one TextOut, so the final comparison fails if one of them writes even an
// empty line. The last call passes no slots at all.
TEST(Wot8, AllSlotsEmptyPrintsNothing) {
  const std::array<RealSlot, 8> reals{};
  const std::array<IntSlot, 8> ints{};
  TextOut mem;
  wot8(reals, mem);
  wot8i(ints, mem);
  wot8(std::span<const RealSlot>(), mem);
  EXPECT_EQ(mem.text(), "");
}

TEST(Wot8, MoreThanEightSlotsOrALengthBeyondTheVectorIsAProgramError) {
  Store a;
  // All nine slots are empty, which shows that the count itself is rejected, even with nothing to
  // print.
  const std::array<RealSlot, 9> nine{};
  TextOut mem;
  EXPECT_THROW(wot8(nine, mem), std::invalid_argument);
  const std::array<RealSlot, 1> too_long = {RealSlot{a.reals({1, 2}), 3}};
  EXPECT_THROW(wot8(too_long, mem), std::out_of_range);
}

TEST(Wot8i, IntegersAreRightAlignedInTheFirstEightColumnsOfEachField) {
  Store a, b;
  const std::array<IntSlot, 2> slots = {IntSlot{a.ints({7, -123, 12345678, 123456789}), 4},
                                        IntSlot{b.ints({1, 2}), 2}};
  TextOut mem;
  wot8i(slots, mem);
  const std::string gap(5, ' ');
  EXPECT_EQ(mem.text(),
            lines({"         1       7" + gap + "       1" + gap + repeat(kBlankField, 6),
                   "         2    -123" + gap + "       2" + gap + repeat(kBlankField, 6),
                   "         312345678" + gap + repeat(kBlankField, 7),
                   "         4********" + gap + repeat(kBlankField, 7)}));
}

}  // namespace
}  // namespace cov::regrid
