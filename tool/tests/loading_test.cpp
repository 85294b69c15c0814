// Cases loaded one at a time from a file read without its matrices: every
// kind of file gives, for every case, what reading it whole gives, whether
// the reading kept the matrices or reads them again from the file; and a
// selection keeps the cases it names only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "run_program.hpp"
#include "scratch_folder.hpp"
#include "tool/input.hpp"
#include "tool/write_tape.hpp"

namespace cov::tool {
namespace {

using cov::testing::source_file;

const std::string kTop = COV_SOURCE_DIR;

void expect_same_case(const Case& a, const Case& b) {
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.MT, b.MT);
  EXPECT_EQ(a.MT1, b.MT1);
  EXPECT_EQ(a.row.values, b.row.values);
  EXPECT_EQ(a.row.origin, b.row.origin);
  EXPECT_EQ(a.column.values, b.column.values);
  EXPECT_EQ(a.column.origin, b.column.origin);
  EXPECT_EQ(a.covariance_origin, b.covariance_origin);
  EXPECT_EQ(a.correlation_origin, b.correlation_origin);
  EXPECT_EQ(a.covariance.values, b.covariance.values);
  EXPECT_EQ(a.correlation.values, b.correlation.values);
}

// Every case of the file, loaded from an index that kept all, none, or the
// cases of MT 2 only, against the file read whole.
void expect_loading_as_whole(const std::string& path, const ReadOptions& options = {}) {
  const CovarianceFile whole = read_covariance_file(path, options);
  ASSERT_FALSE(whole.cases.empty());
  Kept none;
  none.none = true;
  Kept mt2;
  mt2.cases.mts = {2};
  for (const Kept& kept : {Kept{}, none, mt2}) {
    SCOPED_TRACE(kept.none ? "none kept" : kept.cases.empty() ? "all kept" : "MT 2 kept");
    const CovarianceFile index = read_covariance_index(path, options, kept);
    ASSERT_EQ(index.cases.size(), whole.cases.size());
    // Backwards, so that the file is read again out of order.
    for (std::size_t k = whole.cases.size(); k-- > 0;) {
      SCOPED_TRACE("case " + std::to_string(k + 1));
      EXPECT_FALSE(index.cases[k].loaded());
      expect_same_case(loaded(index, index.cases[k]), whole.cases[k]);
      const Case correlation = loaded(index, index.cases[k], Quantity::Correlation);
      EXPECT_EQ(correlation.correlation.values, whole.cases[k].correlation.values);
    }
  }
}

TEST(Loading, EveryKindGivesEachCaseAsTheWholeFileDoes) {
  const std::string files = kTop + "/examples/files/";
  expect_loading_as_whole(files + "fe56-6g.boxer");
  expect_loading_as_whole(files + "fe56-6g.coverx");
  expect_loading_as_whole(files + "fe56-6g.coverx.bin");
  const std::string u238 = kTop + "/examples/u238-lanl30/";
  expect_loading_as_whole(u238 + "u238-lanl30.errorr");
  expect_loading_as_whole(u238 + "u238-lanl30-corr.boxer");
  // A tape of reactions that all have cross sections, read as absolute
  // covariances and as correlations.
  cov::testing::ScratchFolder scratch;
  CovarianceFile two = read_covariance_file(u238 + "u238-lanl30.errorr");
  select(two, {{}, {2, 18, 102}});
  const std::string tape = scratch.write("three.errorr", tape_text(two));
  for (bool absolute : {true, false}) {
    SCOPED_TRACE(absolute ? "--absolute" : "--correlation");
    ReadOptions options;
    options.absolute = absolute;
    options.correlation = !absolute;
    expect_loading_as_whole(tape, options);
  }
}

TEST(Loading, ALibraryWithAndWithoutItsCaseFile) {
  cov::testing::ScratchFolder scratch;
  const cov::testing::ProgramRun made =
      cov::testing::run_program(COVREGRID, source_file("examples/files/boxer.deck"),
                                source_file("examples/files/fe56-6g.boxer"));
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string library = scratch.write("lib", made.file("cova.new"));
  expect_loading_as_whole(library);
  scratch.write("lib.cases", made.file("cova.new.cases"));
  expect_loading_as_whole(library);
}

// A MODE 0 run appended to a MODE 1 library: the appended cross case
// takes its deviations from the first self-covariance of each of its
// reactions, a MODE 1 case, as from any other.
TEST(Loading, ALibraryOfTwoModes) {
  cov::testing::ScratchFolder scratch;
  const std::string groups = " 1.0E+07 1.0E+06 3.0E+04 1.0E+01 1.0E-05\n";
  const std::string boxer = source_file("examples/files/fe56-6g.boxer");
  const cov::testing::ProgramRun first = cov::testing::run_program(
      COVREGRID, "FE-56 MODE 1\n 6 4 2 0 1 0 1 0 0\n 2631 0.0 1 2\n" + groups, boxer);
  ASSERT_EQ(first.status, 0) << first.errors;
  const std::string cases = scratch.write("first.cases", first.file("cova.new.cases"));
  const cov::testing::ProgramRun both = cov::testing::run_program(
      COVREGRID, "FE-56 MODE 0\n 6 4 2 0 1 0 0 1 0\n 2631 0.0 1 2\n" + groups, boxer,
      first.file("cova.new"), "cp '" + cases + "' cova.new.cases");
  ASSERT_EQ(both.status, 0) << both.errors;
  const std::string library = scratch.write("lib", both.file("cova.new"));
  scratch.write("lib.cases", both.file("cova.new.cases"));
  const CovarianceFile file = read_covariance_file(library);
  ASSERT_EQ(file.cases.size(), 6u);
  const Case& mt1 = file.cases[0];    // MODE 1, MT 1 with MT 1
  const Case& mt2 = file.cases[2];    // MODE 1, MT 2 with MT 2
  const Case& cross = file.cases[4];  // MODE 0, MT 1 with MT 2
  ASSERT_EQ(std::tie(mt1.mode, mt1.MT, mt1.MT1), std::tuple(1, 1, 1));
  ASSERT_EQ(std::tie(mt2.mode, mt2.MT, mt2.MT1), std::tuple(1, 2, 2));
  ASSERT_EQ(std::tie(cross.mode, cross.MT, cross.MT1), std::tuple(0, 1, 2));
  auto roots = [](const Matrix& m) {
    std::vector<double> d;
    for (int g = 0; g < m.n; ++g) d.push_back(std::sqrt(m.at(g, g)));
    return d;
  };
  EXPECT_EQ(cross.row.origin, Origin::SelfCovariance);
  EXPECT_EQ(cross.row.values, roots(mt1.covariance));
  EXPECT_EQ(cross.column.values, roots(mt2.covariance));
  EXPECT_EQ(cross.correlation_origin, Origin::FromCovariance);
  EXPECT_EQ(cross.correlation.values.size(), 16u);
  expect_loading_as_whole(library);
}

}  // namespace
}  // namespace cov::tool
