// The regridding of a file's cases as covtool does it (the cases from its
// model, given to covregrid's routines): covregrid's own library for the same
// file and groups, bit for bit, and its warnings relayed.
#include "tool/regrid_cases.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/sdf.hpp"
#include "run_program.hpp"
#include "tool/input.hpp"

namespace cov::tool {
namespace {

const std::string kTop = COV_SOURCE_DIR;
const std::string kBoxer = "examples/u238-lanl30/u238-lanl30-relcov.boxer";

// The 253 boundaries of the example SDF, increasing.
std::vector<double> sdf_boundaries() {
  auto in =
      TextIn::from_memory(testing::source_file("examples/sdf/HEU-MET-FAST-003-003.sdf"), "sdf", 20);
  const formats::SdfFile sdf = formats::read_sdf(*in);
  return {sdf.boundaries.rbegin(), sdf.boundaries.rend()};
}

TEST(RegridCases, CovregridsLibraryForTheSameGroupsBitForBit) {
  const std::vector<double> E = sdf_boundaries();
  const Regridded ours = regrid_cases(read_covariance_file(kTop + "/" + kBoxer), E, {});

  // covregrid with NSW1 = 1 and the SDF's boundaries as output energies,
  // MODE 1 (deviations and relative covariances).
  std::string deck =
      "U-238 ONTO THE 252 GROUPS OF AN SDF\n 30 252 7 0 1 0 1 0 0\n"
      " 9237 0.0 1 2 4 16 17 18 102\n";
  for (std::size_t k = E.size(); k-- > 0;) {
    char value[32];
    std::snprintf(value, sizeof value, " %.6E\n", E[k]);
    deck += value;
  }
  const testing::ProgramRun run =
      testing::run_program(COVREGRID, deck, testing::source_file(kBoxer));
  ASSERT_EQ(run.status, 0) << run.errors;
  const CovarianceFile theirs = read_covariance_file(run.folder + "/cova.new");

  ASSERT_EQ(ours.file.boundaries.size(), 253u);
  EXPECT_EQ(ours.file.boundaries, theirs.boundaries);
  // covregrid writes zeros for the 14 pairs the file has no matrix of,
  // which the model does not hold.
  ASSERT_EQ(theirs.cases.size(), 28u);
  ASSERT_EQ(ours.file.cases.size(), 14u);
  for (const Case& b : theirs.cases) {
    SCOPED_TRACE("case MT " + std::to_string(b.MT) + "/" + std::to_string(b.MT1));
    const Case* a = nullptr;
    for (const Case& c : ours.file.cases) {
      if (c.MT == b.MT && c.MT1 == b.MT1) a = &c;
    }
    if (!a) {
      EXPECT_TRUE(null_matrix(b.covariance));
      continue;
    }
    EXPECT_TRUE(a->covariance.values == b.covariance.values);
    EXPECT_TRUE(a->row.values == b.row.values);
    EXPECT_TRUE(a->column.values == b.column.values);
  }
  // Below 1.39E-4 eV and above 17 MeV the union groups lie outside the
  // input range: covregrid's warning for each, here as on its listing.
  ASSERT_FALSE(ours.warnings.empty());
  EXPECT_EQ(ours.warnings.front(),
            kTop + "/" + kBoxer +
                ": *** WARNING: GROUP   1 NOT WITHIN INPUT ENERGY RANGE. CORRELATIONS OF NEAREST "
                "GROUP ASSUMED");
  EXPECT_NE(run.listing.find(" NOT WITHIN INPUT ENERGY RANGE"), std::string::npos);
}

}  // namespace
}  // namespace cov::tool
