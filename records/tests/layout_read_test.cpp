#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/layout.hpp"
#include "records/stop.hpp"
#include "records/text_io.hpp"

namespace cov {
namespace {

struct RealReadCase {
  const char* layout;
  const char* field;
  float expected;
};

class FixedColumnReal : public ::testing::TestWithParam<RealReadCase> {};

TEST_P(FixedColumnReal, ReadsTheValue) {
  const RealReadCase& c = GetParam();
  auto in = TextIn::from_memory(std::string(c.field) + "\n", "deck", 5);
  float v = -99;
  read(*in, c.layout, {v});
  EXPECT_EQ(v, c.expected) << c.layout << " '" << c.field << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FixedColumnReal,
    ::testing::Values(RealReadCase{"(F6.3)", "   950", 0.95f},       // implied decimals
                      RealReadCase{"(F6.3)", "  .95 ", 0.95f},
                      RealReadCase{"(F6.3)", "1.5   ", 1.5f},        // a point overrides d
                      RealReadCase{"(F6.3)", "      ", 0.0f},        // blank reads zero
                      RealReadCase{"(F6.3)", "", 0.0f},              // past the end: blanks
                      RealReadCase{"(F8.2)", " 1 2 3 4", 12.34f},    // blanks ignored
                      RealReadCase{"(E10.3)", "  1.5-3   ", 1.5e-3f},  // sign-only exponent
                      RealReadCase{"(E10.3)", "1.5D+02", 150.0f},
                      RealReadCase{"(E10.3)", "1.5e2", 150.0f},
                      RealReadCase{"(E10.3)", "-25E-1", -0.0025f},  // implied decimals also before an exponent
                      RealReadCase{"(1PE10.3)", "       1.5", 0.15f},   // scale factor, no exponent
                      RealReadCase{"(1PE10.3)", "   1.5E+00", 1.5f},    // exponent: as written
                      RealReadCase{"(1P8E10.3)", "      1500", 0.15f},  // implied then scaled
                      RealReadCase{"(E12.4)", "  1.0000E-50", 0.0f},    // underflow reads zero
                      RealReadCase{"(F10.0)", "0.1", 0.1f}));           // exact rounding to float

TEST(FixedColumnRead, IntegersIgnoreBlanksAndBlankReadsZero) {
  auto in = TextIn::from_memory(" 1 2  -7    \n", "deck", 5);
  int a = -1, b = -1, c = -1;
  read(*in, "(I4,I4,I4)", {a, b, c});
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(c, 0);
}

TEST(FixedColumnRead, CharactersTakeTheRightmostOrAreBlankFilled) {
  auto in = TextIn::from_memory("abcdefgh\n", "deck", 5);
  std::string shorter(2, '?'), longer(6, '?');
  read(*in, "(A4,A4)", {shorter, longer});
  EXPECT_EQ(shorter, "cd");
  EXPECT_EQ(longer, "efgh  ");
}

TEST(FixedColumnRead, TitleInPiecesAndSkipsAndSlashes) {
  auto in = TextIn::from_memory("THE TITLE\r\nxx12\nnext\n 3\n", "deck", 5);
  std::string title(80, '?');
  read(*in, "(20A4)", {In::pieces(title, 4)});
  EXPECT_EQ(title, "THE TITLE" + std::string(71, ' '));  // CR is not part of the record
  int v = 0, w = 0;
  read(*in, "(2X,I2/)", {v});  // the slash after the last item skips a record
  EXPECT_EQ(v, 12);
  read(*in, "(I2)", {w});
  EXPECT_EQ(w, 3);
}

TEST(FixedColumnRead, ItemsFillingTheFirstLineGoOnToTheSlash) {
  // Five values exactly fill the first line; the layout goes on to its slash
  // and skips the empty line that a writer with the same layout leaves there.
  std::string text =
      " 3D  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00\n"
      "\n"
      " 4D  6.0000E+00\n";
  auto in = TextIn::from_memory(text, "cova.lib", 20);
  std::string label(4, ' ');
  std::vector<float> v(5);
  read(*in, "(A4,5E12.4/(6E12.4))", {label, std::span<float>(v)});
  EXPECT_EQ(v[4], 5.0f);
  float six = 0;
  read(*in, "(A4,5E12.4/(6E12.4))", {label, six});
  EXPECT_EQ(label, " 4D ");
  EXPECT_EQ(six, 6.0f);
}

TEST(FixedColumnRead, ReversionReadsFurtherLines) {
  auto in = TextIn::from_memory("  1  2\n  3  4\n  5\n", "deck", 5);
  std::vector<int> v(5);
  read(*in, "(2I3)", {std::span<int>(v)});
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5}));
}

Stop stop_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Stop& s) {
    return s;
  }
  ADD_FAILURE() << "no stop";
  return Stop(Stop::Kind::Silent, "", 0);
}

TEST(FixedColumnRead, BadFieldsAndEndOfInputEndTheRunNamingUnitAndRecord) {
  auto in = TextIn::from_memory("  12\n 1.x\n", "cova.lib", 20);
  int i = 0;
  float r = 0;
  read(*in, "(I4)", {i});
  Stop bad = stop_of([&] { read(*in, "(F4.1)", {r}); });
  EXPECT_EQ(bad.kind(), Stop::Kind::Io);
  EXPECT_EQ(bad.exit_status(), 2);
  EXPECT_EQ(bad.text(), "invalid real number ' 1.x' on unit 20 (cova.lib), record 2, column 1");
  Stop end = stop_of([&] { read(*in, "(I4)", {i}); });
  EXPECT_EQ(end.text(),
            "end of input on unit 20 (cova.lib) after record 2: expected a record for the layout "
            "(I4)");
  auto ints = TextIn::from_memory("   1.5\n", "deck", 5);
  Stop not_int = stop_of([&] { read(*ints, "(I6)", {i}); });
  EXPECT_EQ(not_int.text(), "invalid integer '   1.5' on unit 5 (deck), record 1, column 1");
}

}  // namespace
}  // namespace cov
