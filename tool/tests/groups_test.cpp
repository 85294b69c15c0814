// covtool groups, and the named structure that covtool info finds in a file,
// run as processes on the bundled files and on copies of them changed a
// little.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "structures/library.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

const std::string kTop = COV_SOURCE_DIR;
const std::string kTape = kTop + "/examples/u238-lanl30/u238-lanl30.errorr";

// The line of `text` that begins with `start`; empty when there is none.
std::string line_starting(const std::string& text, const std::string& start) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, start.size(), start) == 0) return text.substr(at, end - at);
    at = end + 1;
  }
  return {};
}

TEST(CovtoolGroups, TheTableListsEveryStructureOfTheLibrary) {
  Folder f;
  ToolRun run = covtool(f, "groups");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // A header line and one line per structure, under (1X,A24,I6,1P2E13.4,2X,A).
  std::size_t rows = 0;
  for (const cov::structures::GroupStructure& s : cov::structures::library()) {
    EXPECT_NE(line_starting(run.out, " " + std::string(s.name) + " "), "") << s.name;
    ++rows;
  }
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), rows + 1);
  EXPECT_EQ(line_starting(run.out, " NAME"),
            " NAME                    GROUPS  LOWEST (eV) HIGHEST (eV)  SOURCE");
  EXPECT_EQ(line_starting(run.out, " LANL-30 "),
            " LANL-30                     30   1.3900E-04   1.7000E+07  NJOY2016 ign 3");
  EXPECT_EQ(line_starting(run.out, " SHEM-361 "),
            " SHEM-361                   361   0.0000E+00   1.9640E+07  OpenMC");
  EXPECT_EQ(line_starting(run.out, " VITAMIN-J-175-COVREGRID "),
            " VITAMIN-J-175-COVREGRID    175   1.0000E-05   1.9640E+07  covregrid NSW1 = 2");
}

// The numbers of the lines of `text` after its first `skip` lines, read with strtod.
std::vector<double> numbers_after(const std::string& text, int skip) {
  std::vector<double> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (skip-- > 0 || line.empty() || line[0] == '#') continue;
    char* end = nullptr;
    values.push_back(std::strtod(line.c_str(), &end));
    EXPECT_EQ(*end, '\0') << line;
  }
  return values;
}

TEST(CovtoolGroups, WritesTheBoundariesOfOneStructure) {
  Folder f;
  // Each value the shortest decimal that reads back as the file's own.
  const std::vector<double> lanl30 =
      numbers_after(read_file(kTop + "/structures/data/njoy/ign-03-LANL-30.txt"), 0);
  ASSERT_EQ(lanl30.size(), 31u);
  ToolRun txt = covtool(f, "groups 'lanl 30'");
  EXPECT_EQ(txt.status, 0);
  EXPECT_EQ(txt.out.substr(0, txt.out.find('\n') + 1),
            "# LANL-30: 30 groups, boundaries in eV, increasing; source: NJOY2016 ign 3\n");
  EXPECT_EQ(numbers_after(txt.out, 1), lanl30);
  EXPECT_NE(txt.out.find("\n0.000139\n0.152\n"), std::string::npos);
  ASSERT_EQ(covtool(f, "groups LANL_30 --format csv -o lanl30.csv").status, 0);
  const std::string csv = f.read("lanl30.csv");
  EXPECT_EQ(csv.substr(0, 10), "energy_eV\n");
  EXPECT_EQ(numbers_after(csv, 1), lanl30);
  // numpy reads the .npy files (tests/numpy_check.py); here its size: a
  // header of 128 bytes and 31 8-byte reals.
  ASSERT_EQ(covtool(f, "groups LANL-30 --format npy -o lanl30.npy").status, 0);
  const std::string npy = f.read("lanl30.npy");
  EXPECT_EQ(npy.substr(0, 6), "\x93NUMPY");
  EXPECT_EQ(npy.size(), 128u + 31 * 8);
}

TEST(CovtoolGroups, RefusesAnUnknownNameWithTheThreeClosest) {
  Folder f;
  ToolRun run = covtool(f, "groups vitamin-j-176 -o out.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "no group structure named \"vitamin-j-176\"; the closest: VITAMIN-J-175, "
            "VITAMIN-E-174, VITAMIN-J-42 (covtool groups lists them all)\n");
  EXPECT_FALSE(f.has("out.txt"));
  run = covtool(f, "groups -o out.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the table goes to standard output"), std::string::npos);
}

TEST(CovtoolInfo, NamesTheStructureOfTheBundledFiles) {
  Folder f;
  for (const char* file :
       {"u238-lanl30.errorr", "u238-lanl30-relcov.boxer", "u238-lanl30-corr.boxer"}) {
    ToolRun run = covtool(f, "info '" + kTop + "/examples/u238-lanl30/" + file + "'");
    EXPECT_EQ(run.status, 0);
    // The tape holds the boundaries at 7 digits, exactly; the BOXER files
    // as 4-byte reals.
    EXPECT_EQ(line_starting(run.out, "  30 groups:"),
              std::string("  30 groups: LANL-30 (every boundary ") +
                  (std::string(file).ends_with(".errorr") ? "exact)" : "within 3.7E-08)"))
        << file;
  }
}

TEST(CovtoolInfo, ABoundaryMovedByOnePercentIsNoNamedStructure) {
  Folder f;
  // The tape's boundary 9.12 keV (line 5 of MF1/MT451) moved to 9.2112 keV.
  std::string tape = read_file(kTape);
  const std::size_t at = tape.find(" 9.120000+3 2.480000+4");
  ASSERT_NE(at, std::string::npos);
  tape.replace(at, 11, " 9.211200+3");
  f.write("moved.errorr", tape);
  ToolRun run = covtool(f, "info moved.errorr");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(line_starting(run.out, "  30 groups:"),
            "  30 groups: no named structure matches (the closest, LANL-30, is 1.0E-02 off at "
            "its boundary 9.120E+03 eV)");
}

}  // namespace
