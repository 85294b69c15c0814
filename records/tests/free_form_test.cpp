#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov {
namespace {

TEST(FreeFormRead, RepeatsNullValuesAndSeparators) {
  auto in = TextIn::from_memory("3*0.5,,2\n", "deck", 5);
  std::vector<float> v{9, 9, 9, 9, 9};
  read_free(*in, {std::span<float>(v)});
  EXPECT_EQ(v, (std::vector<float>{0.5f, 0.5f, 0.5f, 9, 2}));
}

// Tokens of every length up to 20 characters, each separator after them, and
// repeats whose '*' falls anywhere in the token: eight characters are looked
// at at once, so these cross every position of such a word.
TEST(FreeFormRead, TokensOfEveryLengthEndAtEverySeparator) {
  for (const char* separator : {" ", "\t", ",", " , ", "  "}) {
    std::string text;
    std::vector<float> expected;
    for (int length = 1; length <= 20; ++length) {
      std::string token = "1" + std::string(static_cast<std::size_t>(length - 1), '0');
      text += token + separator;
      expected.push_back(std::stof(token));
      // r*v with the '*' at every place of a token of the same length: a
      // count of 1 written with leading zeros, then the value.
      for (int star = 1; star + 1 < length; ++star) {
        std::string value(static_cast<std::size_t>(length - star - 1), '7');
        text += std::string(static_cast<std::size_t>(star - 1), '0') + "1*" + value + separator;
        expected.push_back(std::stof(value));
      }
    }
    auto in = TextIn::from_memory(text + "/\n", "deck", 5);
    std::vector<float> v(expected.size(), -1.0f);
    read_free(*in, {std::span<float>(v)});
    EXPECT_EQ(v, expected) << "separator '" << separator << "'";
  }
}

// An array of reals reads every token as a single real item does.
TEST(FreeFormRead, ArrayElementsReadAsSingleItems) {
  std::uint32_t bits = 0x6A09E667;
  std::string text;
  std::size_t count = 0;
  for (int k = 0; k < 3000; ++k) {
    bits ^= bits << 13;
    bits ^= bits >> 17;
    bits ^= bits << 5;
    const float f = std::bit_cast<float>(bits);
    if (!std::isfinite(f)) continue;
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific, k % 9).ptr;
    text += std::string(buf, end) + (k % 3 == 0 ? "," : " ");
    // Records of about six values, as written matrices have them.
    if (k % 6 == 5) text += "\n";
    ++count;
  }
  // Repeats, a tab, a null value, a comma opening the next record: each with
  // the number of items it stands for.
  for (auto [token, items] : {std::pair{"2*0.25", 2},
                              {"1.5\t", 1},
                              {"1E+05,", 1},
                              {",", 1},
                              {"4", 1},
                              {"\n,8", 1},
                              {"3*-2.5e-1", 3},
                              {"2*", 2},
                              {"1.25E+00\n", 1},
                              {"3*", 3},
                              {"1.5E+003", 1},
                              {"2.5E+0", 1},
                              {"1.2345678901E-05", 1},
                              {"1.5x", 0}}) {
    if (items == 0) break;  // (a bad token would end the read; none here)
    text += std::string(token) + " ";
    count += static_cast<std::size_t>(items);
  }
  for (const char* other : {"+1.5", "1.5D2", "-.5", "5.", "1e-60", "-1e-60", "1.5-3", "7", "-0"}) {
    text += std::string(other) + " ";
    ++count;
  }
  auto array_in = TextIn::from_memory(text + "\n", "deck", 5);
  // Null values keep what the items held.
  std::vector<float> array(count, -7.0f);
  read_free(*array_in, {std::span<float>(array)});
  // The same tokens, each into an item of its own.
  std::vector<float> singles(count, -7.0f);
  std::vector<In> items;
  for (float& f : singles) items.emplace_back(f);
  auto single_in = TextIn::from_memory(text + "\n", "deck", 5);
  read_free(*single_in, std::span<const In>(items));
  for (std::size_t k = 0; k < count; ++k) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(array[k]), std::bit_cast<std::uint32_t>(singles[k]))
        << k;
  }
  EXPECT_EQ(array[count - 9], 1.5f);
  EXPECT_EQ(array[count - 8], 150.0f);
  EXPECT_EQ(array[count - 3], 1.5e-3f);
  EXPECT_TRUE(std::signbit(array[count - 1]));
}

// A matrix as a layout such as (1P6E13.5) writes it, some of its fields
// followed by other tokens (a repeat, a comma, a tab, a null value, a value
// of other digits, a comma opening the next record), read into an array:
// each value as the same tokens read into items of their own.
TEST(FreeFormRead, WrittenMatricesReadAsSingleItems) {
  std::mt19937 random(20270102);
  std::uniform_int_distribution<std::uint32_t> bits;
  const std::vector<std::string> others = {"  2*1.5E+00", " 1.5E+00,",      "\t1.25E-01", " ,",
                                           " 1.5E+0",     "  1.234567E+00", " 3*"};
  for (const char* code : {"(1P6E13.5)", "(1P5E15.7)", "(1P7E12.4)", "(1P8E10.2)"}) {
    SCOPED_TRACE(code);
    std::vector<float> written;
    while (written.size() < 1800) {
      const float f = std::bit_cast<float>(bits(random));
      if (std::isfinite(f) && std::fabs(f) < 1e30f) written.push_back(f);
    }
    TextOut out;
    write(out, layout(RuntimeLayout{code}), {std::span<const float>(written)});
    std::string text = out.text();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at, ++n) {
      if (n % 9 == 4) {
        const std::string& other = others[(n / 9) % others.size()];
        text.insert(at, other);  // at the end of the record
        at += other.size();
      }
      if (n % 9 == 5 || (n % 9 == 4 && n % 2 == 0)) text.insert(at + 1, ",");  // opens the next
    }
    // A slash ends the read: the items left, and null values, keep what
    // they held.
    text += " /\n";
    const std::size_t count = written.size() + 100;
    std::vector<float> array(count, -7.0f), singles(count, -7.0f);
    auto array_in = TextIn::from_memory(text, "deck", 5);
    read_free(*array_in, {std::span<float>(array)});
    std::vector<In> items;
    for (float& f : singles) items.emplace_back(f);
    auto single_in = TextIn::from_memory(text, "deck", 5);
    read_free(*single_in, std::span<const In>(items));
    for (std::size_t k = 0; k < count; ++k) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(array[k]), std::bit_cast<std::uint32_t>(singles[k]))
          << k;
    }
    EXPECT_EQ(array_in->record_number(), single_in->record_number());
  }
}

TEST(FreeFormRead, SlashKeepsTheRemainingItems) {
  auto in = TextIn::from_memory("1 2 /\n", "deck", 5);
  std::vector<int> v{7, 7, 7, 7};
  read_free(*in, {std::span<int>(v)});
  EXPECT_EQ(v, (std::vector<int>{1, 2, 7, 7}));
}

TEST(FreeFormRead, ValuesRunOverRecordsAndTheRestOfTheLastIsIgnored) {
  auto in = TextIn::from_memory("  10 , 20\r\n\n  30 40 50\n60\n", "deck", 5);
  int a = 0, b = 0, c = 0, d = 0;
  read_free(*in, {a, b, c});
  read_free(*in, {d});
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 20);
  EXPECT_EQ(c, 30);
  EXPECT_EQ(d, 60);  // 40 and 50 were on the last record of the previous read
}

TEST(FreeFormRead, CommaAtTheEndOfARecordIsOneSeparator) {
  auto in = TextIn::from_memory("1,\n2\n", "deck", 5);
  int a = 0, b = 0;
  read_free(*in, {a, b});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

// The end of a record acts as a blank, so a comma that opens a later record
// separates the value before it; only a comma that opens the read or follows
// another comma is a null value.
TEST(FreeFormRead, CommaOpeningARecordAfterAValueIsItsSeparator) {
  struct Case {
    const char* deck;
    std::vector<float> values;
  };
  for (const Case& c : {
           Case{"0.04 0.01\n, 0.01 0.09\n", {0.04f, 0.01f, 0.01f, 0.09f}},
           Case{"1\n\n   \n  ,2 3 4\n", {1, 2, 3, 4}},  // blank records change nothing
           Case{"1 \n , , 3 4\n", {1, 9, 3, 4}},        // the second comma is a null
           Case{"1,\n,3 4 5\n", {1, 9, 3, 4}},          // follows the comma ending record 1
           Case{"1 ,\n,3 4 5\n", {1, 9, 3, 4}},
           Case{"2*\n,3 4\n", {9, 9, 3, 4}},  // r* is a value position too
           Case{",2 3 4\n", {9, 2, 3, 4}},    // opens the read
           Case{"\n,2 3 4\n", {9, 2, 3, 4}},
           Case{"1 2\n,/\n", {1, 2, 9, 9}},
       }) {
    auto in = TextIn::from_memory(c.deck, "deck", 5);
    std::vector<float> v(4, 9.0f);
    read_free(*in, {std::span<float>(v)});
    EXPECT_EQ(v, c.values) << c.deck;
  }
  // A new read starts afresh: its opening comma is a null value.
  auto in = TextIn::from_memory("5\n,6\n", "deck", 5);
  int a = 0, b = 7;
  read_free(*in, {a});
  read_free(*in, {b});
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 7);
}

TEST(FreeFormRead, RealsTakeEveryFixedFieldFormWithoutImpliedFraction) {
  auto in = TextIn::from_memory("92235 92235.0 1.5-3 2D1 -4.e0 2*\n", "deck", 5);
  float za = 0, b = 0, c = 0, d = 0, e = 0, f = 8, g = 8;
  read_free(*in, {za, b, c, d, e, f, g});
  EXPECT_EQ(za, 92235.0f);
  EXPECT_EQ(b, 92235.0f);
  EXPECT_EQ(c, 1.5e-3f);
  EXPECT_EQ(d, 20.0f);
  EXPECT_EQ(e, -4.0f);
  EXPECT_EQ(f, 8);  // r* is r null values
  EXPECT_EQ(g, 8);
}

TEST(FreeFormRead, RepeatCountUpToTheLimitFillsOnlyTheItems) {
  auto in = TextIn::from_memory("100000000*1.0\n", "deck", 5);
  std::vector<float> v(3);
  read_free(*in, {std::span<float>(v)});
  EXPECT_EQ(v, (std::vector<float>{1, 1, 1}));
}

// Values a program reads and does not keep: checked like any other, and a
// repeat count passes over them at once, however many there are.
TEST(FreeFormRead, DroppedIntegersAreCheckedAndPassedInRuns) {
  auto in = TextIn::from_memory("7 100000000*2 100000000*3\n 2*, 50000000*4 9\n", "deck", 5);
  int first = 0, last = 0;
  read_free(*in, {first, In::dropped_ints(250000002), last});
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 9);

  auto bad = TextIn::from_memory("7 100000000*2 2*x 9\n", "standard input", 5);
  try {
    read_free(*bad, {first, In::dropped_ints(250000000), last});
    ADD_FAILURE() << "a non-number among dropped integers was taken";
  } catch (const Stop& s) {
    EXPECT_EQ(s.text(), "invalid integer 'x' on unit 5 (standard input), record 1, column 15");
  }
}

TEST(FreeFormRead, FailuresNameUnitRecordAndWhatWasExpected) {
  struct Case {
    const char* deck;
    const char* message;
  };
  for (const Case& c : {
           Case{"1 2\n",
                "end of input on unit 5 (standard input) after record 1: expected 3 "
                "values in free form"},
           Case{"1 2.5 3\n",
                "invalid integer '2.5' on unit 5 (standard input), record 1, "
                "column 3"},
           Case{"1 x 3\n", "invalid integer 'x' on unit 5 (standard input), record 1, column 3"},
           Case{"1 0*4 3\n",
                "invalid repeat count '0*4' on unit 5 (standard input), record 1, "
                "column 3"},
           Case{"1 3000000000 3\n",
                "invalid integer '3000000000' on unit 5 (standard input), "
                "record 1, column 3"},
           // More copies than any list takes: refused, not cut short.
           Case{"1\n 2000000000*1.0\n",
                "invalid repeat count (at most 100000000) '2000000000*1.0' "
                "on unit 5 (standard input), record 2, column 2"},
           Case{"99999999999999999999999*1\n",
                "invalid repeat count (at most 100000000) "
                "'99999999999999999999999*1' on unit 5 (standard "
                "input), record 1, column 1"},
       }) {
    auto in = TextIn::from_memory(c.deck, "standard input", 5);
    int a = 0, b = 0, d = 0;
    try {
      read_free(*in, {a, b, d});
      ADD_FAILURE() << c.deck;
    } catch (const Stop& s) {
      EXPECT_EQ(s.kind(), Stop::Kind::Io);
      EXPECT_EQ(s.text(), c.message);
    }
  }
}

TEST(FreeFormWrite, LeadingBlankTextsAndElevenColumnIntegers) {
  TextOut out;
  write_free(out, {" MATD=", 9228, " MTS/MTS2=", 1, 1});
  write_free(out, {"N=", 3});
  write_free(out, {"  EIGENVALUES [%]:"});
  EXPECT_EQ(out.text(),
            "  MATD=        9228 MTS/MTS2=           1          1\n"
            " N=           3\n"
            "   EIGENVALUES [%]:\n");
}

}  // namespace
}  // namespace cov
