// The library against the files it was made from: every structure of the
// data folder and of the shared source folder, boundary by boundary, read
// here with the C library's strtod, and covregrid's own table.
#include "structures/library.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "regrid/groups.hpp"
#include "runtime/stop.hpp"

namespace cov::structures {
namespace {

namespace fs = std::filesystem;

// The values of a table file: every line that is not a '#' line.
std::vector<double> values_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<double> values;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    char* end = nullptr;
    values.push_back(std::strtod(line.c_str(), &end));
    EXPECT_EQ(*end, '\0') << path << ": " << line;
  }
  return values;
}

void expect_equal(const GroupStructure& s, const std::vector<double>& source,
                  const fs::path& file) {
  ASSERT_EQ(s.boundaries.size(), source.size()) << s.name << " and " << file;
  for (std::size_t k = 0; k < source.size(); ++k) {
    ASSERT_EQ(s.boundaries[k], source[k]) << s.name << " boundary " << k << " and " << file;
  }
}

TEST(Library, EveryRowOfTheIndexEqualsItsFile) {
  std::ifstream index(COV_STRUCTURES_DATA "/index.txt");
  std::size_t rows = 0;
  for (std::string line; std::getline(index, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, file;
    fields >> name >> file;
    const GroupStructure* s = find(name);
    ASSERT_NE(s, nullptr) << name;
    expect_equal(*s, values_of(fs::path(COV_STRUCTURES_DATA) / file), file);
    ++rows;
  }
  EXPECT_EQ(rows, library().size());
}

// NJOY2016's ign-NN-NAME.txt is NAME; OpenMC's NAME.txt is NAME-OPENMC where
// NJOY2016 has other values under that name, else NAME.
TEST(Library, HoldsEveryStructureOfTheSharedSourceFolder) {
  const std::string shared = COV_SHARED_STRUCTURES;
  if (shared.empty()) GTEST_SKIP() << "the shared folder of group-structure tables is not here";
  std::size_t files = 0;
  for (const char* source : {"njoy", "openmc"}) {
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(shared) / source)) {
      std::string name = e.path().stem().string();
      if (name.starts_with("ign-")) name = name.substr(7);
      const std::vector<double> values = values_of(e.path());
      const GroupStructure* s = find(name);
      if (std::string(source) == "openmc" && find(name + "-OPENMC")) {
        s = find(name + "-OPENMC");
        ASSERT_NE(find(name)->source.find("NJOY2016"), std::string_view::npos);
      }
      ASSERT_NE(s, nullptr) << e.path();
      expect_equal(*s, values, e.path());
      ++files;
    }
  }
  EXPECT_EQ(files, 33u + 23u);
  // The three structures both sources carry with the same values are one.
  EXPECT_EQ(library().size(), files - 3 + 1);
}

TEST(Library, CovregridsOwnTableIsItsBuiltInStructureOfNsw1Is2) {
  const GroupStructure& s = named("VITAMIN-J-175-COVREGRID");
  ASSERT_EQ(s.boundaries.size(), regrid::kVitJ175.size());
  for (std::size_t k = 0; k < s.boundaries.size(); ++k) {
    // covregrid's table runs from the highest energy down.
    EXPECT_EQ(static_cast<float>(s.boundaries[k]),
              regrid::kVitJ175[regrid::kVitJ175.size() - 1 - k]);
  }
}

TEST(Library, EveryStructureIncreasesAndNamesItsSource) {
  for (const GroupStructure& s : library()) {
    EXPECT_FALSE(s.source.empty()) << s.name;
    EXPECT_GE(s.boundaries.size(), 3u) << s.name;
    for (std::size_t k = 1; k < s.boundaries.size(); ++k) {
      ASSERT_LT(s.boundaries[k - 1], s.boundaries[k]) << s.name << " boundary " << k;
    }
    EXPECT_GE(s.boundaries.front(), 0) << s.name;
  }
}

TEST(Library, NamesMatchWithoutCaseAndWithSeparatorsAlike) {
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {{"vitamin-j-175", "VITAMIN-J-175"},
               {"XMAS_172", "XMAS-172"},
               {"scale 252", "SCALE-252"},
               {"  lanl__30 ", "LANL-30"},
               {"Ecco-1968", "ECCO-1968"},
               {"vitamin j 175 openmc", "VITAMIN-J-175-OPENMC"},
               {"lanl30", "LANL-30"},
               {"GAM-II100", "GAM-II-100"}};
  for (const auto& c : cases) {
    const GroupStructure* s = find(c.typed);
    ASSERT_NE(s, nullptr) << c.typed;
    EXPECT_EQ(s->name, c.name) << c.typed;
  }
  // Every name of the library finds itself.
  for (const GroupStructure& s : library()) EXPECT_EQ(find(s.name), &s) << s.name;
  EXPECT_EQ(find("LANL31"), nullptr);
  EXPECT_EQ(find(""), nullptr);
  EXPECT_EQ(find("-"), nullptr);
}

TEST(Library, AnUnknownNameStopsWithStatus2AndTheThreeClosest) {
  try {
    named("XMAS-171");
    FAIL() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_EQ(s.text(),
              "no group structure named \"XMAS-171\"; the closest: XMAS-172, XMAS-LWPC-172, "
              "ANL-27 (covtool groups lists them all)");
  }
  // Names of the family typed, or that begin with what was typed, come first.
  const struct {
    const char* typed;
    std::vector<std::string_view> closest;
  } cases[] = {
      {"lanl", {"LANL-30", "LANL-70", "LANL-80"}},
      {"lan", {"LANL-30", "LANL-70", "LANL-80"}},
      {"vitamin-j-176", {"VITAMIN-J-175", "VITAMIN-E-174", "VITAMIN-J-42"}},
      {"scale252", {"SCALE-252", "SCALE-44", "SCALE-999"}},
      {"ukaea 1100", {"UKAEA-1102", "UKAEA-1025", "UKAEA-1067"}},
  };
  for (const auto& c : cases) EXPECT_EQ(closest_names(c.typed), c.closest) << c.typed;
}

}  // namespace
}  // namespace cov::structures
