// covtool on sensitivity data files, run as a process: info and export of
// the bundled 252-group file, and the commands and options that refuse it.
#include <gtest/gtest.h>

#include <string>

#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

const std::string kTop = COV_SOURCE_DIR;
const std::string kSdf = kTop + "/examples/sdf/HEU-MET-FAST-003-003.sdf";

int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(CovtoolSdf, InfoAndExportReadTheSensitivityFile) {
  Folder f;
  const ToolRun info = covtool(f, "info '" + kSdf + "'");
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err, "");
  EXPECT_EQ(info.out.substr(0, info.out.find('\n')),
            kSdf + ": sensitivity data file (SDF),    81 profiles,    27 of the whole model");
  EXPECT_EQ(lines(info.out), 86);

  const ToolRun exported = covtool(f, "export '" + kSdf + "' -o out --format csv");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(lines(read_file(f / "out/index.csv")), 82);
  EXPECT_EQ(lines(read_file(f / "out/profile81_92238_452_sens.csv")), 253);
  EXPECT_TRUE(f.has("out/groups.csv"));
  EXPECT_TRUE(f.has("out/response.csv"));
}

TEST(CovtoolSdf, CommandsAndOptionsForCovarianceFilesRefuseIt) {
  Folder f;
  f.write("cut.sdf", read_file(kSdf).substr(0, 20030));
  struct Bad {
    std::string arguments, message;
  } table[] = {
      {"convert '" + kSdf + "' --to boxer -o out.boxer",
       ": a sensitivity data file (SDF), not a covariance file (covtool info, export and "
       "sandwich read it)"},
      {"info '" + kSdf + "' --mt 2",
       ": a sensitivity data file (SDF); --mat, --mt, --absolute, --correlation and --cases are "
       "for covariance files"},
      {"info cut.sdf",
       // Profile 3 starts on line 269; line 289 holds its values 81 to 85.
       "cut.sdf, line 289, column 29: sensitivity 83 of 252 of profile 3 of 81 (u-234 n,n') "
       "expected, not blanks"},
  };
  for (const Bad& bad : table) {
    SCOPED_TRACE(bad.arguments);
    const ToolRun run = covtool(f, bad.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(f.has("out.boxer"));
}

}  // namespace
