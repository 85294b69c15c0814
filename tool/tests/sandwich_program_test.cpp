// covtool on sensitivity data files, run as a process: info and export of
// the bundled 252-group file, the commands and options that refuse it, and
// covtool sandwich of it with the bundled U-238 covariances: its report, its
// independence of the order of the files, and every bad input refused with
// one line and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

// Runs covtool on the sensitivity file and compares exit status, standard output, standard error
// and written files with what the bundled examples must give. Bad files are made from the good
// one, by cutting it short or by with_line(), and written into the test's Folder; between() and
// lines() take reports apart. Many expected messages name a line and a column of the bundled file,
// so changing that file means working these numbers out again.
const std::string kTop = COV_SOURCE_DIR;
const std::string kSdf = kTop + "/examples/sdf/HEU-MET-FAST-003-003.sdf";
const std::string kTape = kTop + "/examples/u238-lanl30/u238-lanl30.errorr";
const std::string kCarbon = kTop + "/examples/regrid/c12-lanl30.boxer";

// Counts newlines, not pieces of text: a last line without a newline is not counted. A count of 1
// for an error therefore also says that the message ends its line.
int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The lines of the text from the one that begins with `first` to the one
// that begins with `last`.
std::string between(const std::string& text, const std::string& first, const std::string& last) {
  // The newline in front ties the match to the start of a line, so the very first line of the text
  // is never found. It also stays in the result, while the newline after the last line is left
  // off; lines() of the result is thus the number of lines with both ends included. If either line
  // is missing the result is empty.
  const std::size_t from = text.find("\n" + first);
  const std::size_t to = text.find("\n" + last, from);
  if (from == std::string::npos || to == std::string::npos) return {};
  return text.substr(from, text.find('\n', to + 1) - from);
}

// The SDF with line `n` (from 1) replaced.
std::string with_line(int n, const std::string& by) {
  std::string text = read_file(kSdf);
  std::size_t at = 0;
  for (int k = 1; k < n; ++k) at = text.find('\n', at) + 1;
  return text.replace(at, text.find('\n', at) - at, by);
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
  // One line for each of the 81 profiles and a header.
  EXPECT_EQ(lines(read_file(f / "out/index.csv")), 82);
  // The name is made of the number of the profile, its ZA and its MT. The file has a header and
  // one line for each of the 252 groups.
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
  // Only the convert row names an output, so a single check after the loop is enough.
  EXPECT_FALSE(f.has("out.boxer"));
}

TEST(CovtoolSandwich, TheU238TapeOntoTheGroupsOfTheSdf) {
  Folder f;
  // covregrid's lethargy weights (the tape's cross sections would make the
  // default cross-section weights).
  const ToolRun run = covtool(f, "sandwich '" + kSdf + "' '" + kTape + "' --weight lethargy");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            kSdf +
                ": \"sphere_model_3.sdf\", k-eff from the forward case 1.004413 +/- 0.000189, "
                "252 groups from 1.000E-05 to 2.000E+07 eV");
  EXPECT_NE(run.out.find("\n covariances: " + kTape +
                         " (ENDF-6 tape, 30 groups from 1.390E-04 to 1.700E+07 eV), regridded "
                         "onto these groups (lethargy weights)\n"),
            std::string::npos);
  // Five blocks (MT 2, 4, 16, 18, 102): ten terms, and five null pairs of
  // the tape; the tape holds no nubar nor chi.
  const std::string table = between(run.out, "  nuclide", "  (and 5 pairs");
  EXPECT_EQ(lines(table), 12) << run.out;  // the header, ten terms, the null pairs
  EXPECT_NE(run.out.find("\n total: relative variance"), std::string::npos);
  EXPECT_NE(run.out.find("\n  u-238 nubar (ZA 92238, MT 452, line 2813): no covariances of MT 452 "
                         "for MAT 9237 in the covariance files\n"),
            std::string::npos);
  // Both numbers are starting lines: 5781 is where profile 55 begins and 8537 where profile 81,
  // the last, begins, which makes 27 profiles.
  EXPECT_NE(run.out.find("\n  27 profiles of unit -10, region 0 (lines 5781-8537): a part of the "
                         "model; the whole model's profiles enter\n"),
            std::string::npos);
  // The groups above 17 MeV and below 1.39E-4 eV, outside the tape's.
  EXPECT_EQ(run.err, "covtool: " + kTape +
                         ": the output groups reach beyond the input groups (1.39E-04 to 1.70E+07 "
                         "eV): above 1.70E+07 eV and below 1.39E-04 eV they take the values of the "
                         "nearest input group\n");

  // -o writes the same report.
  EXPECT_EQ(
      covtool(f, "sandwich '" + kSdf + "' '" + kTape + "' --weight lethargy -o report.txt").status,
      0);
  EXPECT_EQ(read_file(f / "report.txt"), run.out);

  // By default the tape's cross sections weigh, with ERRORR's flux.
  const ToolRun weighted = covtool(f, "sandwich '" + kSdf + "' '" + kTape + "'");
  EXPECT_EQ(weighted.status, 0) << weighted.err;
  EXPECT_NE(weighted.out.find("regridded onto these groups (cross-section weights, flux "
                              "njoy-iwt-6)\n"),
            std::string::npos)
      << weighted.out;
  // --flux is refused without an explicit --weight cross-section, even though these weights are
  // the default for this tape.
  EXPECT_EQ(covtool(f, "sandwich '" + kSdf + "' '" + kTape + "' --flux 1/E").status, 2);
}

TEST(CovtoolSandwich, TheOrderOfTheCovarianceFilesChangesNothing) {
  Folder f;
  // The carbon file gives no ZA for its MAT 1306, so --mat has to tie it to ZA 6000.
  const std::string one =
      "sandwich '" + kSdf + "' '" + kTape + "' '" + kCarbon + "' --mat 6000=1306";
  const std::string other =
      "sandwich '" + kSdf + "' '" + kCarbon + "' '" + kTape + "' --mat 6000=1306";
  for (const std::string format : {"text", "csv"}) {
    SCOPED_TRACE(format);
    const ToolRun a = covtool(f, one + " --format " + format);
    const ToolRun b = covtool(f, other + " --format " + format);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // The CSV output must agree to the last character. Of the text report only the part from the
    // header of the table to the total is compared.
    if (format == "csv") {
      EXPECT_EQ(a.out, b.out);
    } else {
      EXPECT_EQ(between(a.out, "  nuclide", " total:"), between(b.out, "  nuclide", " total:"));
      // No carbon profile enters, so the second file adds no term, but the report has to say so.
      EXPECT_NE(a.out.find(kCarbon + ": MAT 1306 MT 2, 4: no profile enters for these reactions"),
                std::string::npos);
    }
  }
}

// The options of the reading: --cases names a library's case file, and
// --absolute reads a tape of absolute covariances (made relative with its
// MF3 cross sections, so that the same tape gives another sum).
TEST(CovtoolSandwich, ReadsTheCovarianceFilesAsTheOptionsSay) {
  Folder f;
  // Regridding onto LANL-30, the tape's own groups, leaves the covariances as they were, which is
  // why the terms of the library and of the tape can be compared as text.
  ASSERT_EQ(covtool(f, "regrid '" + kTape + "' --groups LANL-30 --mt 2,102 -o u.lib").status, 0);
  // covtool writes the case file beside the library as u.lib.cases. Moved away, it can be found
  // only through --cases.
  std::filesystem::rename(f / "u.lib.cases", f / "elsewhere.cases");
  const std::string sandwich = "sandwich '" + kSdf + "' --weight lethargy ";
  const ToolRun library = covtool(f, sandwich + "u.lib --cases elsewhere.cases");
  ASSERT_EQ(library.status, 0) << library.err;
  // Its terms are the tape's, which it was regridded from onto the tape's groups.
  const ToolRun tape = covtool(f, sandwich + "'" + kTape + "'");
  ASSERT_EQ(tape.status, 0) << tape.err;
  // Gives the line that begins with `start`, with the newline before it, or an empty string if
  // there is none. The check against "" in the loop is needed because two missing lines would
  // compare equal.
  const auto line_of = [](const std::string& out, const std::string& start) {
    const std::size_t at = out.find("\n" + start);
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at + 1) - at);
  };
  for (const char* term : {"  u-238   elastic     2  u-238   elastic     2",
                           "  u-238   elastic     2  u-238   n,gamma   102"}) {
    EXPECT_NE(line_of(library.out, term), "") << library.out;
    EXPECT_EQ(line_of(library.out, term), line_of(tape.out, term));
  }
  const ToolRun absolute = covtool(f, sandwich + "'" + kTape + "' --absolute");
  ASSERT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_NE(line_of(absolute.out, " total:"), line_of(tape.out, " total:"));
}

TEST(CovtoolSandwich, BadInputEndsWithOneLineAndWritesNothing) {
  Folder f;
  const std::string sdf = read_file(kSdf);
  f.write("cut.sdf", sdf.substr(0, sdf.size() / 2));
  f.write("more.sdf",
          with_line(3,
                    "        82   number of sensitivity profiles          27 are region "
                    "integrated"));
  f.write("fewer.sdf",
          with_line(3,
                    "        80   number of sensitivity profiles          27 are region "
                    "integrated"));
  f.write("groups.sdf", with_line(2, "       251 number of neutron groups"));
  // A library whose case file is elsewhere.
  ASSERT_EQ(covtool(f, "regrid '" + kTape + "' --groups LANL-30 --mt 2,102 -o u.lib").status, 0);
  std::filesystem::rename(f / "u.lib.cases", f / "elsewhere.cases");
  f.write("nan.sdf", with_line(62,
                               "  2.413700E-05  4.135305E-05           NaN  3.731061E-04  "
                               "1.690013E-04"));
  const std::string cov = " '" + kTape + "'";
  struct Bad {
    std::string arguments;
    // In this table 1 stands for input that could be read but left no profile matched to any
    // covariances, and 2 for a file, an argument or a combination of files that is refused.
    int status;
    std::string message;
  } table[] = {
      // Profile 41 starts on line 4297, its sensitivities on line 4301.
      {"sandwich cut.sdf" + cov, 2,
       "cut.sdf, line 4327, column 15: sensitivity 132 of 252 of profile 41 of 81 (u-235 "
       "fission) expected, not blanks"},
      {"sandwich more.sdf" + cov, 2,
       "more.sdf, line 8643, column 1: the first line of profile 82 of 82 expected, not a blank "
       "line: line 3 counts 82 profiles, the file holds 81"},
      {"sandwich fewer.sdf" + cov, 2,
       "fewer.sdf, line 8537, column 1: a blank line or the end of the file expected after the "
       "last profile that line 3 counts (80), not 'u-238        nubar': the file holds more "
       "profiles than it counts"},
      {"sandwich groups.sdf" + cov, 2,
       "groups.sdf, line 56, column 29: 2 values expected on this line (boundary 252 of 252 (NG + "
       "1 for 251 groups) is its last), but it goes on"},
      {"sandwich nan.sdf" + cov, 2,
       "nan.sdf, line 62, column 29: sensitivity 8 of 252 of profile 1 of 81 (u-234 total): 'NaN' "
       "is not a finite number"},
      {"sandwich '" + kTape + "'" + cov, 2,
       kTape + ": not a sensitivity data file (SDF); covtool sandwich SDF COVFILE ..."},
      {"sandwich '" + kSdf + "' '" + kSdf + "'", 2,
       kSdf + ": a sensitivity data file (SDF), not a covariance file"},
      {"sandwich '" + kSdf + "' missing.tape", 2, "cannot open missing.tape"},
      {"sandwich '" + kSdf + "'" + cov + cov, 2,
       kTape + " and " + kTape +
           " both hold covariances of ZA 92238 MT 2: give each reaction's covariances in one file"},
      {"sandwich '" + kSdf + "'" + cov + " --mat 92238", 2,
       "--mat 92238: ZA=MAT expected, such as 92238=9237"},
      {"sandwich '" + kSdf + "' '" + kCarbon + "'", 1,
       kSdf + ": no profile is matched to covariances of the files (" + kCarbon +
           ": MAT 1306 MT 2, 4: the file gives no ZA for MAT 1306 (--mat ZA=1306 names it))"},
      {"sandwich '" + kSdf + "'" + cov + " --pairs some", 2, "--pairs"},
      {"sandwich '" + kSdf + "' u.lib", 1,
       kSdf + ": no profile is matched to covariances of the files (u.lib: 3 cases: the file "
              "does not name their reactions (a covregrid library without its case file: "
              "--cases names it))"},
      {"sandwich '" + kSdf + "' u.lib u.lib --cases elsewhere.cases", 2,
       "--cases elsewhere.cases: the case file of one library, and 2 of the covariance files are "
       "libraries"},
      {"sandwich '" + kSdf + "'" + cov + " --correlation", 2, "--correlation"},
  };
  // Every row gets an output file, so that each refusal is also checked for leaving none behind.
  // No row may name its own -o.
  for (const Bad& bad : table) {
    SCOPED_TRACE(bad.arguments);
    const ToolRun run = covtool(f, bad.arguments + " -o out.txt");
    EXPECT_EQ(run.status, bad.status);
    // Only a part of the message is searched for, but the next check holds the whole of standard
    // error to one line.
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(f.has("out.txt"));
  }
}

}  // namespace
