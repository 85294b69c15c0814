// covtool's HDF5 files as processes write and read them: every command reads
// an HDF5 export as it reads the file it was made from, and every refusal
// (bad options, a damaged file, a matrix that cannot be factored) is one
// line that leaves no file behind and an earlier file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::testing::write_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

const std::string kTop = COV_SOURCE_DIR;
const std::string kTape = "'" + kTop + "/examples/u238-lanl30/u238-lanl30.errorr'";

// The files of the folder but covtool's standard output and error.
std::vector<std::string> files(const Folder& f) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(f.path)) {
    const std::string name = entry.path().filename().string();
    if (name != "covtool.out" && name != "covtool.err") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A report without its first line (the file, its kind and its precision).
std::string after_first_line(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST(CovtoolHdf5, EveryCommandReadsTheExportAsTheFileItCameFrom) {
  Folder f;
  ASSERT_EQ(covtool(f, "export " + kTape + " --format hdf5 -o u238.h5").status, 0);
  EXPECT_EQ(files(f), std::vector<std::string>{"u238.h5"});
  // The joint check: the same matrix, the same spectrum, the same verdicts
  // (the 7-digit values are kept exactly, and so is their round-off bound).
  const ToolRun tape = covtool(f, "check " + kTape + " --mt 1,2,4,18");
  const ToolRun h5 = covtool(f, "check u238.h5 --mt 1,2,4,18");
  ASSERT_EQ(h5.status, 0) << h5.err;
  EXPECT_EQ(after_first_line(h5.out), after_first_line(tape.out));
  EXPECT_EQ(h5.out.substr(0, h5.out.find('\n')), "u238.h5: HDF5, values of 7 significant digits");
  // A picture, a conversion, and the HDF5 file of the HDF5 file.
  EXPECT_EQ(covtool(f, "plot u238.h5 --mt 2 -o mt2.png").status, 0);
  EXPECT_EQ(covtool(f, "convert u238.h5 --to endf -o u238.endf").status, 0);
  EXPECT_EQ(covtool(f, "convert u238.h5 --to hdf5 -o again.h5").status, 0);
  // Every case and every cross section of the tape, as info lists them.
  auto lines_from_cases = [](const std::string& text) {
    return text.substr(text.find(" cross sections"));
  };
  std::string listed = lines_from_cases(covtool(f, "info " + kTape).out);
  std::string again = lines_from_cases(covtool(f, "info again.h5").out);
  const std::string note = " note: written from HDF5 u238.h5\n";
  ASSERT_NE(again.find(note), std::string::npos) << again;
  again.erase(again.find(note), note.size());
  EXPECT_EQ(again, listed);
}

// covregrid's tape of carbon's ENDF/B-V MAT 1306 holds the ZA the ENDF-6
// rule gives, that of aluminium: the HDF5 group is named by the MAT, and the
// file says where its ZA came from, so reading it back still marks it.
TEST(CovtoolHdf5, AZaDerivedFromTheMatNamesNoGroupAndStaysMarked) {
  cov::testing::ProgramRun tape =
      cov::testing::run_program(COVREGRID, read_file(kTop + "/examples/regrid/c12-endf.deck"),
                                read_file(kTop + "/examples/regrid/c12-lanl30.boxer"));
  ASSERT_EQ(tape.status, 0) << tape.errors;
  Folder f;
  ToolRun run = covtool(f, "convert '" + tape.folder + "/cova.new' --to hdf5 -o c.h5");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = read_file(f / "c.h5");
  EXPECT_NE(bytes.find("MAT1306"), std::string::npos);
  EXPECT_EQ(bytes.find("Al20"), std::string::npos);
  run = covtool(f, "info c.h5");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ZA  13020.0 (from MAT by the ENDF-6 rule)"), std::string::npos)
      << run.out;
}

TEST(CovtoolHdf5, RefusalsAreOneLineAndLeaveNoFile) {
  Folder f;
  write_file(f / "old.h5", "the earlier file\n");
  write_file(f / "damaged.h5", std::string("\x89HDF\r\n\x1a\n", 8) + std::string(100, '\x01'));
  const struct Row {
    std::string arguments;
    int status;
    std::string message;
  } table[] = {
      {"export " + kTape + " --format npy --deflate 3 -o out", 2,
       "--factor, --repair and --deflate are options of an HDF5 output"},
      {"convert " + kTape + " --to hdf5 --repair higham -o old.h5", 2,
       "--repair names the repair of a matrix factored with --factor cholesky or eigen"},
      {"convert " + kTape + " --to hdf5 --deflate 10 -o old.h5", 2, "--deflate 10: 0 to 9"},
      // The U-238 joint matrix is indefinite beyond round-off.
      {"export " + kTape + " --format hdf5 --factor cholesky -o old.h5", 1,
       "the joint matrix of MAT 9237 is not positive semi-definite beyond round-off"},
      {"info damaged.h5", 2, "damaged.h5: not an HDF5 file that can be read (HDF5: "},
      {"export damaged.h5 --absolute -o out", 2, "damaged.h5: an HDF5 file says what it holds"},
      {"export '" + kTop + "/examples/sdf/HEU-MET-FAST-003-003.sdf' --format hdf5 -o old.h5", 2,
       "a sensitivity data file (SDF); its profiles are exported as npy or csv"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.arguments);
    write_file(f / "old.h5", "the earlier file\n");
    const ToolRun run = covtool(f, row.arguments);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(read_file(f / "old.h5"), "the earlier file\n");
    EXPECT_EQ(files(f), (std::vector<std::string>{"damaged.h5", "old.h5"}));
  }
}

}  // namespace
