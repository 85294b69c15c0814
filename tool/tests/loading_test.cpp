// Cases loaded one at a time from a file read without its matrices: every
// kind of file gives, for every case, what reading it whole gives, whether
// the reading kept the matrices or reads them again from the file; and a
// selection keeps the cases it names only.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace cov::tool
