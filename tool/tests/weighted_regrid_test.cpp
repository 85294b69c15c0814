// Cross-section weights: a case worked by hand (four input groups onto two
// output groups, one input group straddling the output boundary), a coarse
// structure repeated in finer groups collapsing back to itself under any
// flux, the collapsed cross sections of a synthetic cross section, and the
// notes a user gets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/stop.hpp"
#include "scratch_folder.hpp"
#include "tool/regrid_cases.hpp"
#include "tool/tests/model_fixtures.hpp"

namespace cov::tool {
namespace {

using tool::testing::case_of;
using tool::testing::matrix;

bool has_note(const std::vector<std::string>& notes, const std::string& text) {
  for (const std::string& n : notes) {
    if (n.find(text) != std::string::npos) return true;
  }
  return false;
}

// Input groups 1-2, 2-3, 3-4 and 4-5 eV; MT 1 with cross sections 1, 3, 2,
// 2 and MT 2 with 4, 1, 1, 3.
CovarianceFile four_groups() {
  CovarianceFile f;
  f.path = "four-groups";
  f.boundaries = {1, 2, 3, 4, 5};
  f.cross_sections = {{2631, 1, {1, 3, 2, 2}}, {2631, 2, {4, 1, 1, 3}}};
  f.cases.push_back(case_of(1, 1, 1,
                            matrix(4, {0.04, 0.005, 0, 0,  //
                                       0.005, 0.01, 0, 0,  //
                                       0, 0, 0.09, 0.02,   //
                                       0, 0, 0.02, 0.16})));
  f.cases.push_back(case_of(2, 1, 2,
                            matrix(4, {0.01, 0, 0, 0,   //
                                       0, 0.002, 0, 0,  //
                                       0, 0, 0, 0.003,  //
                                       0, 0, 0.004, 0})));
  f.cases.push_back(
      case_of(3, 2, 2, matrix(4, {0.01, 0, 0, 0, 0, 0.04, 0, 0, 0, 0, 0.04, 0, 0, 0, 0, 0.01})));
  complete(f);
  return f;
}

// Onto 1-2.5 and 2.5-5 eV with a flat flux (phi = 1, so each piece's flux
// is its width): the output group G0 takes input group 0 (flux 1) and half of
// input group 1 (flux 0.5), G1 the other half of group 1 and groups 2 and 3.
TEST(CrossSectionWeights, FourInputGroupsOntoTwoByHand) {
  cov::testing::ScratchFolder folder;
  folder.write("flat.txt", "1 1\n5 1\n");
  const CovarianceFile in = four_groups();
  const Regridded r =
      regrid_cases(in, std::vector<double>{1, 2.5, 5}, {Weight::CrossSection, folder / "flat.txt"});
  EXPECT_EQ(r.summary.describe(), "cross-section weights, flux " + folder / "flat.txt");
  ASSERT_EQ(r.file.cases.size(), 3u);
  // The parts of the weights: MT 1 in G0 1 x 1 and 3 x 0.5 (0.4, 0.6), in G1
  // 3 x 0.5, 2 x 1 and 2 x 1 (3/11, 4/11, 4/11); MT 2 in G0 4 and 0.5 (8/9,
  // 1/9), in G1 0.5, 1 and 3 (1/9, 2/9, 6/9).
  const Matrix& aa = r.file.cases[0].covariance;
  EXPECT_NEAR(aa.at(0, 0), 0.16 * 0.04 + 2 * 0.4 * 0.6 * 0.005 + 0.36 * 0.01, 1e-15);
  EXPECT_NEAR(aa.at(1, 1), (9 * 0.01 + 16 * (0.09 + 2 * 0.02 + 0.16)) / 121, 1e-15);
  EXPECT_NEAR(aa.at(0, 1), (0.4 * 3 * 0.005 + 0.6 * 3 * 0.01) / 11, 1e-15);
  EXPECT_NEAR(aa.at(1, 0), aa.at(0, 1), 1e-15);
  const Matrix& ab = r.file.cases[1].covariance;
  EXPECT_NEAR(ab.at(0, 0), (0.4 * 8 * 0.01 + 0.6 * 1 * 0.002) / 9, 1e-15);
  EXPECT_NEAR(ab.at(1, 0), 3.0 / 11 * 1.0 / 9 * 0.002, 1e-15);
  EXPECT_NEAR(ab.at(0, 1), 0.6 * 1.0 / 9 * 0.002, 1e-15);
  EXPECT_NEAR(ab.at(1, 1), (3 * 1 * 0.002 + 4 * 6 * 0.003 + 4 * 2 * 0.004) / 99, 1e-15);
  const Matrix& bb = r.file.cases[2].covariance;
  EXPECT_NEAR(bb.at(0, 0), (64 * 0.01 + 0.04) / 81, 1e-15);
  // The deviations of a case are those of its reactions' collapsed
  // self-covariances, its correlations the covariance over both.
  const Case& cross = r.file.cases[1];
  EXPECT_NEAR(cross.row.values[0], std::sqrt(aa.at(0, 0)), 1e-15);
  EXPECT_NEAR(cross.column.values[1], std::sqrt(bb.at(1, 1)), 1e-15);
  EXPECT_NEAR(cross.correlation.at(1, 0),
              ab.at(1, 0) / (std::sqrt(aa.at(1, 1)) * std::sqrt(bb.at(0, 0))), 1e-15);
  // The cross sections themselves: W(G) / flux(G).
  ASSERT_EQ(r.file.cross_sections.size(), 2u);
  EXPECT_NEAR(r.file.cross_sections[0].values[0], 2.5 / 1.5, 1e-15);
  EXPECT_NEAR(r.file.cross_sections[0].values[1], 5.5 / 2.5, 1e-15);
  EXPECT_NEAR(r.file.cross_sections[1].values[0], 4.5 / 1.5, 1e-15);
  EXPECT_NEAR(r.file.cross_sections[1].values[1], 4.5 / 2.5, 1e-15);
}

// Output groups 1E-3 to 10 eV and 10 eV to 1 MeV, each split into three
// input groups that repeat its cross sections and covariances: the collapse
// gives the coarse matrices back, whatever the flux.
TEST(CrossSectionWeights, ACoarseStructureRepeatedInFineGroupsCollapsesBack) {
  const std::vector<double> coarse = {1e-3, 10, 1e6};
  const double C[2][2] = {{0.04, 0.012}, {0.012, 0.09}};
  const double D[2][2] = {{0.002, -0.001}, {0.003, 0.005}};  // a cross covariance
  CovarianceFile f;
  f.path = "repeated";
  f.boundaries = {1e-3, 0.01, 0.108, 10, 1e3, 2.1e6 / 3, 1e6};
  const auto coarse_group = [](int g) { return g / 3; };
  f.cross_sections = {{2631, 1, {5, 5, 5, 2, 2, 2}}, {2631, 2, {1, 1, 1, 7, 7, 7}}};
  Matrix self(6), cross(6);
  for (int g = 0; g < 6; ++g) {
    for (int h = 0; h < 6; ++h) {
      self.at(g, h) = C[coarse_group(g)][coarse_group(h)];
      cross.at(g, h) = D[coarse_group(g)][coarse_group(h)];
    }
  }
  f.cases.push_back(case_of(1, 1, 1, self));
  f.cases.push_back(case_of(2, 1, 2, cross));
  f.cases.push_back(case_of(3, 2, 2, self));
  complete(f);
  for (const char* flux : {"1/E", "njoy-iwt-6", "njoy-iwt-9"}) {
    SCOPED_TRACE(flux);
    const Regridded r = regrid_cases(f, coarse, {Weight::CrossSection, flux});
    for (int G = 0; G < 2; ++G) {
      for (int H = 0; H < 2; ++H) {
        EXPECT_NEAR(r.file.cases[0].covariance.at(G, H), C[G][H], 1e-16);
        EXPECT_NEAR(r.file.cases[1].covariance.at(G, H), D[G][H], 1e-16);
      }
    }
  }
}

// sigma(E) = E^-1/2 and phi = 1/E: a group's cross section over [a, b] is
// 2 (a^-1/2 - b^-1/2) / ln(b / a), for the fine groups and the coarse ones.
TEST(CrossSectionWeights, CollapsedCrossSectionsAreTheCoarseGroupAverages) {
  auto average = [](double a, double b) {
    return 2 * (1 / std::sqrt(a) - 1 / std::sqrt(b)) / std::log(b / a);
  };
  // Both structures as the regridding holds them: 4-byte reals.
  auto real4 = [](double E) { return static_cast<double>(static_cast<float>(E)); };
  std::vector<double> fine, coarse;
  for (int k = 0; k <= 12; ++k) fine.push_back(real4(1e-5 * std::pow(10.0, k)));
  for (int k = 0; k <= 12; k += 4) coarse.push_back(fine[static_cast<std::size_t>(k)]);
  CovarianceFile f;
  f.path = "synthetic";
  f.boundaries = fine;
  std::vector<double> sigma;
  for (std::size_t g = 0; g + 1 < fine.size(); ++g) sigma.push_back(average(fine[g], fine[g + 1]));
  f.cross_sections = {{2631, 102, sigma}};
  Matrix diagonal(12);
  for (int g = 0; g < 12; ++g) diagonal.at(g, g) = 0.01;
  f.cases.push_back(case_of(1, 102, 102, diagonal));
  complete(f);
  const Regridded r = regrid_cases(f, coarse, {Weight::CrossSection, "1/E"});
  ASSERT_EQ(r.file.cross_sections.size(), 1u);
  for (std::size_t G = 0; G + 1 < coarse.size(); ++G) {
    const double expected = average(coarse[G], coarse[G + 1]);
    EXPECT_NEAR(r.file.cross_sections[0].values[G], expected, 1e-13 * expected) << G;
  }
}

TEST(CrossSectionWeights, NotesWhatTheUserShouldKnow) {
  CovarianceFile f;
  f.path = "notes";
  f.boundaries = {1, 10, 100, 1000, 1e4};
  // MT 16: a threshold inside the input group 100-1000 eV, nothing below;
  // MT 18: a relative variance of 7.6E+06 beside 1E-04.
  f.cross_sections = {{2631, 16, {0, 0, 0.5, 2}}, {2631, 18, {1, 1, 1, 1}}};
  f.cases.push_back(
      case_of(1, 16, 16, matrix(4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.04, 0, 0, 0, 0, 0.01})));
  f.cases.push_back(
      case_of(2, 18, 18, matrix(4, {1e-4, 0, 0, 0, 0, 7.6e6, 0, 0, 0, 0, 1e-4, 0, 0, 0, 0, 1e-4})));
  complete(f);
  const Regridded r =
      regrid_cases(f, std::vector<double>{1, 10, 300, 1e4}, {Weight::CrossSection, "1/E"});
  const std::vector<std::string>& notes = r.summary.notes;
  EXPECT_TRUE(has_note(notes,
                       "MAT 2631 MT 16: the output group 1.00E+01 to 3.00E+02 eV has its cross "
                       "section only from the input group 1.00E+02 to 1.00E+03 eV, which holds "
                       "the threshold"))
      << notes.front();
  EXPECT_TRUE(has_note(notes,
                       "no cross section (or no flux), so covariances of 0: MAT 2631 MT 16 "
                       "below 1.00E+01 eV"));
  EXPECT_TRUE(has_note(notes,
                       "MAT 2631 MT 18: the input group 1.00E+01 to 1.00E+02 eV has a relative "
                       "variance of 7.60E+06, more than 1E+04 times its neighbours' (at most "
                       "1.00E-04); taken as it is"));
  // The output group below the threshold has zero covariance.
  EXPECT_EQ(r.file.cases[0].covariance.at(0, 0), 0.0);
  EXPECT_EQ(r.file.notes.back(), "regridded onto 3 groups with cross-section weights, flux 1/E");
}

TEST(CrossSectionWeights, TheDefaultsAndTheRefusals) {
  // Cross sections of every reaction: cross-section weights, 1/E for a file
  // that is no tape, njoy-iwt-6 for a tape.
  CovarianceFile f = four_groups();
  EXPECT_EQ(regrid_cases(f, std::vector<double>{1, 5}, {}).summary.describe(),
            "cross-section weights, flux 1/E");
  f.kind = FileKind::EndfTape;
  EXPECT_EQ(regrid_cases(f, std::vector<double>{1, 5}, {}).summary.describe(),
            "cross-section weights, flux njoy-iwt-6");
  // Without them: lethargy weights, and cross-section weights are refused.
  f.cross_sections.pop_back();
  EXPECT_EQ(regrid_cases(f, std::vector<double>{1, 5}, {}).summary.describe(), "lethargy weights");
  try {
    regrid_cases(f, std::vector<double>{1, 5}, {Weight::CrossSection, ""});
    ADD_FAILURE() << "regridded";
  } catch (const Stop& s) {
    EXPECT_EQ(
        s.text(),
        "four-groups: --weight cross-section needs the cross sections of MAT 2631 MT 2, which "
        "the file does not hold (the MF3 of an ERRORR tape, the ITYPE 1 boxes of BOXER, the "
        "cross sections of COVERX)");
  }
  EXPECT_THROW(regrid_cases(f, std::vector<double>{1, 5}, {std::nullopt, "1/E"}), Stop);
}

}  // namespace
}  // namespace cov::tool
