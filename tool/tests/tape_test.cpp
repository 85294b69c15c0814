// ENDF-6 tapes in covtool: the ERRORR tape of U-238 against the BOXER file
// that the other code made from it, the standard form read back, and tapes
// of absolute covariances.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "run_program.hpp"
#include "runtime/stop.hpp"
#include "scratch_folder.hpp"
#include "tool/input.hpp"
#include "tool/tests/model_fixtures.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_tape.hpp"

namespace cov::tool {
namespace {

const std::string kExample = std::string(COV_SOURCE_DIR) + "/examples/u238-lanl30/";

using Scratch = cov::testing::ScratchFolder;
using testing::in_memory;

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

  CovarianceFile a = in_memory(read_boxer(scratch.write("ours.boxer", ours)));
  CovarianceFile b = in_memory(read_boxer(kExample + "u238-lanl30-relcov.boxer"));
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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A real of 11 columns: "1.234567+2", "-1.2-3" (the exponent's sign follows
// the mantissa) or " 0.10237499".
double field_value(std::string field) {
  const std::size_t sign = field.find_first_of("+-", field.find_first_not_of(" +-"));
  if (sign != std::string::npos) field.insert(sign, "E");
  return std::stod(field);
}

// Written again, ERRORR's tape is itself line for line: MF1/MT451 with its
// format flag and temperature, MF3 of all 36 reactions (MT 37's zeros too),
// MF33 with every subsection ERRORR wrote, null ones included. Only the tape
// identification's MAT and the form of some values differ: ERRORR writes
// those from 0.1 on with up to 10 digits (11.2252718, 0.10237499), the
// standard form with 7.
TEST(ErrorrTape, WrittenAgainItIsTheTapeLineForLine) {
  const std::vector<std::string> theirs =
      lines_of(cov::testing::source_file("examples/u238-lanl30/u238-lanl30.errorr"));
  const std::vector<std::string> ours =
      lines_of(tape_text(read_covariance_file(kExample + "u238-lanl30.errorr")));
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_EQ(ours[0].substr(0, 66), theirs[0].substr(0, 66));
  for (std::size_t k = 1; k < ours.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k + 1) + ": " + theirs[k]);
    ASSERT_EQ(ours[k].substr(66), theirs[k].substr(66));
    for (std::size_t at = 0; at < 66; at += 11) {
      const std::string a = ours[k].substr(at, 11), b = theirs[k].substr(at, 11);
      if (a == b) continue;
      ASSERT_NE(b.find('.'), std::string::npos) << "field " << at / 11 + 1;
      EXPECT_NEAR(field_value(a), field_value(b), 5e-7 * std::fabs(field_value(b)));
    }
  }
}

// A BOXER file leaves its null pairs out (14 of the 28 pairs of its seven
// reactions); the tape made of it has, as ERRORR's, a subsection for every
// pair from each reaction on, the null ones as null subsections, so that a
// reader looking for the pair (NJOY2016's COVR) finds it.
TEST(BoxerToTape, EveryPairHasItsSubsection) {
  Scratch scratch;
  CovarianceFile boxer = read_covariance_file(kExample + "u238-lanl30-relcov.boxer");
  ASSERT_EQ(boxer.cases.size(), 14u);
  CovarianceFile back = read_covariance_file(scratch.write("u238.endf", tape_text(boxer)));
  const CovarianceFile errorr = seven_reactions(kExample + "u238-lanl30.errorr");
  ASSERT_EQ(back.cases.size(), 28u);
  ASSERT_EQ(errorr.cases.size(), 28u);
  for (std::size_t k = 0; k < 28; ++k) {
    const Case& c = back.cases[k];
    SCOPED_TRACE("MT " + std::to_string(c.MT) + "/" + std::to_string(c.MT1));
    EXPECT_EQ(c.MT, errorr.cases[k].MT);
    EXPECT_EQ(c.MT1, errorr.cases[k].MT1);
    EXPECT_EQ(null_matrix(c.covariance), null_matrix(errorr.cases[k].covariance));
  }
}

// MT 37's cross section is 0 in every group: a cross section all the same,
// in the model and in what covtool writes.
TEST(ErrorrTape, AZeroCrossSectionIsACrossSection) {
  Scratch scratch;
  const std::string tape = kExample + "u238-lanl30.errorr";
  const CovarianceFile f = read_covariance_file(tape);
  ASSERT_EQ(f.cross_sections.size(), 36u);
  const CrossSections* x = f.cross_section(9237, 37);
  ASSERT_TRUE(x);
  EXPECT_EQ(x->values, std::vector<double>(30, 0.0));
  // BOXER holds its box of zeros.
  CovarianceFile boxer = read_boxer(scratch.write("u238.boxer", boxer_text(f, {})));
  ASSERT_TRUE(boxer.cross_section(9237, 37));
  EXPECT_EQ(boxer.cross_section(9237, 37)->values, x->values);
  // As absolute covariances the tape is read whole: MT 37's null matrices
  // stay null where there is no cross section to divide by.
  ReadOptions absolute;
  absolute.absolute = true;
  const CovarianceFile a = read_covariance_file(tape, absolute);
  ASSERT_EQ(a.cases.size(), 666u);
  for (const Case& c : a.cases) {
    if (c.MT == 37 || c.MT1 == 37) {
      EXPECT_TRUE(null_matrix(c.covariance)) << c.MT << "/" << c.MT1;
    }
  }
  // A covariance that is not 0 over a zero cross section has no relative value.
  CovarianceFile damaged = f;
  select(damaged, {{}, {1, 37}});
  damaged.cases[1].covariance.at(4, 6) = 1e-3;  // MT 1 group 5, MT 37 group 7
  try {
    read_covariance_file(scratch.write("damaged.endf", tape_text(damaged)), absolute);
    ADD_FAILURE();
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_NE(s.message().find(": --absolute: the covariance of MAT 9237, MT 1 group 5 with MAT "
                               "9237, MT 37 group 7 is 0.001, where the cross section of MAT "
                               "9237, MT 37 is 0: it has no relative value"),
              std::string::npos)
        << s.message();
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
  // The need follows the selection (--mt, --mat): the cases left out need no
  // cross sections, those kept are made relative as from the whole tape.
  Selection others;
  others.mts = {2, 4};
  CovarianceFile some = read_covariance_index(without, options, {others}, others);
  load_cases(some);
  ASSERT_EQ(some.cases.size(), 3u);
  for (const Case& c : some.cases) {
    const Case* whole = nullptr;
    for (const Case& b : back.cases) {
      if (std::tie(b.MT, b.MT1) == std::tie(c.MT, c.MT1)) whole = &b;
    }
    ASSERT_NE(whole, nullptr) << c.MT << "/" << c.MT1;
    EXPECT_EQ(c.covariance_origin, Origin::FromAbsolute);
    EXPECT_EQ(c.covariance.values, whole->covariance.values) << c.MT << "/" << c.MT1;
  }
  for (Selection with_mt1 : {Selection{{}, {1, 2}}, Selection{{9237}, {}}}) {
    EXPECT_THROW(read_covariance_index(without, options, {with_mt1}, with_mt1), Stop);
  }
}

}  // namespace
}  // namespace cov::tool
