// covtool check, fix and sample run as processes: the statuses of --strict,
// a repair that is not needed, and every kind of bad input, which ends with
// one line and leaves no file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_program.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::testing::source_file;
using cov::testing::write_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

const std::string kTop = COV_SOURCE_DIR;
// The single quotes are part of the string: it is pasted into a command line that a shell splits,
// and a source folder with a space in its path must stay one argument. As it stands, the string is
// no path for opening the file directly.
const std::string kTape = "'" + kTop + "/examples/u238-lanl30/u238-lanl30.errorr'";
const std::string kBoxer = "'" + kTop + "/examples/u238-lanl30/u238-lanl30-relcov.boxer'";

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. An
// expected count of 1 therefore also requires the message to end its line.
int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(CovtoolCheck, StrictGivesThreeForAGenuinelyIndefiniteJointMatrixOnly) {
  Folder f;
  const ToolRun indefinite = covtool(f, "check " + kTape + " --strict");
  EXPECT_EQ(indefinite.status, 3);
  EXPECT_NE(indefinite.out.find("verdict: not positive semi-definite\n"), std::string::npos);
  // Under --strict the verdict appears twice: in the report on standard output, and as a message
  // on standard error that goes with status 3.
  EXPECT_NE(indefinite.err.find("not positive semi-definite beyond round-off"), std::string::npos);
  // MT 16 and 17 together are semi-definite; MT 18 on the 7-digit tape too,
  // MT 1 within the round-off of its digits.
  for (const char* mts : {"16,17", "18", "1"}) {
    SCOPED_TRACE(mts);
    const ToolRun fine = covtool(f, "check " + kTape + " --mt " + mts + " --strict");
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
  }
  // Shows that MT 1 passed --strict above through the round-off allowance.
  EXPECT_NE(covtool(f, "check " + kTape + " --mt 1").out.find("within round-off"),
            std::string::npos);
  EXPECT_EQ(covtool(f, "check " + kTape).status, 0);  // without --strict
}

TEST(CovtoolFix, AMatrixSemiDefiniteWithinRoundOffIsWrittenUnchanged) {
  Folder f;
  const ToolRun run = covtool(f, "fix " + kBoxer + " --mt 16,17 --method clip -o same.boxer");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("written unchanged"), std::string::npos) << run.out;
  // Converting the same selection gives the reference bytes, so any change made by the repair step
  // would show as a difference.
  const ToolRun converted =
      covtool(f, "convert " + kBoxer + " --mt 16,17 --to boxer -o conv.boxer");
  ASSERT_EQ(converted.status, 0);
  EXPECT_EQ(read_file(f / "same.boxer"), read_file(f / "conv.boxer"));
}

TEST(CovtoolFix, TheRepairedFileIsSemiDefiniteWhenReadBackAndHighamKeepsDeviations) {
  Folder f;
  const ToolRun run = covtool(f, "fix " + kTape + " --mt 2,4 --method higham -o fixed.errorr");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("MAT 9237 MT    2  unchanged"), std::string::npos) << run.out;
  // A second process judges the file as written, so the rounding of the values to the tape's
  // digits is covered as well as the repair in memory.
  const ToolRun check = covtool(f, "check fixed.errorr --strict");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST(CovtoolJointCommands, BadInputEndsWithOneLineAndNoFile) {
  Folder f;
  // A tape whose matrices are all zero: MT 37's self-covariance alone.
  write_file(f / "notes.txt", "not a covariance file\n");
  // Each message is a substring to be found in standard error. The rows on missing.errorr, a file
  // that is never made, expect the complaint about the option, so options must be checked before
  // the file is opened. The size in the row of 100000000 samples is 100000000 x 1080 x 8 bytes =
  // 8.64E11 bytes, or 804.7 GiB; the limit of 2147483648 values would allow 1988410 samples of
  // 1080 rows.
  struct Bad {
    std::string arguments;
    int status;
    std::string message;
  } table[] = {
      {"check " + kTape + " --mt 999", 1, "no case of the materials and reactions selected"},
      {"check " + kTape + " --mt 37", 2, "every covariance selected is zero throughout"},
      {"check notes.txt", 2, "not a covariance file of a kind covtool reads"},
      {"check missing.errorr --format xml", 2, "--format xml: text or json expected"},
      {"fix missing.errorr --method magic -o out", 2, "--method magic: clip, higham or jitter"},
      {"fix " + kTape + " --method clip", 2, "-o"},
      {"fix " + kTape + " --method higham -o out --tolerance 0", 2, "--tolerance"},
      {"sample " + kTape + " -n 0 --seed 1 -o out", 2, "-n 0: a whole number from 1"},
      {"sample " + kTape + " -n -5 --seed 1 -o out", 2, "-n -5: a whole number from 1"},
      {"sample " + kTape + " -n 10 --seed 1.5 -o out", 2, "--seed 1.5: a whole number from 0"},
      {"sample " + kTape + " -n 10 --seed x -o out", 2, "--seed x: a whole number from 0"},
      {"sample " + kTape + " -n 10 --seed -1 -o out", 2, "--seed -1: a whole number from 0"},
      {"sample " + kTape + " -n 100000000 --seed 1 -o out", 2,
       "-n 100000000: 100000000 samples of 1080 rows would take 804.7 GiB in samples.npy; at "
       "most 2147483648 values (16.0 GiB)"},
      {"sample " + kTape + " -n 10 --seed 1 -o out", 1,
       "the joint matrix is not positive semi-definite beyond round-off (smallest eigenvalue "
       "-1.5605E-02); covtool check shows where, and --repair higham or --repair clip"},
      {"sample " + kTape + " -n 10 --seed 1 -o out --jobs 0", 2, "--jobs 0: 1 to 1024"},
      {"sample " + kTape + " -n 10 --seed 1 -o out --distribution gamma", 2,
       "--distribution gamma: normal or lognormal expected"},
  };
  for (const Bad& bad : table) {
    SCOPED_TRACE(bad.arguments);
    const ToolRun run = covtool(f, bad.arguments);
    EXPECT_EQ(run.status, bad.status);
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines(run.err), 1) << run.err;
    // The rows share one folder, so an output left by one of them would also fail the rows after
    // it.
    EXPECT_FALSE(std::filesystem::exists(f / "out"));
  }
}

// A report that cannot be written ends the command with status 2, however
// long it is (the JSON report of the tape is far longer than stdio's buffer).
TEST(CovtoolJointCommands, AReportThatCannotBeWrittenIsAFailure) {
  // Opening /dev/full succeeds, but each write to it fails as on a full disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Folder f;
  // A short report can sit in stdio's buffer until the final flush, where the error first shows; a
  // long one fails while it is still being written. Both must end alike.
  for (const std::string& arguments :
       {"check " + kTape + " --mt 1", "check " + kTape, "check " + kTape + " --format json",
        "fix " + kTape + " --mt 2 --method clip -o fixed.errorr"}) {
    SCOPED_TRACE(arguments);
    // Standard output has to go to /dev/full, so the command line is built here; the cd puts
    // covtool.err and fixed.errorr in the scratch folder.
    const std::string command =
        "cd '" + f.path + "' && '" + COVTOOL + "' " + arguments + " > /dev/full 2> covtool.err";
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512. WEXITSTATUS is meaningful only once WIFEXITED holds.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_EQ(read_file(f / "covtool.err"), "standard output: cannot be written\n");
  }
}

}  // namespace
