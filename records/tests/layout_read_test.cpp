#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "records/items.hpp"
#include "records/layout.hpp"
#include "records/numbers.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov {
namespace {

struct RealReadCase {
  const char* layout;
  const char* field;
  float expected;
};

// The layout and the field, as a test name shows them.
void PrintTo(const RealReadCase& c, std::ostream* os) {
  *os << c.layout << " \"" << c.field << '"';
}

class FixedColumnReal : public ::testing::TestWithParam<RealReadCase> {};

TEST_P(FixedColumnReal, ReadsTheValue) {
  const RealReadCase& c = GetParam();
  auto in = TextIn::from_memory(std::string(c.field) + "\n", "deck", 5);
  float v = -99;
  read(*in, layout(RuntimeLayout{c.layout}), {v});
  EXPECT_EQ(v, c.expected) << c.layout << " '" << c.field << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FixedColumnReal,
    ::testing::Values(RealReadCase{"(F6.3)", "   950", 0.95f},  // implied decimals
                      RealReadCase{"(F6.3)", "  .95 ", 0.95f},
                      RealReadCase{"(F6.3)", "1.5   ", 1.5f},          // a point overrides d
                      RealReadCase{"(F6.3)", "      ", 0.0f},          // blank reads zero
                      RealReadCase{"(F6.3)", "", 0.0f},                // past the end: blanks
                      RealReadCase{"(F8.2)", " 1 2 3 4", 12.34f},      // blanks ignored
                      RealReadCase{"(E10.3)", "  1.5-3   ", 1.5e-3f},  // sign-only exponent
                      RealReadCase{"(E10.3)", "1.5D+02", 150.0f},
                      RealReadCase{"(E10.3)", "1.5e2", 150.0f},
                      RealReadCase{"(E10.3)", "-25E-1",
                                   -0.0025f},  // implied decimals also before an exponent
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

// An array read field after field as a run reads each field as a read of
// that field alone does, whatever its form, and reports a bad one at its own
// column.
TEST(FixedColumnRead, ArraysReadEachFieldAsASingleReadDoes) {
  const std::vector<std::string> reals = {"   1.5E+00", "  1.5-3   ", "1.5D+02   ", "      1500",
                                          "-2.500E-01", "          ", " 1 2 3 4  ", "+7.000E+01",
                                          "1.5e2     ", " -0.0E+00 "};
  const std::vector<std::string> ints = {"  12", " 1 2", "    ", "+007", "  -5", "-  3"};
  for (const char* code : {"(1P5E10.3)", "(5F10.4)", "(5E10.3)"}) {
    SCOPED_TRACE(code);
    std::string text;
    for (std::size_t k = 0; k < reals.size(); ++k) text += reals[k] + (k % 5 == 4 ? "\n" : "");
    auto in = TextIn::from_memory(text, "deck", 5);
    std::vector<float> run(reals.size());
    read(*in, layout(RuntimeLayout{code}), {std::span<float>(run)});
    const std::string single = std::string("(") + (code[1] == '1' ? "1P" : "") +
                               std::string(code).substr(code[1] == '1' ? 4 : 2);
    for (std::size_t k = 0; k < reals.size(); ++k) {
      auto one = TextIn::from_memory(reals[k] + "\n", "deck", 5);
      float v = -99;
      read(*one, layout(RuntimeLayout{single}), {v});
      EXPECT_EQ(std::bit_cast<std::uint32_t>(run[k]), std::bit_cast<std::uint32_t>(v))
          << "'" << reals[k] << "' under " << single;
    }
  }
  std::string text;
  for (const std::string& f : ints) text += f;
  auto in = TextIn::from_memory(text + "\n", "deck", 5);
  std::vector<int> run(ints.size());
  read(*in, "(6I4)", {std::span<int>(run)});
  EXPECT_EQ(run, (std::vector<int>{12, 12, 0, 7, -5, -3}));

  auto bad = TextIn::from_memory(" 1.000E+00 2.000E+00 1.x       4.000E+00\n", "cova.lib", 20);
  std::vector<float> four(4);
  Stop stopped = stop_of([&] { read(*bad, "(1P4E10.3)", {std::span<float>(four)}); });
  EXPECT_EQ(stopped.text(),
            "invalid real number ' 1.x      ' on unit 20 (cova.lib), record 1, column 21");
}

// Random values written under each E layout of the files, with a few fields
// changed into other forms (another number of digits, a lower-case or D
// exponent, a plus sign, a value too large, a field left short at the end of
// a record), read as an array: every field as a read of that field alone
// reads it.
TEST(FixedColumnRead, FieldsAsTheirLayoutWritesThemReadAsAFieldAloneDoes) {
  struct Code {
    const char* layout;
    std::size_t per_record, w;
    const char* alone;
  };
  std::mt19937 random(20270102);
  std::uniform_int_distribution<std::uint32_t> bits;
  const std::vector<std::string> others = {"1.25e+01", "1.2345D+00", "+1.5E+00", "3.000E+38",
                                           "1.5E+0",   " 2.5 ",      "1.2346E-1"};
  for (const Code& c :
       {Code{"(1P8E10.3)", 8, 10, "(1PE10.3)"}, Code{"(1P6E13.5)", 6, 13, "(1PE13.5)"},
        Code{"(1P5E14.7)", 5, 14, "(1PE14.7)"}, Code{"(1P8E9.2)", 8, 9, "(1PE9.2)"},
        Code{"(6E12.5)", 6, 12, "(E12.5)"}}) {
    SCOPED_TRACE(c.layout);
    std::vector<float> written;
    while (written.size() < 2400) {
      const float f = std::bit_cast<float>(bits(random));
      if (std::isfinite(f) && std::fabs(f) < 1e30f) written.push_back(f);
    }
    TextOut out;
    write(out, layout(RuntimeLayout{c.layout}), {std::span<const float>(written)});
    std::vector<std::string> records;
    for (std::size_t at = 0, end; (end = out.text().find('\n', at)) != std::string::npos;
         at = end + 1) {
      records.push_back(out.text().substr(at, end - at));
    }
    for (std::size_t r = 0; r < records.size(); r += 7) {
      std::string other = others[(r / 7) % others.size()];
      other.insert(0, c.w - std::min(c.w, other.size()), ' ');
      records[r].replace(((r / 7) % 3) * c.w, c.w, other.substr(0, c.w));
      if (r % 5 == 0) records[r].resize(records[r].size() - c.w / 2);  // blanks at its end
    }
    std::string text;
    for (const std::string& line : records) text += line + "\n";
    auto in = TextIn::from_memory(text, "deck", 5);
    std::vector<float> run(written.size());
    read(*in, layout(RuntimeLayout{c.layout}), {std::span<float>(run)});
    std::size_t k = 0;
    for (std::string line : records) {
      line.resize(c.per_record * c.w, ' ');
      for (std::size_t at = 0; at < line.size() && k < run.size(); at += c.w, ++k) {
        auto one = TextIn::from_memory(line.substr(at, c.w) + "\n", "deck", 5);
        float v = -99;
        read(*one, layout(RuntimeLayout{c.alone}), {v});
        ASSERT_EQ(std::bit_cast<std::uint32_t>(run[k]), std::bit_cast<std::uint32_t>(v))
            << "'" << line.substr(at, c.w) << "'";
      }
    }
    EXPECT_EQ(k, run.size());
  }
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

namespace cov {
namespace {

// Fields that std::from_chars reads as they stand read the same value as the
// same number written in a form that the general rules rewrite ("D" exponent,
// plus signs, blanks inside the field), for 4-byte and 8-byte items.
TEST(RealField, PlainFormsReadAsTheGeneralRulesReadThem) {
  std::uint32_t bits = 0x2545F491;
  auto next = [&] {
    bits ^= bits << 13;
    bits ^= bits >> 17;
    bits ^= bits << 5;
    return bits;
  };
  int mismatches = 0;
  for (int k = 0; k < 20000; ++k) {
    const float f = std::bit_cast<float>(next());
    if (!std::isfinite(f)) continue;
    for (int precision : {3, 6, 9, 17}) {
      char buf[64];
      char* end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f),
                                std::chars_format::scientific, precision)
                      .ptr;
      const std::string plain(buf, end);
      std::string general = plain;
      general[general.find('e')] = 'D';
      if (general[0] != '-') general.insert(0, "+");
      general.insert(2, " ");
      float plain4 = 1, general4 = 2;
      double plain8 = 1, general8 = 2;
      RealParse a = parse_real(plain, 0, 0, {InCursor::Target::Type::Real4, &plain4, 1});
      RealParse b = parse_real(general, 0, 0, {InCursor::Target::Type::Real4, &general4, 1});
      RealParse c = parse_real(plain, 0, 0, {InCursor::Target::Type::Real8, &plain8, 1});
      RealParse d = parse_real(general, 0, 0, {InCursor::Target::Type::Real8, &general8, 1});
      if ((a != b || c != d ||
           std::bit_cast<std::uint32_t>(plain4) != std::bit_cast<std::uint32_t>(general4) ||
           std::bit_cast<std::uint64_t>(plain8) != std::bit_cast<std::uint64_t>(general8)) &&
          ++mismatches < 10) {
        ADD_FAILURE() << plain << " vs " << general;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// What the plain form leaves to the general rules: implied fractions, scale
// factors without an exponent, values beyond the range.
TEST(RealField, ImpliedFractionsScaleFactorsAndRangesFollowTheGeneralRules) {
  struct Case {
    const char* text;
    int implied, scale;
    float expected;
  };
  for (const Case& c :
       {Case{"950", 3, 0, 0.95f}, Case{"-15", 1, 0, -1.5f}, Case{"1.5", 3, 0, 1.5f},
        Case{"1.5", 0, 1, 0.15f}, Case{"1.5E+00", 0, 1, 1.5f}, Case{"1.5e-3", 2, 1, 1.5e-3f},
        Case{"1e-60", 0, 0, 0.0f}, Case{"-1e-60", 0, 0, -0.0f}, Case{".5", 0, 0, 0.5f},
        Case{"5.", 0, 0, 5.0f}, Case{"+7", 0, 0, 7.0f}}) {
    float v = 99;
    EXPECT_EQ(parse_real(c.text, c.implied, c.scale, {InCursor::Target::Type::Real4, &v, 1}),
              RealParse::Ok)
        << c.text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.expected)) << c.text;
  }
  float v = 0;
  EXPECT_EQ(parse_real("1e60", 0, 0, {InCursor::Target::Type::Real4, &v, 1}),
            RealParse::OutOfRange);
  for (const char* bad : {"1.5e", "1.5e+", "--1", "+-1", ".", "1.2.3", "1e5x", "inf", "nan"}) {
    EXPECT_EQ(parse_real(bad, 0, 0, {InCursor::Target::Type::Real4, &v, 1}), RealParse::Invalid)
        << bad;
  }
}

}  // namespace
}  // namespace cov

namespace cov {
namespace {

// What a read of one field under `layout` does with these items: "ok", or
// the message of the stop.
std::string outcome(const Layout& l, const std::string& field, std::initializer_list<In> items) {
  auto in = TextIn::from_memory(field + "\n", "cova.lib", 20);
  try {
    read(*in, l, items);
  } catch (const Stop& s) {
    return s.message();
  }
  return "ok";
}

// Fields passed over (dropped 4-byte reals) are checked without being
// converted where their form tells the outcome (real4_field_reads). They
// must be taken and refused exactly as a read into a 4-byte real takes and
// refuses them, with the same message: the usual form of written matrices
// with every exponent (out of range from E+39 on, and near the largest
// 4-byte real), every short text over the characters that matter, one or
// two characters of a usual field replaced, and random texts.
TEST(FixedColumnRead, PassedFieldsFailExactlyWhereReadFieldsFail) {
  std::vector<std::string> fields;
  std::mt19937 gen(2027);
  auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + gen() % 10);
    return d;
  };
  for (int d = 1; d <= 8; ++d) {
    for (int e = -99; e <= 99; ++e) {
      for (const char* lead : {"", "-", "+"}) {
        for (const std::string& first : {std::string("1"), std::string("9"), digits(1)}) {
          char exponent[8];
          std::snprintf(exponent, sizeof exponent, "E%+03d", e);
          fields.push_back(lead + first + "." + digits(d) + exponent);
        }
      }
    }
  }
  for (const char* edge : {"3.4028234E+38", "3.4028235E+38", "3.4028236E+38",
                           "3.40282E+38",   "3.40283E+38",   "9.99999E+37",
                           "1.00000E+38",   "9.9999999E+37", "1.0E+38",
                           "1.0E-38",       "1.0E-45",       "1.0E-46",
                           "0.0E+99",       "1.5e+05",       "1.5E+5",
                           "1.5E+005",      "1.5E+05x",      "1.E+05",
                           ".5E+05",        "1.5D+05",       "1.5-05",
                           "1 .5E+05",      "1.5 E+05",      "--1.5E+05",
                           "1.5E--5",       "1.5E",          ""}) {
    fields.push_back(edge);
  }
  const std::string alphabet = "019.+-EeD x";
  for (std::size_t n = 1; n <= 4; ++n) {
    for (std::size_t code = 0, all = static_cast<std::size_t>(std::pow(alphabet.size(), n));
         code < all; ++code) {
      std::string f;
      for (std::size_t k = 0, c = code; k < n; ++k, c /= alphabet.size())
        f += alphabet[c % alphabet.size()];
      fields.push_back(f);
    }
  }
  const std::string usual = "1.2345E-02";
  const std::string many = alphabet + "2345678+/*,\t";
  for (std::size_t i = 0; i < usual.size(); ++i) {
    for (char a : many) {
      std::string f = usual;
      f[i] = a;
      fields.push_back(f);
      for (std::size_t j = i + 1; j < usual.size(); ++j) {
        std::string g = f;
        g[j] = many[gen() % many.size()];
        fields.push_back(g);
      }
    }
  }
  for (int k = 0; k < 20000; ++k) {
    std::string f;
    for (std::size_t n = 1 + gen() % 14; n > 0; --n) f += many[gen() % many.size()];
    fields.push_back(f);
  }
  int differences = 0;
  int checked = 0;  // fields whose form tells the outcome
  for (const char* text : {"(E14.4)", "(1PE14.4)", "(F14.3)"}) {
    const Layout l(RuntimeLayout{text});
    for (const std::string& f : fields) {
      if (f.size() > 14) continue;
      // Right-justified in the field, and left-justified.
      for (const std::string& placed :
           {std::string(14 - f.size(), ' ') + f, f + std::string(14 - f.size(), ' ')}) {
        checked += real4_field_reads(placed);
        float v = 0;
        const std::string read_one = outcome(l, placed, {v});
        const std::string passed = outcome(l, placed, {In::dropped_reals(1)});
        if (read_one != passed && ++differences <= 10) {
          ADD_FAILURE() << text << " '" << placed << "': read " << read_one << ", passed "
                        << passed;
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(checked, 50000);
}

}  // namespace
}  // namespace cov
