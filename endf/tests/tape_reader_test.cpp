// The tape reader gives every field the value that the layout engine reads
// from it, whatever form the field takes.
#include "endf/tape_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "endf/tests/endf_lines.hpp"
#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {
namespace {

// The standard form of a value with `digits` significant digits: a sign
// in place of the E of the exponent ("-6.209392-7"), right justified in
// `width` columns; empty when it does not fit them.
std::string standard_form(double v, int digits, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", digits - 1, v);
  std::string s = buf;
  const std::size_t e = s.find('E');
  const int exponent = std::stoi(s.substr(e + 1));
  s = s.substr(0, e) + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
  if (static_cast<int>(s.size()) > width) return {};
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// A value in one of the forms that tapes hold, in 11 columns.
std::string field(std::mt19937_64& random) {
  std::uniform_int_distribution<int> form(0, 6), digits(1, 9), exponent(-30, 30), sign(0, 1);
  std::uniform_real_distribution<double> mantissa(1, 10);
  const double v = (sign(random) ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
  char buf[64];
  switch (form(random)) {
    case 0:  // seven digits as ERRORR writes them, or fewer
    case 1:
      for (int d = 7; d > 0; --d) {
        if (std::string f = standard_form(v, d, 11); !f.empty()) return f;
      }
      break;
    case 2: {  // any number of digits that fits
      const std::string f = standard_form(v, digits(random), 11);
      if (!f.empty()) return f;
      break;
    }
    case 3:  // an E form
      std::snprintf(buf, sizeof buf, "%11.*E", digits(random) % 5, v);
      return buf;
    case 4:  // "11.2252718": no exponent
      std::snprintf(buf, sizeof buf, "%11.7f",
                    std::fabs(v) / std::pow(10.0, std::floor(std::log10(std::fabs(v)))));
      return buf;
    case 5:  // " 1.30200+ 4": a blank in the exponent
      std::snprintf(buf, sizeof buf, " %.5f+ %d", mantissa(random), digits(random));
      return buf;
    default:  // zeros of either sign
      return sign(random) ? " 0.000000+0" : "-0.000000+0";
  }
  return " 1.000000+0";
}

TEST(TapeReader, EveryFieldReadsAsTheLayoutEngineReadsIt) {
  std::mt19937_64 random(20270102);
  std::string text;
  std::vector<std::string> lines;
  for (int k = 0; k < 20000; ++k) {
    std::string body;
    for (int f = 0; f < 6; ++f) body += field(random);
    lines.push_back(testing::line(body, "263133  1    1"));
  }
  for (const std::string& l : lines) text += l + "\n";
  auto in = TextIn::from_memory(text, "tape", 21);
  auto again = TextIn::from_memory(text, "tape", 21);
  TapeReader tape(*in);
  const Layout layout("(6E11.0)");
  const std::vector<double> read = tape.values({2631, 33, 1}, 6 * static_cast<int>(lines.size()));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::vector<double> expected(6);
    cov::read(*again, layout, {std::span<double>(expected)});
    for (std::size_t f = 0; f < 6; ++f) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(read[6 * k + f]),
                std::bit_cast<std::uint64_t>(expected[f]))
          << "line " << k + 1 << ": '" << lines[k].substr(11 * f, 11) << "'";
    }
  }
}

// One data line of n values of MAT 2631, MF 33, MT 1 read as a subsection
// kept reads it, passed over, and passed over with the value at `taken`
// read: the message of the stop, else what was read.
struct Outcome {
  std::string stop;            // empty when the line was read
  std::vector<double> values;  // read: all; passed with one taken: that one
};

enum class Way { Read, Passed, Taken };

Outcome read_as(const std::string& text, int n, Way way, int taken = 0) {
  auto in = TextIn::from_memory(text, "tape", 21);
  TapeReader tape(*in);
  const Section section{2631, 33, 1};
  Outcome out;
  try {
    switch (way) {
      case Way::Read:
        out.values = tape.values(section, n);
        break;
      case Way::Passed:
        tape.pass_values(section, n);
        break;
      case Way::Taken:
        out.values = {tape.pass_values(section, n, taken)};
        break;
    }
  } catch (const Stop& stop) {
    out.stop = stop.message();
  }
  return out;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A line passed over fails where and as the line read fails, and the value
// taken from it is the value read.
void expect_read_alike(const std::string& text, int n) {
  const Outcome read = read_as(text, n, Way::Read);
  EXPECT_EQ(read_as(text, n, Way::Passed).stop, read.stop);
  for (int k = 0; k < n; ++k) {
    const Outcome taken = read_as(text, n, Way::Taken, k);
    ASSERT_EQ(taken.stop, read.stop) << "value " << k + 1 << " taken";
    if (read.stop.empty()) {
      EXPECT_EQ(bits(taken.values.at(0)), bits(read.values.at(static_cast<std::size_t>(k))))
          << "value " << k + 1 << " taken";
    }
  }
}

// A line that passes (a subsection whose values are not kept) fails where
// and as the line read fails.
TEST(TapeReader, PassedLinesFailAsReadLinesFail) {
  struct Line {
    std::string body, tail;
    int n = 3;
  };
  const std::vector<Line> lines = {
      {" 1.000000-5 2.00000x-4 3.000000-4", "263133  1    1"},    // not a number
      {" 1.000000-5 1.0.0     -4 3.000000-4", "263133  1    1"},  // two points
      {" 1.000000-5 2.000000-4 3.000000-4", "263133  2    1"},    // another section
      {" 1.000000-5 2.000000-4 3.000000-4", "2631 3  1    1"},    // another file
      // Characters next to those of the standard form, in each place.
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4/6.000000-4", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.000000,4", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.00:000-4", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6/000000-4", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.000000-:", "263133  1    1", 6},
      {"*1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.000000-4", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.000000-4", "263133 1     1", 6},
      // Damage after the n values is not looked at; read in other forms.
      {" 1.000000-5 2.000000-4 3.000000-4 x.000000-4", "263133  1    1"},
      {" 1.000000-5 2.00000+-4 3.000000-4", "263133  1    1"},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.00000E-4", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-46.000000+00", "263133  1    1", 6},
      {" 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4          7", "263133  1    1", 6},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.body + l.tail);
    const std::string text = testing::line(l.body, l.tail) + "\n";
    expect_read_alike(text, l.n);
  }
  // Lines cut short, ending within the values or within columns 67-75.
  const std::string whole = testing::line(
      " 1.000000-5 2.000000-4 3.000000-4 4.000000-4 5.000000-4 6.000000-4", "263133  1    1");
  for (std::size_t size : {0, 10, 40, 65, 66, 70, 74, 75}) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    expect_read_alike(whole.substr(0, size) + "\n", 6);
    expect_read_alike(whole.substr(0, size) + "\n", 2);
  }
}

// Lines of writers' forms with characters changed at random places, among
// them those of every form and some of none: read, passed over and passed
// with one value taken, each line stops the same or gives the same values.
TEST(TapeReader, DamagedLinesReadAlikeEveryWay) {
  std::mt19937_64 random(20270103);
  const std::string characters = " +-.0123456789Ee/:,*xD\t";
  std::uniform_int_distribution<int> count(1, 6), changes(0, 3), place(0, 79), any(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
  int stopped = 0;
  for (int k = 0; k < 3000; ++k) {
    const int n = count(random);
    std::string body;
    for (int f = 0; f < n; ++f) body += field(random);
    std::string l = testing::line(body, "263133  1    1");
    for (int c = changes(random); c > 0; --c) {
      const auto at = static_cast<std::size_t>(place(random));
      if (at < l.size()) {
        l[at] = k % 7 == 0 ? static_cast<char>(any(random)) : characters[pick(random)];
      }
    }
    if (l.find('\n') != std::string::npos) continue;
    SCOPED_TRACE(l);
    const std::string text = l + "\n";
    expect_read_alike(text, n);
    stopped += !read_as(text, n, Way::Read).stop.empty();
  }
  // Both kinds of line were met.
  EXPECT_GT(stopped, 300);
  EXPECT_LT(stopped, 2700);
}

// Rows of any length, each passed with one value taken: the value read.
TEST(TapeReader, AValueTakenFromPassedRowsIsTheValueRead) {
  std::mt19937_64 random(20270104);
  std::uniform_int_distribution<int> length(1, 40);
  std::string text;
  std::vector<int> rows;
  for (int r = 0; r < 3000; ++r) {
    const int n = length(random);
    rows.push_back(n);
    std::string body;
    for (int k = 0; k < n; ++k) {
      body += field(random);
      if (k % 6 == 5 || k == n - 1) {
        text += testing::line(body, "263133  1    1") + "\n";
        body.clear();
      }
    }
  }
  auto in = TextIn::from_memory(text, "tape", 21);
  auto again = TextIn::from_memory(text, "tape", 21);
  TapeReader read(*in), passed(*again);
  for (int n : rows) {
    const std::vector<double> values = read.values({2631, 33, 1}, n);
    const int taken = static_cast<int>(random() % static_cast<unsigned>(n));
    EXPECT_EQ(bits(passed.pass_values({2631, 33, 1}, n, taken)),
              bits(values[static_cast<std::size_t>(taken)]))
        << "a row of " << n << ", value " << taken + 1;
  }
  EXPECT_EQ(passed.line(), read.line());
}

}  // namespace
}  // namespace cov::endf
