// Recognition of a file's structure: every table of the library recognised
// as itself, the copies files hold (4-byte reals, 7 and 4 significant
// digits, a lowest boundary in place of 0 eV), and boundaries that are not a
// named structure.
#include "structures/recognition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "structures/library.hpp"

namespace cov::structures {
namespace {

std::vector<double> boundaries_of(std::string_view name) {
  const GroupStructure& s = named(name);
  return {s.boundaries.begin(), s.boundaries.end()};
}

// Each boundary as printed with `digits` significant digits, as a file of
// that many digits holds it. (The relative differences below are numpy's
// for the same copies.)
std::vector<double> at_digits(std::vector<double> b, int digits) {
  for (double& v : b) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
    v = std::strtod(text, nullptr);
  }
  return b;
}

TEST(Recognition, EveryStructureOfTheLibraryIsItself) {
  for (const GroupStructure& s : library()) {
    const Recognition r = recognise(s.boundaries);
    ASSERT_EQ(r.match, &s) << s.name << " taken for " << (r.match ? r.match->name : "none");
    EXPECT_EQ(r.worst, 0) << s.name;
    EXPECT_EQ(recognition_text(r), std::string(s.name) + " (every boundary exact)");
  }
}

TEST(Recognition, CopiesOfAStructureAsFilesHoldThem) {
  const struct {
    const char* what;
    std::vector<double> boundaries;
    const char* text;
  } cases[] = {
      {"4-byte reals (BOXER, COVERX, a library)",
       [] {
         std::vector<double> b = boundaries_of("LANL-187");
         for (double& v : b) v = static_cast<float>(v);
         return b;
       }(),
       "LANL-187 (every boundary within 5.5E-08)"},
      {"7 significant digits (an ERRORR tape)", at_digits(boundaries_of("LANL-187"), 7),
       "LANL-187 (every boundary within 3.6E-07)"},
      {"4 significant digits (a 4-digit BOXER file)", at_digits(boundaries_of("VITAMIN-J-175"), 4),
       "VITAMIN-J-175 (every boundary at 4 significant digits or within 1.0E-04; the farthest "
       "4.7E-04 off)"},
      {"1E-5 eV in place of 0 eV (an SDF file)",
       [] {
         std::vector<double> b = boundaries_of("SCALE-252");
         b[0] = 1e-5;
         return b;
       }(),
       "SCALE-252 (every boundary exact; the lowest in place of 0 eV)"},
      {"covregrid's table as 4-byte reals",
       [] {
         std::vector<double> b = boundaries_of("VITAMIN-J-175-COVREGRID");
         for (double& v : b) v = static_cast<float>(v);
         return b;
       }(),
       "VITAMIN-J-175-COVREGRID (every boundary within 5.4E-08)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recognition_text(recognise(c.boundaries)), c.text) << c.what;
  }
}

TEST(Recognition, ABoundaryMovedByOnePercentIsNotTheStructure) {
  std::vector<double> b = boundaries_of("LANL-30");
  b[12] *= 1.01;
  const Recognition r = recognise(b);
  EXPECT_EQ(r.match, nullptr);
  EXPECT_EQ(r.nearest, find("LANL-30"));
  EXPECT_EQ(r.worst_boundary, 12);
  EXPECT_EQ(recognition_text(r),
            "no named structure matches (the closest, LANL-30, is 1.0E-02 off at its boundary "
            "9.120E+03 eV)");
  // Just within the tolerance, and just beyond it.
  b = boundaries_of("LANL-30");
  b[12] *= 1 + 0.9e-4;
  EXPECT_EQ(recognise(b).match, find("LANL-30"));
  b[12] = named("LANL-30").boundaries[12] * (1 + 1.1e-4);
  EXPECT_EQ(recognise(b).match, nullptr);
}

TEST(Recognition, AStructureOfNoNamedGroupCount) {
  const std::vector<double> b = {1e-5, 1, 1e3, 1e5, 1e6, 2e7};
  EXPECT_EQ(recognition_text(recognise(b)), "no named structure matches");
  EXPECT_EQ(recognition_text(recognise(std::vector<double>{})), "no named structure matches");
}

}  // namespace
}  // namespace cov::structures
