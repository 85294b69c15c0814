// The tape reader gives every field the value that the layout engine reads
// from it, whatever form the field takes.
#include "endf/tape_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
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

// A line that passes (a subsection whose values are not kept) fails where
// and as the line read fails.
TEST(TapeReader, PassedLinesFailAsReadLinesFail) {
  struct Line {
    std::string body, tail;
  };
  const std::vector<Line> lines = {
      {" 1.000000-5 2.00000x-4 3.000000-4", "263133  1    1"},    // not a number
      {" 1.000000-5 1.0.0     -4 3.000000-4", "263133  1    1"},  // two points
      {" 1.000000-5 2.000000-4 3.000000-4", "263133  2    1"},    // another section
      {" 1.000000-5 2.000000-4 3.000000-4", "2631 3  1    1"},    // another file
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.body + l.tail);
    const std::string text = testing::line(l.body, l.tail) + "\n";
    auto message = [&](bool passed) {
      auto in = TextIn::from_memory(text, "tape", 21);
      TapeReader tape(*in);
      try {
        if (passed) {
          tape.pass_values({2631, 33, 1}, 3);
        } else {
          tape.values({2631, 33, 1}, 3);
        }
      } catch (const Stop& stop) {
        return stop.message();
      }
      return std::string("no stop");
    };
    EXPECT_NE(message(false), "no stop");
    EXPECT_EQ(message(true), message(false));
  }
}

}  // namespace
}  // namespace cov::endf
