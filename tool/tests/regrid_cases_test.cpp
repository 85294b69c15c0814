// The regridding of a file's cases as covtool does it (the cases from its
// model, given to covregrid's routines): covregrid's own library for the same
// file and groups, bit for bit, and its warnings relayed.
#include "tool/regrid_cases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/sdf.hpp"
#include "run_program.hpp"
#include "tool/input.hpp"
#include "tool/tests/model_fixtures.hpp"

namespace cov::tool {
namespace {

using tool::testing::case_of;
using tool::testing::matrix;

const std::string kTop = COV_SOURCE_DIR;
const std::string kBoxer = "examples/u238-lanl30/u238-lanl30-relcov.boxer";

// The 253 boundaries of the example SDF, increasing.
std::vector<double> sdf_boundaries() {
  auto in = TextIn::from_memory(cov::testing::source_file("examples/sdf/HEU-MET-FAST-003-003.sdf"),
                                "sdf", 20);
  const formats::SdfFile sdf = formats::read_sdf(*in);
  return {sdf.boundaries.rbegin(), sdf.boundaries.rend()};
}

TEST(RegridCases, CovregridsLibraryForTheSameGroupsBitForBit) {
  const std::vector<double> E = sdf_boundaries();
  // covregrid's method: lethargy weights (the file holds cross sections, so
  // the default would be cross-section weights).
  const Regridded ours =
      regrid_cases(read_covariance_file(kTop + "/" + kBoxer), E, {Weight::Lethargy, ""});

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
  const cov::testing::ProgramRun run =
      cov::testing::run_program(COVREGRID, deck, cov::testing::source_file(kBoxer));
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
  // input range: covregrid warns of each, covtool once.
  ASSERT_FALSE(ours.warnings.empty());
  EXPECT_EQ(ours.warnings.front(),
            kTop + "/" + kBoxer +
                ": the output groups reach beyond the input groups (1.39E-04 to 1.70E+07 eV): "
                "above 1.70E+07 eV and below 1.39E-04 eV they take the values of the nearest "
                "input group");
  EXPECT_NE(run.listing.find(" NOT WITHIN INPUT ENERGY RANGE"), std::string::npos);
}

// Two groups (1E-5 to 1E+3 eV, 1E+3 to 2E+7 eV), MT 1 and MT 2, and a cross
// covariance that is not symmetric.
CovarianceFile two_groups() {
  CovarianceFile f;
  f.path = "two-groups";
  f.boundaries = {1e-5, 1e3, 2e7};
  f.cases.push_back(case_of(1, 1, 1, matrix(2, {0.04, 0.012, 0.012, 0.09})));
  f.cases.push_back(case_of(2, 1, 2, matrix(2, {0.001, 0.002, 0.003, 0.004})));
  f.cases.push_back(case_of(3, 2, 2, matrix(2, {0.01, 0, 0, 0.0004})));
  complete(f);
  return f;
}

// Four output groups, two inside each input group: each takes the values of
// its input group (refining).
TEST(RegridCases, RefiningKeepsTheGroupsRowsAndColumnsOfTheModel) {
  const CovarianceFile in = two_groups();
  const Regridded r = regrid_cases(in, std::vector<double>{1e-5, 1.0, 1e3, 1e5, 2e7}, {});
  EXPECT_EQ(r.summary.describe(), "lethargy weights");
  EXPECT_EQ(r.warnings, std::vector<std::string>{});
  const CovarianceFile& out = r.file;
  ASSERT_EQ(out.groups(), 4);
  EXPECT_DOUBLE_EQ(out.boundaries[1], static_cast<double>(1.0f));
  EXPECT_DOUBLE_EQ(out.boundaries[4], static_cast<double>(2e7f));
  ASSERT_EQ(out.cases.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const Case& c = out.cases[k];
    EXPECT_EQ(c.MT, in.cases[k].MT);
    EXPECT_EQ(c.MT1, in.cases[k].MT1);
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) {
        const double expected = in.cases[k].covariance.at(a / 2, b / 2);
        EXPECT_NEAR(c.covariance.at(a, b), expected, 1e-6 * 0.09) << k << " " << a << " " << b;
      }
      EXPECT_FLOAT_EQ(static_cast<float>(c.row.values[static_cast<std::size_t>(a)]),
                      static_cast<float>(in.cases[k].row.values[static_cast<std::size_t>(a / 2)]));
    }
  }
}

// covregrid writes a case without a matrix as zeros; the whole file leaves
// it out.
TEST(RegridCases, ACaseWithoutACovarianceIsZeroOrLeftOut) {
  CovarianceFile in = two_groups();
  in.cases[1].covariance = Matrix();
  in.cases[1].covariance_origin = Origin::Absent;
  const std::vector<double> E = {1e-5, 1.0, 2e7};
  FileRegridder regridder(in, E, {});
  const regrid::OutputCase& out = regridder.regrid(1);
  for (const std::vector<float>* v : {&out.NCOV, &out.NCOR, &out.NST1, &out.NST2}) {
    EXPECT_TRUE(std::ranges::all_of(*v, [](float x) { return x == 0.0f; }));
  }
  const Regridded r = regrid_cases(in, E, {});
  ASSERT_EQ(r.file.cases.size(), 2u);
  EXPECT_EQ(r.file.cases[1].number, 3);
}

}  // namespace
}  // namespace cov::tool
