/*
 * Compares what cxfp and TapeWriter produce with fields and whole 80-column lines written out by
 * hand. A test sets MAT, MF and MT with at(), may set the next sequence number with number_from(),
 * writes records and reads the text back from the TextOut. The writer carries its section and
 * sequence number from one call to the next, so the order of calls decides columns 67-80 of every
 * expected line. Unless a test sets it, numbering begins at 0.
 */
#include "endf/records.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "endf/tests/endf_lines.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {
namespace {

using testing::blank_line;
using testing::line;
using testing::lines_of;

// A tape at file 33, section 1 of material 2631, numbering from 0.
class EndfRecords : public ::testing::Test {
 protected:
  // Runs before each TEST_F, so a test that does not call at() itself expects the tail of
  // 2631/33/1.
  void SetUp() override { tape.at({2631, 33, 1}); }
  std::vector<std::string> written() const { return lines_of(out.text()); }

  // Declared before tape, which is given its address: members are built in this order and
  // destroyed in reverse, so the unit outlives its writer.
  TextOut out{"cova.new", 10};
  TapeWriter tape{&out};
};

// ---- cxfp -----------------------------------------------------------------

struct SplitCase {
  // The input, then its expected parts: mantissa f with the sign of the number, s the sign of the
  // exponent, e its size without sign. For 0.05 these are 5.0, '-' and 2.
  float x;
  float f;
  char s;
  int e;
};
// GoogleTest prints a parameter with this operator; without it a failing case would show up as raw
// bytes.
std::ostream& operator<<(std::ostream& o, const SplitCase& c) { return o << c.x; }

class CxfpSplit : public ::testing::TestWithParam<SplitCase> {};

// The mantissa is compared within a few units in the last place, since it comes from a division or
// multiplication by powers of ten; sign and exponent must match exactly.
TEST_P(CxfpSplit, SplitsIntoMantissaSignAndExponent) {
  const SplitCase& c = GetParam();
  const SplitReal r = cxfp(c.x);
  EXPECT_FLOAT_EQ(r.f, c.f) << c.x;
  EXPECT_EQ(r.s, c.s) << c.x;
  EXPECT_EQ(r.e, c.e) << c.x;
}

// A mantissa at the threshold is divided by ten and the exponent raised by one, so the value stays
// the same: 9.99999905 becomes 0.999999905 with exponent +1, and 0.99999994, first 9.9999994 with
// exponent -1, ends at exponent 0.
INSTANTIATE_TEST_SUITE_P(
    Values, CxfpSplit,
    ::testing::Values(SplitCase{0.05f, 5.0f, '-', 2}, SplitCase{123.4f, 1.234f, '+', 2},
                      SplitCase{-2.5e-11f, -2.5f, '-', 11}, SplitCase{0.0f, 0.0f, '+', 0},
                      SplitCase{1.0e5f, 1.0f, '+', 5}, SplitCase{0.5f, 5.0f, '-', 1},
                      SplitCase{-26.0f, -2.6f, '+', 1},
                      // 0.01 first gives f = 9.9999998: at the threshold, so
                      // the exponent moves.
                      SplitCase{0.01f, 1.0f, '-', 2},
                      // f = 9.99999905 is at the threshold 9.999999 (not 10).
                      SplitCase{9.99999905f, 0.999999905f, '+', 1},
                      // Just below 1: the exponent becomes 0 and the sign '+'.
                      SplitCase{0.99999994f, 0.99999994f, '+', 0}));

TEST(Cxfp, ComparesTheMantissaBeforeRoundingToSingle) {
  // 0.99999988 gives f = 9.9999988 (below the threshold), which rounds to the
  // single 9.99999905 (above it): the split keeps e = 1.
  const SplitReal r = cxfp(0.99999988f);
  // Comparing the rounded single instead would move the exponent here and give '+' and 0.
  EXPECT_EQ(r.s, '-');
  EXPECT_EQ(r.e, 1);
  EXPECT_FLOAT_EQ(r.f, 9.99999905f);
}

// ---- data lines -------------------------------------------------------------

struct FieldCase {
  // The value and the eleven columns it must fill; line() blanks the rest up to column 66.
  float x;
  const char* field;
};
std::ostream& operator<<(std::ostream& o, const FieldCase& c) { return o << c.x; }

class DataLineField : public ::testing::TestWithParam<FieldCase> {};

// Builds its own unit and writer because the parameter fixture does not derive from EndfRecords.
// The tail reads MAT 2631, MF 33, MT 1 and sequence number 12.
TEST_P(DataLineField, WritesElevenColumnsWithoutLetterE) {
  TextOut out("cova.new", 10);
  TapeWriter tape(&out);
  tape.at({2631, 33, 1});
  tape.number_from(12);
  const float value = GetParam().x;
  tape.write_line({&value, 1});
  EXPECT_EQ(out.text(), line(GetParam().field, "263133  1   12") + "\n");
}

// The width stays at eleven because a two-digit exponent costs one decimal: 2.0e7 has six decimals
// in " 2.000000+7", 3.5e12 only five in " 3.50000+12".
INSTANTIATE_TEST_SUITE_P(
    Values, DataLineField,
    ::testing::Values(FieldCase{0.05f, " 5.000000-2"}, FieldCase{123.4f, " 1.234000+2"},
                      FieldCase{-2.5e-11f, "-2.50000-11"}, FieldCase{0.0f, " 0.000000+0"},
                      FieldCase{-0.09f, "-9.000000-2"}, FieldCase{2.0e7f, " 2.000000+7"},
                      FieldCase{1.0e-5f, " 1.000000-5"}, FieldCase{3.5e12f, " 3.50000+12"},
                      // The mantissa 9.999996 would read 10.00000 under F8.5: it
                      // is carried into the exponent.
                      FieldCase{9.999996e-11f, " 1.00000-10"},
                      FieldCase{-9.999996e-11f, "-1.00000-10"}));

// The two 99s lie beyond the span of four and must not reach the line; columns 45-66 stay blank.
// One line moves the sequence number from 7 to 8.
TEST_F(EndfRecords, DataLineHoldsItsValuesThenBlanks) {
  tape.number_from(7);
  const std::vector<float> values = {0.05f, 123.4f, -2.5e-11f, 0.0f, 99.0f, 99.0f};
  tape.write_line(std::span(values).first(4));
  EXPECT_EQ(written(), std::vector<std::string>{
                           line(" 5.000000-2 1.234000+2-2.50000-11 0.000000+0", "263133  1    7")});
  EXPECT_EQ(tape.sequence(), 8);
}

// The exact text for infinity is left open: it must not read as the finite number ten, and it must
// keep its eleven columns so that the next field and the tail stay in place. The literal 1.0e-45f
// rounds to the nearest subnormal, about 1.4013e-45, hence the second field.
TEST_F(EndfRecords, NonFiniteValueKeepsItsFieldAndIsNotCarried) {
  const std::vector<float> values = {
      std::numeric_limits<float>::infinity(),
      1.0e-45f,  // the smallest subnormal: a two-digit exponent
  };
  tape.write_line(values);
  ASSERT_EQ(written().size(), 1u);
  const std::string l = written()[0];
  EXPECT_EQ(l.size(), 80u);
  EXPECT_NE(l.substr(0, 11), " 1.000000+1");
  EXPECT_EQ(l.substr(11, 11), " 1.40130-45");
  EXPECT_EQ(l.substr(66), "263133  1    0");
}

// Six fields of eleven columns fill the 66, so a line takes one to six values. The count is
// checked before anything is written: the unit is still empty after both throws.
TEST_F(EndfRecords, LineOfNoValuesOrMoreThanSixEndsTheRun) {
  const std::vector<float> values(7, 1.0f);
  for (std::size_t n : {0, 7}) {
    EXPECT_THROW(tape.write_line(std::span(values).first(n)), Stop) << n;
  }
  EXPECT_EQ(out.text(), "");
}

// ---- CONT lines -------------------------------------------------------------

struct ContFieldCase {
  float C1;
  const char* field;
};
std::ostream& operator<<(std::ostream& o, const ContFieldCase& c) { return o << c.C1; }

class ContLineField : public ::testing::TestWithParam<ContFieldCase> {};

// A CONT real keeps two columns for the exponent, blank filled, and so has five decimals
// throughout: 0.05 is " 5.00000- 2" here but " 5.000000-2" on a data line.
TEST_P(ContLineField, AlwaysWritesTwoColumnExponent) {
  TextOut out("cova.new", 10);
  TapeWriter tape(&out);
  tape.at({2631, 1, 451});
  tape.write(Cont{GetParam().C1, 0, 0, 0, 0, 0});
  EXPECT_EQ(out.text(), line(std::string(GetParam().field) +
                                 " 0.00000+ 0          0          0          0          0",
                             "2631 1451    0") +
                            "\n");
}

// The carry can also change the exponent's sign: 0.9999996 is 9.999996 with exponent -1, which
// rounds to 10.00000 and is written as 1.00000 with exponent +0.
INSTANTIATE_TEST_SUITE_P(
    Values, ContLineField,
    ::testing::Values(ContFieldCase{26.0f, " 2.60000+ 1"}, ContFieldCase{0.0f, " 0.00000+ 0"},
                      ContFieldCase{26056.0f, " 2.60560+ 4"}, ContFieldCase{0.05f, " 5.00000- 2"},
                      ContFieldCase{-2.5e-11f, "-2.50000-11"},
                      ContFieldCase{1.0e-11f, " 1.00000-11"},
                      // Mantissas that would read 10.00000 carry into the exponent.
                      ContFieldCase{9.999996f, " 1.00000+ 1"},
                      ContFieldCase{-9.999996f, "-1.00000+ 1"},
                      ContFieldCase{0.9999996f, " 1.00000+ 0"}));

// The two reals come first, then the four integers in the order given, each right-aligned in
// eleven columns.
TEST_F(EndfRecords, ContWritesItsRealsAndIntegersOnOneLine) {
  tape.at({2631, 1, 451});
  tape.number_from(1);
  tape.write(Cont{26056.0f, 55.5f, -11, 3, 0, 306});
  EXPECT_EQ(written(), std::vector<std::string>{line(
                           " 2.60560+ 4 5.55000+ 1        -11          3          0        306",
                           "2631 1451    1")});
  EXPECT_EQ(tape.sequence(), 2);
}

struct ClosingCase {
  int MAT, MF, MT;
  const char* tail;
};
std::ostream& operator<<(std::ostream& o, const ClosingCase& c) { return o << c.tail; }

class ContioClosing : public ::testing::TestWithParam<ClosingCase> {};

// The Cont is filled with nonzero values on purpose: under a closing head none of them may appear,
// yet the line still takes one sequence number.
TEST_P(ContioClosing, WritesTheClosingLineTheHeadStandsFor) {
  TextOut out("cova.new", 10);
  TapeWriter tape(&out);
  tape.at({GetParam().MAT, GetParam().MF, GetParam().MT});
  tape.number_from(40);
  tape.write(Cont{26.0f, 1.0f, 1, 2, 3, 4});
  EXPECT_EQ(out.text(), blank_line(GetParam().tail) + "\n");
  EXPECT_EQ(tape.sequence(), 41);
}

// MAT is looked at first, then MF, then MT, and what stands below the deciding field is written as
// 0: MAT 0 with 33/1 gives a MEND line, MF 0 with MT 451 a FEND line.
INSTANTIATE_TEST_SUITE_P(Heads, ContioClosing,
                         ::testing::Values(ClosingCase{2631, 33, 0, "263133  0   40"},   // SEND
                                           ClosingCase{2631, 0, 0, "2631 0  0   40"},    // FEND
                                           ClosingCase{2631, 0, 451, "2631 0  0   40"},  // FEND
                                           ClosingCase{0, 33, 1, "   0 0  0   40"},      // MEND
                                           ClosingCase{-1, 33, 1, "  -1 0  0   40"}));   // TEND

// Each closing call also changes the writer's section, so at() is needed before the next section's
// lines. Neither at() nor the closing calls restart the numbering, which runs 0 to 3.
TEST_F(EndfRecords, ClosingRoutinesSetTheirFieldsAndWriteBlankLines) {
  tape.send();
  EXPECT_EQ(tape.section(), (Section{2631, 33, 0}));
  tape.at({2631, 33, 1});
  tape.fend();
  EXPECT_EQ(tape.section(), (Section{2631, 0, 0}));
  tape.mend();
  EXPECT_EQ(tape.section(), (Section{0, 0, 0}));
  tape.tend();
  EXPECT_EQ(tape.section(), (Section{-1, 0, 0}));
  EXPECT_EQ(written(),
            (std::vector<std::string>{blank_line("263133  0    0"), blank_line("2631 0  0    1"),
                                      blank_line("   0 0  0    2"), blank_line("  -1 0  0    3")}));
  EXPECT_EQ(tape.sequence(), 4);
}

// ---- tape identification and sequence numbers ------------------------------------

TEST_F(EndfRecords, HeadAfterTapeIdentificationCarriesSequenceOne) {
  std::string text = "COVARIANCE TAPE OF COVREGRID, GROUP-WISE, MODE 3 --------- 66 CHAR";
  ASSERT_EQ(text.size(), 66u);
  // MF and MT are 0 here, but a Text record still writes its characters, where a Cont would become
  // a blank closing line.
  tape.at({1, 0, 0});
  tape.write(Text{text});
  tape.at({2631, 1, 451});
  tape.write(Cont{26056.0f, 55.5f, 0, 0, -11, 0});
  EXPECT_EQ(written(),
            (std::vector<std::string>{
                line("COVARIANCE TAPE OF COVREGRID, GROUP-WISE, MODE 3 --------- 66 CHAR",
                     "   1 0  0    0"),
                line(" 2.60560+ 4 5.55000+ 1          0          0        -11          0",
                     "2631 1451    1")}));
}

// Longer text is cut and shorter text blank filled: of the 70 characters the last four are
// dropped, which leaves ABCD and 62 X.
TEST_F(EndfRecords, TapeIdentificationTakesSixtySixCharacters) {
  std::string text(70, 'X');
  text.replace(0, 4, "ABCD");
  tape.write(Text{text});
  tape.write(Text{"SHORT"});
  EXPECT_EQ(written(), (std::vector<std::string>{
                           line(std::string("ABCD") + std::string(62, 'X'), "263133  1    0"),
                           line("SHORT", "263133  1    1")}));
}

// Three lines from 99997 carry 99997, 99998 and 0, so the next number is 1.
TEST_F(EndfRecords, SequenceNumberGoesOnAtZeroAfter99998) {
  tape.number_from(99997);
  tape.send();
  tape.send();
  tape.send();
  EXPECT_EQ(written(),
            (std::vector<std::string>{blank_line("263133  099997"), blank_line("263133  099998"),
                                      blank_line("263133  0    0")}));
  EXPECT_EQ(tape.sequence(), 1);
}

// The six numbers are the LIST head, its two data lines for seven values, the SEND line, the
// single data line and the text. rewind() takes no number and does not throw, although lines have
// been counted.
TEST_F(EndfRecords, NullUnitWritesNothingButNumbersOn) {
  TapeWriter unit0(nullptr);
  unit0.at({2631, 33, 1});
  unit0.write(List{1, 2, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7}});
  unit0.send();
  const float value = 1;
  unit0.write_line({&value, 1});
  unit0.write(Text{std::string(66, ' ')});
  unit0.rewind();
  EXPECT_EQ(unit0.sequence(), 6);
  EXPECT_EQ(unit0.section(), (Section{2631, 33, 0}));
}

// The at() in SetUp writes nothing, so the first rewind() still comes before any line.
TEST_F(EndfRecords, RepozIsNothingBeforeTheFirstLineAndEndsTheRunAfter) {
  tape.rewind();
  EXPECT_EQ(out.text(), "");
  tape.send();
  EXPECT_THROW(tape.rewind(), Stop);
}

// ---- LIST records -----------------------------------------------------------

List list_record(int NPL) {
  // B holds 1, 2, ... NPL, so a value that is lost or misplaced shows in the expected line. NPL
  // itself is not a member set here: the head's count follows from the size of B.
  List list{0, 0, 3, 1, 9, {}};
  for (int i = 1; i <= NPL; ++i) list.B.push_back(static_cast<float>(i));
  return list;
}

// The first 44 columns of the head for list_record's 0, 0, 3, 1; change both together. The tests
// append NPL and the final 9, eleven columns each.
const char* const kListHead = " 0.00000+ 0 0.00000+ 0          3          1";

// No data line may follow, and write_line() would refuse one of no values.
TEST_F(EndfRecords, ListOfNoValuesWritesOnlyItsHead) {
  tape.write(list_record(0));
  EXPECT_EQ(written(), std::vector<std::string>{line(
                           std::string(kListHead) + "          0          9", "263133  1    0")});
}

TEST_F(EndfRecords, ListOfSevenValuesEndsWithALineOfOne) {
  tape.write(list_record(7));
  EXPECT_EQ(written(),
            (std::vector<std::string>{
                line(std::string(kListHead) + "          7          9", "263133  1    0"),
                line(" 1.000000+0 2.000000+0 3.000000+0 4.000000+0 5.000000+0 6.000000+0",
                     "263133  1    1"),
                line(" 7.000000+0", "263133  1    2")}));
  EXPECT_EQ(written()[2].substr(11, 55), std::string(55, ' '));
  EXPECT_EQ(tape.sequence(), 3);
}

TEST_F(EndfRecords, ListOf400ValuesRunsOnOverThePagesOf306) {
  tape.write(list_record(400));
  std::vector<std::string> all = written();
  ASSERT_EQ(all.size(), 1u + 51u + 16u);
  EXPECT_EQ(all[51], line(" 3.010000+2 3.020000+2 3.030000+2 3.040000+2 3.050000+2 3.060000+2",
                          "263133  1   51"));
  EXPECT_EQ(all[52], line(" 3.070000+2 3.080000+2 3.090000+2 3.100000+2 3.110000+2 3.120000+2",
                          "263133  1   52"));
  EXPECT_EQ(all[67], line(" 3.970000+2 3.980000+2 3.990000+2 4.000000+2", "263133  1   67"));
  for (const std::string& l : all) EXPECT_EQ(l.size(), 80u) << l;
}

}  // namespace
}  // namespace cov::endf
