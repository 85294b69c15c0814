// ENDF-6 tapes in covtool: the ERRORR tape of U-238 against the BOXER file
// that the other code made from it, the standard form read back, and tapes
// of absolute covariances.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "runtime/stop.hpp"
#include "scratch_folder.hpp"
#include "tool/input.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_tape.hpp"

namespace cov::tool {
namespace {

const std::string kExample = std::string(COV_SOURCE_DIR) + "/examples/u238-lanl30/";

using Scratch = cov::testing::ScratchFolder;

// The keys and shape of every box: ITYPE, MAT, MT, MAT1, MT1 (columns 1 and
// 37-54) and NROW, NCOL (73-80); the label, the list lengths and the
// layouts may differ.
std::vector<std::string> box_keys(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    keys.push_back(line.substr(0, 1) + line.substr(36, 18) + line.substr(72, 8));
  }
  return keys;
}

// a and b agree within one unit of the fourth significant digit of the
// larger: the other code rounds half-way values its own way. (The 4-byte
// reals of both files are a little off their decimals: 1.001 units.)
::testing::AssertionResult four_digits(double a, double b) {
  const double larger = std::max(std::fabs(a), std::fabs(b));
  if (larger == 0) return ::testing::AssertionSuccess();
  const double unit = std::pow(10.0, std::floor(std::log10(larger)) - 3);
  if (std::fabs(a - b) <= unit * 1.001) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by more than " << unit;
}

CovarianceFile seven_reactions(const std::string& path) {
  CovarianceFile f = read_covariance_file(path);
  select(f, {{}, {1, 2, 4, 16, 17, 18, 102}});
  return f;
}

TEST(ErrorrTape, ToBoxerGivesTheOtherCodesBoxesInOrderWithinFourDigits) {
  Scratch scratch;
  // The other code's file holds the deviations that the tape gives by its
  // diagonals.
  BoxerOptions four;
  four.digits = 4;
  four.derived_deviations = true;
  const std::string ours = boxer_text(seven_reactions(kExample + "u238-lanl30.errorr"), four);
  const std::string theirs =
      cov::testing::source_file("examples/u238-lanl30/u238-lanl30-relcov.boxer");
  // Boundaries; per reaction its cross sections, deviations and
  // self-covariance; the cross-covariances; no null matrix.
  EXPECT_EQ(box_keys(ours), box_keys(theirs));

  CovarianceFile a = read_boxer(scratch.write("ours.boxer", ours));
  CovarianceFile b = read_boxer(kExample + "u238-lanl30-relcov.boxer");
  ASSERT_EQ(a.boundaries, b.boundaries);
  ASSERT_EQ(a.cross_sections.size(), b.cross_sections.size());
  for (std::size_t r = 0; r < a.cross_sections.size(); ++r) {
    for (std::size_t g = 0; g < 30; ++g) {
      EXPECT_TRUE(four_digits(a.cross_sections[r].values[g], b.cross_sections[r].values[g]));
    }
  }
  ASSERT_EQ(a.cases.size(), 14u);
  ASSERT_EQ(b.cases.size(), 14u);
  for (std::size_t k = 0; k < a.cases.size(); ++k) {
    SCOPED_TRACE("MT " + std::to_string(a.cases[k].MT) + "/" + std::to_string(a.cases[k].MT1));
    for (std::size_t e = 0; e < 900; ++e) {
      EXPECT_TRUE(four_digits(a.cases[k].covariance.values[e], b.cases[k].covariance.values[e]));
    }
    for (std::size_t g = 0; g < 30; ++g) {
      EXPECT_TRUE(four_digits(a.cases[k].row.values[g], b.cases[k].row.values[g]));
    }
  }
}

TEST(ErrorrTape, TheStandardFormReadsBackWithinSevenDigits) {
  Scratch scratch;
  CovarianceFile tape = read_covariance_file(kExample + "u238-lanl30.errorr");
  const std::string text = tape_text(tape);
  // Every line 80 columns; each section numbered from 1.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) ASSERT_EQ(line.size(), 80u) << line;
  // MF1/MT451 as ERRORR wrote it: the format flag 6 and the temperature, 300 K.
  EXPECT_NE(
      text.find(
          " 9.223800+4 2.360060+2          6          0        -11          09237 1451    1\n"
          " 3.000000+2 0.000000+0         30          0         31          09237 1451    2\n"),
      std::string::npos);
  CovarianceFile back = read_covariance_file(scratch.write("u238.endf", text));
  EXPECT_EQ(back.materials[0].ZA, 92238.0);
  EXPECT_EQ(back.materials[0].AWR, 236.006);
  EXPECT_EQ(back.boundaries, tape.boundaries);
  ASSERT_EQ(back.cross_sections.size(), tape.cross_sections.size());
  ASSERT_EQ(back.cases.size(), tape.cases.size());
  for (std::size_t k = 0; k < tape.cases.size(); ++k) {
    ASSERT_EQ(back.cases[k].MT1, tape.cases[k].MT1);
    for (std::size_t e = 0; e < 900; ++e) {
      const double a = tape.cases[k].covariance.values[e], b = back.cases[k].covariance.values[e];
      ASSERT_LE(std::fabs(a - b), 5e-7 * std::fabs(a)) << k << " " << e;
    }
  }
}

TEST(ErrorrTape, AbsoluteCovariancesAreMadeRelativeWithTheCrossSections) {
  Scratch scratch;
  CovarianceFile relative = seven_reactions(kExample + "u238-lanl30.errorr");
  // The same tape with absolute covariances: each element times the two
  // cross sections.
  CovarianceFile absolute = relative;
  for (Case& c : absolute.cases) {
    const CrossSections* row = relative.cross_section(c.MAT, c.MT);
    const CrossSections* column = relative.cross_section(c.MAT1, c.MT1);
    for (int i = 0; i < 30; ++i) {
      for (int j = 0; j < 30; ++j) c.covariance.at(i, j) *= row->values[i] * column->values[j];
    }
  }
  const std::string path = scratch.write("absolute.endf", tape_text(absolute));
  ReadOptions options;
  options.absolute = true;
  CovarianceFile back = read_covariance_file(path, options);
  ASSERT_EQ(back.cases.size(), relative.cases.size());
  for (std::size_t k = 0; k < back.cases.size(); ++k) {
    EXPECT_EQ(back.cases[k].covariance_origin, Origin::FromAbsolute);
    for (std::size_t e = 0; e < 900; ++e) {
      const double a = relative.cases[k].covariance.values[e];
      // Three values of the standard form go into each: the covariance (six
      // digits below 1E-9, seven above) and two cross sections (seven).
      // Where a cross section is 0 (MT 4, 16 and 17 below their thresholds)
      // the absolute covariance is 0, and so the relative one.
      EXPECT_NEAR(back.cases[k].covariance.values[e], a, 6.1e-6 * std::fabs(a)) << k << " " << e;
    }
  }
  // A tape without the cross sections of a reaction cannot be made relative.
  absolute.cross_sections.erase(absolute.cross_sections.begin());
  const std::string without = scratch.write("without.endf", tape_text(absolute));
  try {
    read_covariance_file(without, options);
    ADD_FAILURE();
  } catch (const Stop& s) {
    EXPECT_NE(s.message().find("--absolute needs the MF3 cross sections of MAT 9237, MT 1"),
              std::string::npos)
        << s.message();
  }
}

}  // namespace
}  // namespace cov::tool
