/*
 * Checks, character by character, the records that write builds from a layout and a list of items,
 * and which layout texts the parser refuses. The first tests compare with expected text spelled
 * out in full, newlines included. The later ones compute it instead: format_expo with its last
 * argument false is the reference for the digits of reals, and a layout wrapped in a group is the
 * reference for one written as a single record. The pseudo-random values come from fixed seeds, so
 * a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.hpp"
#include "records/numbers.hpp"
#include "records/text_io.hpp"

namespace cov {
namespace {

// The result keeps the newline that ends each record, so expected strings must carry it even for a
// single line. An empty item list is valid and still gives the text up to the first code that
// needs a value.
std::string written(LayoutLiteral layout_text, std::initializer_list<Out> items) {
  TextOut out;
  write(out, layout_text, items);
  return out.text();
}

struct WriteCase {
  const char* layout;
  std::vector<double> reals;  // written as 4-byte reals unless the case says otherwise
  const char* expected;
};

// The layout and the values, as a test name shows them.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.layout;
  for (double r : c.reals) {
    // The shortest form of a double takes at most 24 characters, so the result code needs no
    // check. to_chars writes no terminating zero, hence the view that stops at the returned
    // pointer.
    char shortest[32];
    *os << ' ' << std::string_view(shortest, std::to_chars(shortest, shortest + 32, r).ptr);
  }
}

class SingleRealField : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SingleRealField, WritesTheFieldExactly) {
  const WriteCase& c = GetParam();
  TextOut out;
  std::vector<Out> items;
  // Narrowing comes before formatting, so the digits are those of the nearest 4-byte real and not
  // of the double in the table. A new case must hold for the narrowed value.
  for (double r : c.reals) items.emplace_back(static_cast<float>(r));
  write(out, layout(RuntimeLayout{c.layout}), items);
  EXPECT_EQ(out.text(), std::string(c.expected) + "\n") << c.layout;
}

// The rows of asterisks are fields too narrow for their value: -1.0 under 1PE9.3 needs the ten
// characters of -1.000E+00, and 100000.0 under F8.3 needs ten as well. A negative value that
// rounds to zero keeps its sign, as -0.0001 does under F8.3, and a code with no decimals still
// writes the point.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SingleRealField,
    ::testing::Values(
        WriteCase{"(1PE10.3)", {-123400}, "-1.234E+05"},
        WriteCase{"(1PE10.3)", {0.01234}, " 1.234E-02"},
        WriteCase{"(1PE13.5)", {12.34567}, "  1.23457E+01"},
        WriteCase{"(1PE10.2)", {1.0}, "  1.00E+00"}, WriteCase{"(1PE10.3)", {0.0}, " 0.000E+00"},
        WriteCase{"(1PE10.3)", {-0.000123}, "-1.230E-04"},
        WriteCase{"(1PE10.3)", {1.0e10}, " 1.000E+10"},
        WriteCase{"(1PE10.3)", {9.9996}, " 1.000E+01"},  // rounding carries into the exponent
        WriteCase{"(1PE9.3)", {-1.0}, "*********"},
        WriteCase{"(E10.4)", {1.2345}, "0.1235E+01"},  // no scale factor: 0.dddd
        WriteCase{"(E9.4)", {1.2345}, ".1235E+01"},    // the optional zero dropped
        WriteCase{"(F8.3)", {0.5}, "   0.500"}, WriteCase{"(F4.3)", {0.5}, ".500"},
        WriteCase{"(F8.3)", {-0.0001}, "  -0.000"}, WriteCase{"(F8.3)", {50.0}, "  50.000"},
        WriteCase{"(F8.3)", {100000.0}, "********"}, WriteCase{"(F9.6)", {5.0}, " 5.000000"},
        WriteCase{"(F7.4)", {-1.23456}, "-1.2346"},
        // Halfway cases: 0.125 and 0.375 are exact binary values; ties go to even.
        WriteCase{"(F5.2)", {0.125}, " 0.12"}, WriteCase{"(F5.2)", {0.375}, " 0.38"},
        WriteCase{"(1PE9.1)", {2.5}, "  2.5E+00"}, WriteCase{"(1PE8.0)", {2.5}, "  2.E+00"}));

// The width decides the spelling. Infinity fills F8.3 exactly, but -Infinity needs nine columns
// and shrinks to -Inf there, while E12.5 has room for it. NaN needs three columns, so a width of
// two gives asterisks.
TEST(LayoutWrite, ValuesWithoutDigitsAsTheFortranRuntimeWritesThem) {
  float inf = std::numeric_limits<float>::infinity();
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(written("(F8.3)", {inf}), "Infinity\n");
  EXPECT_EQ(written("(F8.3)", {-inf}), "    -Inf\n");
  EXPECT_EQ(written("(F8.3)", {nan}), "     NaN\n");
  EXPECT_EQ(written("(1PE12.5)", {-inf}), "   -Infinity\n");
  EXPECT_EQ(written("(F2.1)", {nan}), "**\n");
}

TEST(LayoutWrite, ThreeDigitExponentReplacesTheLetter) {
  // The literal is a double because no 4-byte real reaches this far down. The exponent -120 takes
  // the place of E and its two digits, so the field keeps its width.
  EXPECT_EQ(written("(1PE13.5)", {1.0e-120}), "  1.00000-120\n");
  EXPECT_EQ(written("(1PE13.5)", {1.0e-40f}), "  9.99995E-41\n");  // a 4-byte subnormal
}

// The sign counts towards the width: -1234 just fits five columns, and -100 does not fit three.
TEST(LayoutWrite, IntegersRightJustifiedOrAsterisks) {
  EXPECT_EQ(written("(I5)", {123456}), "*****\n");
  EXPECT_EQ(written("(I5)", {-1234}), "-1234\n");
  EXPECT_EQ(written("(I5)", {0}), "    0\n");
  EXPECT_EQ(written("(I3)", {-100}), "***\n");
}

// A short item is padded on the left and a long one keeps its leftmost characters, so abcd under
// A2 gives ab. An A without a width takes the length of its item.
TEST(LayoutWrite, CharactersTruncatedOrRightJustified) {
  EXPECT_EQ(written("(A4,'|',A2,'|',A)", {"ab", "abcd", "xyz"}), "  ab|ab|xyz\n");
}

// Once the items are used up, the scan goes on through literals and stops at the first code that
// wants a value. Here that is F9.3, so the S and the slashes behind it are not reached and no
// further records appear; the 11X before it leaves no blanks.
TEST(LayoutWrite, LiteralAfterTheLastValueIsWrittenButNothingAfterTheNextCode) {
  EXPECT_EQ(written("(' N=',I3,I3,I3,' )',11X,F9.3,'S')", {1, 2, 3}), " N=  1  2  3 )\n");
  EXPECT_EQ(written("(' RELATIVE COVARIANCE ( MAT-',I6,'  , MT',I4,'/MT',I4,' )',11X,F9.3,'S'"
                    "/1X,50('-')//)",
                    {9228, 1, 18}),
            " RELATIVE COVARIANCE ( MAT-  9228  , MT   1/MT  18 )\n");
}

TEST(LayoutWrite, WarningLineStartsWithItsLiteral) {
  EXPECT_EQ(written("('0*** WARNING: GROUP',I4,' NOT WITHIN INPUT ENERGY RANGE. CORRELATIONS OF "
                    "NEAREST GROUP ASSUMED')",
                    {7}),
            "0*** WARNING: GROUP   7 NOT WITHIN INPUT ENERGY RANGE. CORRELATIONS OF NEAREST GROUP "
            "ASSUMED\n");
}

// Without an inner group the whole layout starts again, so each new record gets its 1X: 25 values
// at ten per record give lines of ten, ten and five.
TEST(LayoutWrite, ReversionStartsNewRecordsAtTheLastGroup) {
  std::vector<float> v(25);
  for (int k = 0; k < 25; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
  std::string line10;
  TextOut out;
  write(out, "(1X,1P10E10.3)", {std::span<const float>(v)});
  EXPECT_EQ(out.text(),
            "  1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00 6.000E+00 7.000E+00 8.000E+00 "
            "9.000E+00 1.000E+01\n"
            "  1.100E+01 1.200E+01 1.300E+01 1.400E+01 1.500E+01 1.600E+01 1.700E+01 1.800E+01 "
            "1.900E+01 2.000E+01\n"
            "  2.100E+01 2.200E+01 2.300E+01 2.400E+01 2.500E+01\n");
  // With a group, the scan resumes at the group and the scale factor stays.
  TextOut grouped;
  // The first record takes 1.0 from the outer E10.3 and 2.0 from the group. For 3.0 and 4.0 only
  // the group is used again, each time in a new record, so the # does not return.
  write(grouped, "('#',1P,E10.3,(E10.3,'|'))", {1.0f, 2.0f, 3.0f, 4.0f});
  EXPECT_EQ(grouped.text(), "# 1.000E+00 2.000E+00|\n 3.000E+00|\n 4.000E+00|\n");
  // Two integers per pass of (I3,2X): the skip does not lengthen the record.
  EXPECT_EQ(written("(I3,2X)", {1, 2}), "  1\n  2\n");
}

TEST(LayoutWrite, SlashesEndRecordsAndTrailingSlashesGiveEmptyRecords) {
  std::string title(80, ' ');
  title.replace(0, 5, "TITLE");
  TextOut out;
  // The 80 characters cut into pieces of four are twenty items, just what 20A4 takes. Of the two
  // slashes at the end, the first closes the line of equals signs and the second closes an empty
  // record; the end of the layout closes one more empty record.
  write(out, "('1',20A4/1X,80('=')//)", {Out::pieces(title, 4)});
  EXPECT_EQ(out.text(), "1" + title + "\n " + std::string(80, '=') + "\n\n\n");
  EXPECT_EQ(written("(/,' ***FATAL')", {}), "\n ***FATAL\n");
}

// After two pairs the third pass of the group still writes its blank and K( before I3 finds no
// item, so the record ends in an open parenthesis.
TEST(LayoutWrite, DanglingLiteralBeforeTheNextValueCode) {
  EXPECT_EQ(written("(5(1X,'K(',I3,')=',F8.3))", {1, 50.0f, 2, 16.667f}),
            " K(  1)=  50.000 K(  2)=  16.667 K(\n");
}

// A skip only moves the position. Its blanks appear when something is written after it, as the
// five before the bar do.
TEST(LayoutWrite, SkipNotFollowedByAnythingDoesNotLengthenTheRecord) {
  EXPECT_EQ(written("(I3,5X)", {1}), "  1\n");
  EXPECT_EQ(written("(I3,5X,'|')", {1}), "  1     |\n");
  EXPECT_EQ(written("('a  ')", {}), "a  \n");  // blanks of a literal belong to the record
}

TEST(LayoutWrite, RealAndIntegerArraysAreItemSequences) {
  const std::vector<float> reals{1.5f, -2.0f, 0.25f};
  EXPECT_EQ(written("(3F6.2)", {std::span<const float>(reals)}), "  1.50 -2.00  0.25\n");
  std::vector<int> ints{10, 20};
  EXPECT_EQ(written("(10I4)", {std::span<const int>(ints)}), "  10  20\n");
}

// The refused texts lack the opening or closing parenthesis, use an unknown code, miss a comma,
// give F no decimals, leave a literal open or put a repeat count before a literal. Blanks around
// codes and slashes set off by commas must stay accepted.
TEST(LayoutParse, RejectsMalformedLayouts) {
  for (const char* bad : {"I5", "(I5", "(Q5)", "(I5 I5)", "(F8)", "('abc)", "(3'x')"}) {
    EXPECT_THROW(Layout{RuntimeLayout{bad}}, std::invalid_argument) << bad;
  }
  EXPECT_NO_THROW(Layout{"(   F9.6,A1,I1, 55X,I4,I2,I3,I5)"});
  EXPECT_NO_THROW(Layout{"(/,/,/,' INDEX OF STORED ARRAYS ',/,'     NR','    ID')"});
}

TEST(LayoutParse, TheErrorNamesTheLayoutWhatAndWhere) {
  auto message = [](std::string_view text) {
    try {
      Layout{RuntimeLayout{text}};
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    // Reached only when the layout parses, so a missing error shows up as a plain text mismatch.
    return std::string("no error");
  };
  // Positions count from 1. For an unknown code it is the one just after the letter: Q is the
  // fifth character and 6 is reported. For a missing comma it is the character found instead, and
  // for a missing parenthesis one past the end.
  EXPECT_EQ(message("(I3,Q5)"), "layout (I3,Q5): unknown edit code 'Q' at position 6");
  EXPECT_EQ(message("(I3 I5)"), "layout (I3 I5): expected ',' between items at position 5");
  EXPECT_EQ(message("(I3"), "layout (I3: missing ')' at position 4");
}

// Comparing addresses shows that both calls give the same object. The second text is a separate
// string, so the match must rest on its characters and not on its pointer.
TEST(LayoutParse, LayoutsAreParsedOnce) {
  const Layout& a = layout("(I6,1P8E13.5)");
  const Layout& b = layout(RuntimeLayout{std::string("(I6,1P8E13.5)")});
  EXPECT_EQ(&a, &b);
}

}  // namespace
}  // namespace cov

namespace cov {
namespace {

// The fast path for 4-byte reals must give exactly the digits of the exact
// conversion, ties and carries included.
TEST(ExponentField, SingleValuesRoundExactlyLikeTheExactConversion) {
  std::uint32_t bits = 0x12345678;
  // A xorshift generator: from a nonzero seed it never reaches zero. Using its output as the bits
  // of a float spreads the values over all exponents and both signs.
  auto next = [&] {
    bits ^= bits << 13;
    bits ^= bits >> 17;
    bits ^= bits << 5;
    return bits;
  };
  std::vector<float> values = {0.125f,        0.375f,          2.5f,      1.5f,
                               9.5f,          9.9999995e-3f,   999999.5f, 1.0e-45f,
                               3.4028235e38f, 1.17549435e-38f, 12.34567f, 0.000123f};
  for (int k = 0; k < 300000; ++k) {
    float f = std::bit_cast<float>(next());
    if (std::isfinite(f)) values.push_back(f);
  }
  // Eighths are exact in binary, so ties are real ones: 0.125 is 1.25E-01, halfway between two
  // results at one decimal.
  for (int k = 0; k < 20000; ++k) values.push_back(static_cast<float>(k) / 8.0f);  // many ties
  int mismatches = 0;
  for (float f : values) {
    for (int d = 0; d <= 5; ++d) {
      std::string fast, exact;
      // The two calls differ only in the last argument, which allows the fast path or forces the
      // exact conversion. Thirteen columns hold the longest field here, a sign and five decimals,
      // so asterisks cannot hide a difference.
      format_expo(fast, f, 13, d, 1, true);
      format_expo(exact, f, 13, d, 1, false);
      // Each difference is counted, but only the first nine are printed.
      if (fast != exact && ++mismatches < 10)
        ADD_FAILURE() << f << " d=" << d << ": " << fast << " vs " << exact;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace cov

namespace cov {
namespace {

// A run of fields over an array of 4-byte reals (or of pool words holding
// them) is written field by field as the exact conversion writes each value.
TEST(ExponentField, RunsOfFieldsMatchTheExactConversionOfEachValue) {
  std::uint32_t bits = 0x9E3779B9;
  auto next = [&] {
    bits ^= bits << 13;
    bits ^= bits >> 17;
    bits ^= bits << 5;
    return bits;
  };
  // With five decimals 1234565 and 1234575 are ties that go to the even digit, giving 1.23456E+06
  // and 1.23458E+06, and 999999.5 carries into the exponent as 1.00000E+06.
  std::vector<float> values = {
      0.0f,        -0.0f,         1234565.0f, 1234575.0f,      999999.5f,
      9.999996e5f, -9.999996e-5f, 1.0e-45f,   1.17549435e-38f, 3.4028235e38f};
  for (int k = 0; k < 40000; ++k) {
    float f = std::bit_cast<float>(next());
    if (std::isfinite(f)) values.push_back(f);
  }
  for (int k = 0; k < 4000; ++k) values.push_back(static_cast<float>(k) / 8.0f - 200.0f);
  struct Case {
    const char* layout;
    // These repeat the numbers in the layout text and must change with it, since the expected
    // records are built from them. E7.1 is too narrow for a negative value, so that case covers
    // asterisks within a run.
    int per_line, w, d;
  };
  for (const Case& c :
       {Case{"(1P8E13.5)", 8, 13, 5}, Case{"(1P6E12.5)", 6, 12, 5}, Case{"(1P8E10.3)", 8, 10, 3},
        Case{"(1P8E9.2)", 8, 9, 2}, Case{"(1X,1P10E10.3)", 10, 10, 3}, Case{"(1P5E14.7)", 5, 14, 7},
        Case{"(1P8E7.1)", 8, 7, 1}}) {
    std::string expected;
    for (std::size_t k = 0; k < values.size(); ++k) {
      // The layout starts again after per_line values, so the newline and the blank of a leading
      // 1X come before the first field of each record.
      if (k % c.per_line == 0) {
        if (k > 0) expected += '\n';
        if (c.layout[1] == '1' && c.layout[2] == 'X') expected += ' ';
      }
      format_expo(expected, static_cast<double>(values[k]), c.w, c.d, 1, false);
    }
    expected += '\n';
    TextOut from_reals;
    // The whole array goes in as one item, which lets write treat many fields as a run.
    write(from_reals, layout(RuntimeLayout{c.layout}), {std::span<const float>(values)});
    EXPECT_EQ(from_reals.text(), expected) << c.layout;
  }
}

}  // namespace
}  // namespace cov

namespace cov {
namespace {

// A layout without groups and slashes is written as one compiled record; the
// same codes inside a group of one pass go through the general writer. Both
// must give the same records, and the same faults, for any items: fewer than
// the record takes, as many, more (the layout used again), and items of
// another kind than their code.
std::string written_or_fault(const Layout& l, std::span<const Out> items) {
  // On a fault only the message is returned, so text already written before it is not compared.
  TextOut out;
  try {
    write(out, l, items);
  } catch (const std::logic_error& e) {
    const std::string what = e.what();  // "layout (...): what", the layout's own text first
    // The layout's own text is cut off because it differs between the two layouts compared. The
    // search for the closing parenthesis, colon and blank needs a layout that does not contain
    // that sequence itself.
    return "fault: " + what.substr(what.find("): ") + 3);
  }
  return out.text();
}

TEST(LayoutWrite, OneRecordLayoutsWriteAsTheGeneralWriter) {
  const std::string text = "a title of eleven";
  const std::vector<float> reals{1.5f,
                                 -2.25e-7f,
                                 0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min(),
                                 3.4028235e38f,
                                 9.9999995e-3f,
                                 123456.5f};
  const std::vector<double> doubles{1.0e300, -2.5, 1.0 / 3.0};
  const std::vector<int> ints{7, -12345, 0, 2147483647};
  // Only three of the ten reals, so that a run ends before the record is full or is followed by
  // items of another kind.
  const std::span<const float> some_reals(reals.data(), 3);
  const std::vector<std::vector<Out>> item_lists = {
      {},
      {5},
      {5, std::span<const float>(reals)},
      {5, some_reals},
      {-99999, 2.5f},
      {std::span<const int>(ints), std::span<const float>(reals)},
      {3, 1.0, 2.0f, std::span<const double>(doubles)},
      {Out::pieces(text, 4), 1, 2},
      {text, 12, some_reals, text},
      {std::span<const float>(reals), 1},
      {1.5f},
      {"abc"},
      {1, 2},
      {1, 2, 3.5f, -4.5f, 5.5, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f},
      {"Col.", 1, "Col.", 9},
      {"ab", 1, 2, 1.0f, 2.0e-30f, "xyz"},
      {text, text, text, text, 1, 2, 3},
  };
  const char* layouts[] = {
      "(I6,1P8E13.5)",
      "(I10,1P,8E13.5)",
      "(1X,I4,2X,1P3E10.3,5X)",
      "(' N=',I3,' V=',1PE12.5,' W=',E12.5,' end')",
      "(2I5,3X,'|',F9.3,E11.4,2PE12.3,-1PE12.3,0PF8.2,1PF8.2)",
      "(A4,I3,I3,1P2E10.2,A6)",
      "(4A4,3I4)",
      "(8X,A4,I5,' THROUGH ',A4,I5,' SAME AS ABOVE')",
      "('0 ',A4,3X,A4,I3,7(6X,A4,I3))",  // a group: the general writer both times
      "(1P10E9.2)",
      "(3X)",
      "('only a text')",
      "(F6.2,F6.0,F4.1)",
      "(I2)",
      "(A2,A20)",
  };
  for (const char* t : layouts) {
    const Layout one(RuntimeLayout{t});
    // The layout (I2) becomes (1(I2)). One pass of the group writes the same fields, and for a
    // layout without a group of its own, further items start the same codes again in a new record.
    const Layout general(RuntimeLayout{"(1" + std::string(t) + ")"});
    ASSERT_FALSE(general.is_single_record()) << t;
    for (const std::vector<Out>& items : item_lists) {
      EXPECT_EQ(written_or_fault(one, items), written_or_fault(general, items))
          << t << " with " << items.size() << " items";
    }
  }
  // The loop above would also pass if no layout counted as a single record, since both sides would
  // then take the general writer. These checks pin down which layouts qualify; a slash rules one
  // out.
  EXPECT_TRUE(Layout("(I6,1P8E13.5)").is_single_record());
  EXPECT_FALSE(Layout("(I6/1P8E13.5)").is_single_record());
  EXPECT_FALSE(Layout("(A,I3)").is_single_record());  // a field as long as its item
}

}  // namespace
}  // namespace cov
