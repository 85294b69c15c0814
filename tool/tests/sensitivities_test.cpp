// A sensitivity data file as covtool shows and exports it: the listing of
// the real 252-group example, and its profiles exported in increasing energy
// with an index that names every file.
#include "tool/sensitivities.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.hpp"

namespace cov::tool {
namespace {

const std::string kExample = std::string(COV_SOURCE_DIR) + "/examples/sdf/HEU-MET-FAST-003-003.sdf";

// A newline at the end of the text adds no empty last line, so the counts below are those of the
// lines written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Sensitivities, InfoListsTheHeaderAndEveryProfile) {
  TextOut out;
  write_sensitivity_info(out, "HEU.sdf", read_sensitivity_file(kExample));
  const std::vector<std::string> lines = lines_of(out.text());
  // Five lines of header and column titles, then one per profile. It is an ASSERT because the last
  // profile is read below at index 5 + 81 - 1 = 85.
  ASSERT_EQ(lines.size(), 5u + 81u);
  EXPECT_EQ(lines[0],
            "HEU.sdf: sensitivity data file (SDF),    81 profiles,    27 of the whole model");
  EXPECT_EQ(lines[1], " title: sphere_model_3.sdf");
  EXPECT_EQ(lines[2], " response: k-eff from the forward case   1.004413 +/-  0.000189");
  EXPECT_EQ(lines[3], " 252 groups,  1.000E-05 eV to  2.000E+07 eV");
  EXPECT_EQ(lines[4],
            " PROFILE  NUCLIDE      REACTION              ZA    MT  UNIT REGION    INTEGRATED     "
            "DEVIATION");
  EXPECT_EQ(lines[5],
            "       1  u-234        total              92234     1     0      0   9.21073E-03   "
            "2.80083E-04");
  EXPECT_EQ(lines[85],
            "      81  u-238        nubar              92238   452   -10      0   6.00107E-02   "
            "2.97181E-04");
}

TEST(Sensitivities, ExportWritesEachProfileInIncreasingEnergy) {
  cov::testing::ScratchFolder folder;
  export_sensitivities(read_sensitivity_file(kExample), folder.path, ExportFormat::Csv);
  const std::vector<std::string> groups = lines_of(folder.read("groups.csv"));
  // A heading and 253 boundaries, one more than the 252 groups.
  ASSERT_EQ(groups.size(), 1u + 253u);
  EXPECT_EQ(groups[0], "energy_eV");
  EXPECT_EQ(groups[1], "1e-05");
  EXPECT_EQ(groups[253], "2e+07");
  // Group 4 from the top of u-234 total (line 61 of the file) is value 249
  // of 252 in increasing energy; its deviation is on line 112.
  const std::vector<std::string> sens = lines_of(folder.read("profile1_92234_1_sens.csv"));
  // With the heading at index 0, index k holds value k. Group n from the top is value 253 - n, so
  // the fourth is at 249 and the third at 250.
  ASSERT_EQ(sens.size(), 1u + 252u);
  EXPECT_EQ(sens[0], "sensitivity");
  EXPECT_EQ(sens[249], "-6.922126e-08");
  EXPECT_EQ(sens[250], "0");
  // The deviations must be reversed along with the sensitivities, so the same index 249 belongs to
  // the same group.
  EXPECT_EQ(lines_of(folder.read("profile1_92234_1_std.csv"))[249], "3.592463e-08");
  const std::vector<std::string> index = lines_of(folder.read("index.csv"));
  ASSERT_EQ(index.size(), 1u + 81u);
  EXPECT_EQ(index[0],
            "profile,nuclide,reaction,ZA,MT,unit,region,sensitivities,deviations,integrated,"
            "integrated_deviation,absolute_sum,opposite_sum,opposite_deviation");
  // File names join the profile's number, ZA and MT. The number keeps them apart where ZA and MT
  // repeat. The sums agree with one another: the absolute sum plus twice the negative opposite
  // sum, 0.009642491 - 2 * 0.0002158805, is the integrated 0.00921073.
  EXPECT_EQ(index[1],
            "1,u-234,total,92234,1,0,0,profile1_92234_1_sens.csv,profile1_92234_1_std.csv,"
            "0.00921073,0.0002800832,0.009642491,-0.0002158805,7.305647e-05");
  // The first 40 characters end right after the profile's number in the file name, enough to show
  // that the last profile keeps its unit of -10.
  EXPECT_EQ(index[81].substr(0, 40), "81,u-238,nubar,92238,452,-10,0,profile81");
  EXPECT_EQ(folder.read("response.csv"),
            "title,label,value,deviation\nsphere_model_3.sdf,k-eff from the forward case,1.004413,"
            "0.000189\n");
}

}  // namespace
}  // namespace cov::tool
