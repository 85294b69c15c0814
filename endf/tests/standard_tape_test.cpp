// The standard form of ENDF-6 tapes: its real fields, its sequence numbers,
// and a small tape line by line.
#include "endf/standard_tape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "endf/tests/endf_lines.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {
namespace {

using testing::blank_line;
using testing::line;
using testing::lines_of;

TEST(StandardReal, SevenDigitsAndAnExponentWithoutTheLetter) {
  struct Case {
    double x;
    const char* field;
  } table[] = {
      {13020, "1.302000+4"},        {-0.25, "-2.500000-1"},      {1.0, "1.000000+0"},
      {0.0, "0.000000+0"},          {1.302e14, "1.30200+14"},    {-2.5e-11, "-2.50000-11"},
      {1.23456789, "1.234568+0"},   {9.9999999e9, "1.00000+10"},  // rounds into two digits
      {9.99999949e8, "9.999999+8"}, {1e-100, "1.0000-100"},      {236.006, "2.360060+2"},
      {-0.0, "-0.000000+0"},  // a -0 the file stored keeps its sign
  };
  for (const Case& c : table) EXPECT_EQ(standard_real(c.x), c.field) << c.x;
  EXPECT_THROW(standard_real(std::numeric_limits<double>::quiet_NaN()), Stop);
  EXPECT_THROW(standard_real(std::numeric_limits<double>::infinity()), Stop);
}

TEST(StandardTapeWriter, EachSectionNumberedFromOneSendAt99999TheRestAtZero) {
  TextOut out;
  StandardTapeWriter tape(out);
  tape.identification({"A TAPE"});
  tape.at({2631, 1, 451});
  tape.write(WideCont{26056, 55.5, 0, 0, -11, 0});
  tape.write(WideList{0, 0, 6, 0, 0, {1e-5, 0.1, 1, 1e3, 1e5, 1e6, 2e7}});
  tape.send();
  tape.fend();
  tape.at({2631, 3, 102});
  tape.write(WideList{26056, 0, 0, 0, 0, {1, 1}});
  tape.send();
  tape.fend();
  tape.mend();
  tape.tend();
  const std::vector<std::string> expected = {
      line("A TAPE", "   1 0  0    0"),
      line(" 2.605600+4 5.550000+1          0          0        -11          0", "2631 1451    1"),
      line(" 0.000000+0 0.000000+0          6          0          7          0", "2631 1451    2"),
      line(" 1.000000-5 1.000000-1 1.000000+0 1.000000+3 1.000000+5 1.000000+6", "2631 1451    3"),
      line(" 2.000000+7", "2631 1451    4"),
      blank_line("2631 1  099999"),
      blank_line("2631 0  0    0"),
      line(" 2.605600+4 0.000000+0          0          0          2          0", "2631 3102    1"),
      line(" 1.000000+0 1.000000+0", "2631 3102    2"),
      blank_line("2631 3  099999"),
      blank_line("2631 0  0    0"),
      blank_line("   0 0  0    0"),
      blank_line("  -1 0  0    0"),
  };
  EXPECT_EQ(lines_of(out.text()), expected);
}

// A section of more lines than the five columns of the sequence number
// count (a dense matrix of 1000 groups takes 168000) numbers on from 1 after
// 99998, as covregrid's tapes go on (99999 marks a SEND line): never a field
// of asterisks.
TEST(StandardTapeWriter, SequenceNumbersGoOnFromOneAfter99998) {
  TextOut out;
  StandardTapeWriter tape(out);
  tape.at({2631, 33, 1});
  tape.write(WideList{0, 0, 0, 0, 0, std::vector<double>(6 * 100000, 0.5)});
  const std::vector<std::string> lines = lines_of(out.text());
  ASSERT_EQ(lines.size(), 100001u);
  EXPECT_EQ(lines[99997].substr(66), "263133  199998");
  EXPECT_EQ(lines[99998].substr(66), "263133  1    1");
  EXPECT_EQ(lines[100000].substr(66), "263133  1    3");
}

}  // namespace
}  // namespace cov::endf
