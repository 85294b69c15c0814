// covtool run as a process, the way users run it: info on the bundled
// examples, every kind of bad input, outputs that are never partial, the
// round trips through the formats, and covregrid's libraries exported value
// for value.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::testing::run_program;
using cov::testing::source_file;
using cov::testing::write_file;

const std::string kTop = COV_SOURCE_DIR;
const std::string kBoxer = kTop + "/examples/u238-lanl30/u238-lanl30-relcov.boxer";

using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The elements of a .npy file of 8-byte reals, read from the header length on.
std::vector<double> npy_values(const std::string& bytes) {
  const std::size_t header = static_cast<unsigned char>(bytes[8]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
  std::vector<double> v;
  for (std::size_t at = 10 + header; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = u << 8 | static_cast<unsigned char>(bytes[at + k]);
    v.push_back(std::bit_cast<double>(u));
  }
  return v;
}

// The records of a binary library, each as its 4-byte words.
std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    std::uint32_t n = 0;
    for (int k = 3; k >= 0; --k) n = n << 8 | static_cast<unsigned char>(bytes[at + k]);
    records.push_back(bytes.substr(at + 4, n));
    at += 8 + n;
  }
  return records;
}

float real_at(const std::string& record, std::size_t word) {
  std::uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = u << 8 | static_cast<unsigned char>(record[4 * word + k]);
  return std::bit_cast<float>(u);
}

TEST(CovtoolInfo, TheBundledFe56BoxerFile) {
  Folder f;
  ToolRun run = covtool(f, "info '" + kTop + "/examples/files/fe56-6g.boxer'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string path = kTop + "/examples/files/fe56-6g.boxer";
  EXPECT_EQ(run.out,
            path +
                ": BOXER, relative covariances\n"
                " title: FE-56 EXAMPLE BOUNDARIES (EV)\n"
                " material  2631\n"
                "   6 groups,  1.000E-05 eV to  2.000E+07 eV\n"
                "   6 groups: no named structure matches\n"
                "     4 cases\n"
                "  CASE   MAT    MT  MAT1   MT1          ROW STD       COLUMN STD       "
                "COVARIANCE      CORRELATION  SYMMETRIC  MAX|CORR|\n"
                "     1  2631     1  2631     1           stored           stored           "
                "stored  from-covariance        yes     1.0000\n"
                "     2  2631     1  2631     2           stored           stored           "
                "stored  from-covariance          -     0.3000\n"
                "     3  2631     2  2631     2           stored           stored           "
                "stored  from-covariance        yes     1.0000\n"
                "     4  2631   102  2631   102           stored           stored           "
                "stored  from-covariance        yes     1.0000\n");
}

TEST(CovtoolExport, CsvFilesHaveOneHeaderLineAndTheValuesOfTheFile) {
  Folder f;
  ASSERT_EQ(
      covtool(f, "export '" + kTop + "/examples/files/fe56-6g.boxer' -o out --format csv").status,
      0);
  // The boundary box, increasing energy; MT 1's deviation box (-2 -2 -1 -1
  // over 1E-2, 2E-2, 3E-2, 5E-2) and the first row of its symmetric box.
  EXPECT_EQ(read_file(f / "out/groups.csv"),
            "energy_eV\n1e-05\n10\n1000\n1e+05\n1e+06\n1e+07\n2e+07\n");
  // Deviations once per reaction.
  EXPECT_EQ(read_file(f / "out/std_2631_1.csv"),
            "relative_std\n0.01\n0.01\n0.02\n0.02\n0.03\n0.05\n");
  EXPECT_FALSE(std::filesystem::exists(f / "out/case1_2631_1_2631_1_rowstd.csv"));
  const std::string relcov = read_file(f / "out/case1_2631_1_2631_1_relcov.csv");
  EXPECT_EQ(relcov.substr(0, relcov.find('\n', relcov.find('\n') + 1) + 1),
            "1,2,3,4,5,6\n1e-04,5e-05,4e-05,2e-05,3e-05,5e-05\n");
  EXPECT_EQ(lines(relcov), 7);
  // The layout's line, then the header as the first layout had it.
  const std::string index = read_file(f / "out/index.csv");
  EXPECT_EQ(index.substr(0, index.find('\n', index.find('\n') + 1)),
            "covtool-export,2\n"
            "case,MAT,MT,MAT1,MT1,row_std,row_std_from,column_std,column_std_from,relcov,"
            "relcov_from,corr,corr_from");
  EXPECT_NE(index.find("\n4,2631,102,2631,102,std_2631_102.csv,stored,std_2631_102.csv,stored,"
                       "case4_2631_102_2631_102_relcov.csv,stored,"),
            std::string::npos);
  EXPECT_EQ(lines(index), 6);
}

TEST(CovtoolErrors, OneLineNamingTheFileTheRecordAndWhatWasExpected) {
  Folder f;
  // A BOXER file whose first matrix has a control word too many: the run of
  // words goes past row NROW (the reader's stop 10).
  std::string damaged = source_file("examples/files/fe56-6g.boxer");
  const std::string words = " -1 -1 -1 -1 -1 -1 -2 -1  2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1";
  damaged.replace(damaged.find(words), words.size(),
                  " -1 -1 -1 -1 -1 -1 -2 -1  2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -9");
  write_file(f / "damaged.boxer", damaged);
  write_file(f / "notes.txt", "not a covariance file\n");
  // The ERRORR tape without its MF33, with MF33/MT102 twice, with MF3/MT102
  // twice, and with its second boundary equal to its first; the BOXER file
  // with the same fault.
  std::string no_mf33, twice, mf3_twice;
  {
    std::istringstream in(source_file("examples/u238-lanl30/u238-lanl30.errorr"));
    std::string mt102, mf3_mt102;
    for (std::string line; std::getline(in, line);) {
      if (line.substr(70, 2) != "33") no_mf33 += line + "\n";
      if (line.substr(66, 9) == "923733102") mt102 += line + "\n";
      if (line.substr(66, 9) == "9237 3102") mf3_mt102 += line + "\n";
      twice += line + "\n";
      mf3_twice += line + "\n";
      if (line.substr(66, 9) == "923733  0" && !mt102.empty()) {
        twice += mt102 + line + "\n";
        mt102.clear();
      }
      if (line.substr(66, 9) == "9237 3  0" && !mf3_mt102.empty()) {
        mf3_twice += mf3_mt102 + line + "\n";
        mf3_mt102.clear();
      }
    }
  }
  write_file(f / "no-mf33.endf", no_mf33);
  write_file(f / "twice.endf", twice);
  write_file(f / "mf3-twice.endf", mf3_twice);
  std::string tape = source_file("examples/u238-lanl30/u238-lanl30.errorr");
  tape.replace(tape.find("1.520000-1"), 10, "1.390000-4");
  write_file(f / "equal.endf", tape);
  std::string boxer = source_file("examples/u238-lanl30/u238-lanl30-relcov.boxer");
  boxer.replace(boxer.find("1.520E-01"), 9, "1.390E-04");
  write_file(f / "equal.boxer", boxer);
  // A COVERX file whose materials are known by ZA.
  std::string by_za = source_file("examples/files/fe56-6g.coverx");
  for (std::size_t at; (at = by_za.find("  2631")) != std::string::npos;) {
    by_za.replace(at, 6, " 26056");
  }
  write_file(f / "za.coverx", by_za);
  struct Bad {
    std::string arguments;
    int status;
    std::string message;  // a part of the one line
  } table[] = {
      {"info notes.txt", 2,
       "notes.txt, record 1: not a covariance file of a kind covtool reads (expected a BOXER "
       "header card"},
      {"info damaged.boxer", 2,
       "damaged.boxer, record 17: not a valid BOXER file (the BOXER box ITYPE=3 MAT=2631 MT=1 "
       "MAT1=2631 MT1=1 on unit 20 (damaged.boxer), record 13: control word 19 runs past the "
       "last row, NROW = 6)"},
      {"info missing.boxer", 2, "cannot open missing.boxer: No such file or directory"},
      {"info '" + kBoxer + "' --mt 999", 1,
       "no case of the materials and reactions selected (--mat, --mt)"},
      {"info '" + kBoxer + "' --mt 1-", 2, "--mt 1-: numbers such as 1,2,4 or ranges"},
      {"export '" + kBoxer + "' -o out --format xml", 2, "--format"},
      {"convert '" + kBoxer + "' --to boxer -o out.boxer --digits 9", 2, "--digits 9: 3 to 8"},
      {"frobnicate", 2,
       "covtool: no command \"frobnicate\"; the commands are info, export, convert, plot, "
       "report"},
      // Ranges that end at the largest integer end; so do those of its smallest.
      {"info '" + kBoxer + "' --mt 2147483646-2147483647", 1, "no case of the materials"},
      {"info '" + kBoxer + "' --mat -2147483648--2147483647", 1, "no case of the materials"},
      {"info '" + kBoxer + "' --mt 1-2147483647", 2,
       "--mt 1-2147483647: at most 100001 numbers in all"},
      // The parser checks the options before any file is opened: missing.boxer
      // is not there.
      {"info missing.boxer --absolute --correlation", 2, "--absolute excludes --correlation"},
      {"info missing.boxer --mat 9237x", 2, "--mat 9237x: numbers such as 1,2,4"},
      {"convert missing.boxer --to boxe -o out", 2,
       "--to boxe: boxer, coverx, coverx-binary, endf or hdf5 expected"},
      {"convert missing.boxer --to boxer -o out --digits 2", 2, "--digits 2: 3 to 8 expected"},
      {"export missing.boxer -o out --format xml", 2, "--format xml: npy, csv or hdf5 expected"},
      {"plot missing.boxer -o out.gif", 2, "out.gif: the picture's format comes from"},
      {"plot missing.boxer -o out.png --width 5", 2, "--width, --height: the page must be"},
      {"plot missing.boxer -o out.png --mt 2/4,5", 2, "--mt 2/4,5: a pair is two reaction"},
      {"plot missing.boxer -o out.png --what pie", 2, "--what pie: corr, cov or std expected"},
      {"groups LANL-30 --format xls", 2, "--format xls: txt, csv or npy expected"},
      {"fix missing.boxer -o out --digits 9", 2, "--digits 9: 3 to 8 expected"},
      {"export missing.boxer -o out --jobs 0", 2, "--jobs 0: 1 to 1024 expected"},
      {"plot missing.boxer -o out.png -j 1025", 2, "--jobs 1025: 1 to 1024 expected"},
      {"report missing.boxer -o out.html --jobs 0", 2, "--jobs 0: 1 to 1024 expected"},
      // Conversions that would write nothing, or what no reader takes back.
      {"convert no-mf33.endf --to boxer -o out", 1,
       "no-mf33.endf: cannot be written as BOXER: nothing to write: it holds no covariance "
       "matrix"},
      {"convert no-mf33.endf --to endf -o out", 1,
       "no-mf33.endf: cannot be written as an ENDF-6 tape: nothing to write"},
      {"convert twice.endf --to boxer -o out", 2,
       "twice.endf, line 5957: MF33/MT102 of MAT 9237 repeated: a second subsection for MAT1 "
       "9237, MT1 102 (the first at line 5877)"},
      {"info mf3-twice.endf", 2,
       "mf3-twice.endf, line 264: MF3/MT102 of MAT 9237 repeated (the first at line 257): a "
       "material holds one MF3 section per reaction"},
      {"convert za.coverx --to endf -o out", 1,
       "za.coverx: cannot be written as an ENDF-6 tape: MAT 26056 does not fit its field (1 to "
       "9999); BOXER and COVERX hold it"},
      // Boundaries that do not increase strictly, in every reader.
      {"info equal.endf", 2,
       "equal.endf: MF1/MT451 of MAT 9237: group boundary 2 (0.000139 eV) is not above "
       "boundary 1 (0.000139 eV); the boundaries increase strictly, lowest first"},
      {"info equal.boxer", 2,
       "equal.boxer, record 1 (box ITYPE 0, MAT 9237, MT 1, MAT1 9237, MT1 1): group boundary 2 "
       "(0.000139 eV) is not above boundary 1 (0.000139 eV)"},
      // Control bytes of the command line are shown escaped, not sent to the terminal.
      {"info '" + kBoxer + "' extra\"$(printf '\\033[2J')\"", 2, "extra\\x1B[2J"},
  };
  for (const Bad& bad : table) {
    SCOPED_TRACE(bad.arguments);
    ToolRun run = covtool(f, bad.arguments);
    EXPECT_EQ(run.status, bad.status);
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines(run.err), 1) << run.err;
  }
}

TEST(CovtoolOutputs, AFailedCommandLeavesNoFileAndTheEarlierOneAsItWas) {
  Folder f;
  write_file(f / "out.boxer", "earlier\n");
  // A library without its case file: BOXER cannot name its reactions.
  auto made = run_program(COVREGRID, source_file("examples/u238-lanl30/regrid-vitj175.deck"),
                          read_file(kBoxer));
  ASSERT_EQ(made.status, 0);
  write_file(f / "lib", made.file("cova.new"));
  ToolRun run = covtool(f, "convert lib --to boxer -o out.boxer");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("known by number only"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(f / "out.boxer"), "earlier\n");
  ToolRun damaged = covtool(f, "export out.boxer -o exported");
  EXPECT_EQ(damaged.status, 2);
  EXPECT_FALSE(std::filesystem::exists(f / "exported/index.csv"));
  for (const auto& entry : std::filesystem::directory_iterator(f.path)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// An output that is a file the command reads (by its name, a link, or the
// case file of a library) is refused before anything is written; the input
// stays as it was.
TEST(CovtoolOutputs, AnOutputThatIsTheInputIsRefused) {
  Folder f;
  const std::string boxer = read_file(kBoxer);
  write_file(f / "u238.boxer", boxer);
  ASSERT_EQ(symlink("u238.boxer", (f / "link").c_str()), 0);
  auto made = run_program(COVREGRID, source_file("examples/u238-lanl30/regrid-vitj175.deck"),
                          read_file(kBoxer));
  ASSERT_EQ(made.status, 0);
  write_file(f / "lib", made.file("cova.new"));
  write_file(f / "lib.cases", made.file("cova.new.cases"));
  struct Row {
    std::string arguments;
    std::string output;  // the file refused
    std::string input;
  } rows[] = {
      {"convert u238.boxer --to coverx -o u238.boxer", "u238.boxer", "u238.boxer"},
      {"convert u238.boxer --to endf -o link", "link", "u238.boxer"},
      {"report link -o u238.boxer", "u238.boxer", "link"},
      {"convert lib --to boxer -o lib.cases", "lib.cases", "lib.cases"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.arguments);
    ToolRun run = covtool(f, r.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "cannot write " + r.output + ": it is the input file " + r.input +
                           "; write the output to another file\n");
    EXPECT_EQ(read_file(f / "u238.boxer"), boxer);
    EXPECT_EQ(read_file(f / "lib.cases"), made.file("cova.new.cases"));
  }
  for (const auto& entry : std::filesystem::directory_iterator(f.path)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// The values of every exported file of two folders, file by file.
void expect_same_exports(const Folder& f, const std::string& a, const std::string& b) {
  std::string index = read_file(f / (a + "/index.csv"));
  EXPECT_EQ(index, read_file(f / (b + "/index.csv")));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(f / a)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".npy")) continue;
    EXPECT_EQ(read_file(f / (a + "/" + name)), read_file(f / (b + "/" + name))) << name;
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(CovtoolExport, ThousandsOfFilesNeedNoDescriptorEach) {
  // The whole ERRORR tape: 666 cases, 2665 files, the second time under a
  // limit of 64 open files (many shells give 1024).
  Folder f;
  const std::string tape = "'" + kTop + "/examples/u238-lanl30/u238-lanl30.errorr'";
  ASSERT_EQ(covtool(f, "export " + tape + " -o out").status, 0);
  const std::string limited = "cd '" + f.path + "' && ulimit -n 64 && '" + COVTOOL + "' export " +
                              tape + " -o limited 2> limited.err";
  ASSERT_EQ(std::system(limited.c_str()), 0) << read_file(f / "limited.err");
  EXPECT_EQ(lines(read_file(f / "limited/index.csv")), 668);
  expect_same_exports(f, "out", "limited");
}

TEST(CovtoolRoundTrip, BoxerToBoxerKeepsEveryValue) {
  Folder f;
  ASSERT_EQ(covtool(f, "export '" + kBoxer + "' -o original").status, 0);
  for (std::string digits : {"8", "4"}) {
    SCOPED_TRACE(digits + " digits");
    ASSERT_EQ(
        covtool(f, "convert '" + kBoxer + "' --to boxer --digits " + digits + " -o copy").status,
        0);
    ASSERT_EQ(covtool(f, "export copy -o copied" + digits).status, 0);
    expect_same_exports(f, "original", "copied" + digits);
  }
  // Twice converted is once converted.
  ASSERT_EQ(covtool(f, "convert copy --to boxer --digits 4 -o again").status, 0);
  EXPECT_EQ(read_file(f / "copy"), read_file(f / "again"));
}

// The correlation file holds "-0.0000" fields (correlations that round to
// zero from below): converted, every value keeps its bits, the sign of
// those zeros too.
TEST(CovtoolRoundTrip, CorrelationBoxesKeepEveryValueAndTheSignOfZero) {
  const std::string corr = kTop + "/examples/u238-lanl30/u238-lanl30-corr.boxer";
  Folder f;
  ASSERT_EQ(covtool(f, "export '" + corr + "' -o original").status, 0);
  ASSERT_EQ(
      covtool(f, "convert '" + corr + "' --to boxer --correlation-boxes --digits 4 -o copy").status,
      0);
  ASSERT_EQ(covtool(f, "export copy -o copied").status, 0);
  expect_same_exports(f, "original", "copied");
  EXPECT_NE(read_file(f / "copy").find("-0.0000"), std::string::npos);
}

// The BOXER file without its deviation boxes (ITYPE 2): covregrid then takes
// no deviations from it. Converted, it has none either, and covregrid
// writes the same library from both.
TEST(CovtoolRoundTrip, ABoxerFileWithoutDeviationsConvertsToOneWithout) {
  std::string without;
  {
    std::istringstream in(read_file(kBoxer));
    bool dropping = false;
    for (std::string line; std::getline(in, line);) {
      // A box runs from its header (a digit in column 1) to the next one.
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') dropping = line[0] == '2';
      if (!dropping) without += line + "\n";
    }
  }
  Folder f;
  write_file(f / "without.boxer", without);
  ASSERT_EQ(covtool(f, "convert without.boxer --to boxer -o converted").status, 0);
  EXPECT_EQ(read_file(f / "converted").find("\n2 "), std::string::npos);
  const std::string deck = source_file("examples/u238-lanl30/regrid-vitj175.deck");
  auto original = run_program(COVREGRID, deck, without);
  auto converted = run_program(COVREGRID, deck, read_file(f / "converted"));
  ASSERT_EQ(original.status, 0) << original.errors;
  ASSERT_EQ(converted.status, 0) << converted.errors;
  EXPECT_EQ(converted.file("cova.new"), original.file("cova.new"));
}

// The U-238 MT 18 self-covariance is positive semi-definite on the tape and
// not at four digits. numpy's eigvalsh of its 29 rows that are not zero,
// over the trace: 3.508E-11 as read; -2.459E-07 from the BOXER file written
// with four digits, -2.550E-07 from the COVERX text file (which rounds the
// 4-byte reals it holds: two elements differ). The warning says so, and
// only where the digits do it.
TEST(CovtoolConvert, WarnsWhereTheDigitsTurnASelfCovarianceIndefinite) {
  const std::string tape = "'" + kTop + "/examples/u238-lanl30/u238-lanl30.errorr' --mt 18";
  const std::string warning =
      "covtool convert: warning: " + kTop +
      "/examples/u238-lanl30/u238-lanl30.errorr, MAT 9237, MT 18: the self-covariance is "
      "positive semi-definite (smallest eigenvalue 3.51E-11 of the trace) and indefinite as "
      "written in ";
  struct Row {
    std::string options, written;  // written: empty for no warning
  } table[] = {
      {"--to boxer --digits 4",
       "BOXER, 4 significant digits (-2.46E-07 of the trace); --digits 8 "
       "keeps more\n"},
      {"--to coverx",
       "COVERX text, 4 significant digits (-2.55E-07 of the trace); --to "
       "coverx-binary keeps more\n"},
      {"--to boxer", ""},
      {"--to coverx-binary", ""},
      {"--to endf", ""},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.options);
    Folder f;
    ToolRun run = covtool(f, "convert " + tape + " " + row.options + " -o out");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, row.written.empty() ? "" : warning + row.written);
    EXPECT_TRUE(std::filesystem::exists(f / "out"));
  }
}

TEST(CovtoolRoundTrip, CovregridReadsAConvertedFileAsTheOriginal) {
  const std::string deck = source_file("examples/u238-lanl30/regrid-vitj175.deck");
  auto original = run_program(COVREGRID, deck, read_file(kBoxer));
  ASSERT_EQ(original.status, 0);
  Folder f;
  struct To {
    std::string to, deck_ibox;
  } forms[] = {{"boxer", " 0 "}, {"coverx", " 1 "}, {"coverx-binary", " -1 "}};
  for (const To& form : forms) {
    SCOPED_TRACE(form.to);
    ASSERT_EQ(covtool(f, "convert '" + kBoxer + "' --to " + form.to + " -o converted").status, 0);
    std::string converted_deck = deck;
    converted_deck.replace(converted_deck.find(" 7 0 2 "), 7, " 7" + form.deck_ibox + "2 ");
    auto run = run_program(COVREGRID, converted_deck, read_file(f / "converted"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The file's values have four digits, which every layout holds exactly.
    EXPECT_EQ(run.file("cova.new"), original.file("cova.new"));
  }
}

TEST(CovtoolRoundTrip, CovregridRegridsTheErrorrTapeAsTheOtherCodesBoxerFile) {
  const std::string deck = source_file("examples/u238-lanl30/regrid-vitj175.deck");
  auto reference = run_program(COVREGRID, deck, read_file(kBoxer));
  ASSERT_EQ(reference.status, 0);
  Folder f;
  ASSERT_EQ(covtool(f, "convert '" + kTop +
                           "/examples/u238-lanl30/u238-lanl30.errorr' "
                           "--mt 1,2,4,16,17,18,102 --to boxer --derived-deviations -o converted")
                .status,
            0);
  auto run = run_program(COVREGRID, deck, read_file(f / "converted"));
  ASSERT_EQ(run.status, 0) << run.errors;
  write_file(f / "reference.lib", reference.file("cova.new"));
  write_file(f / "tape.lib", run.file("cova.new"));
  ASSERT_EQ(covtool(f, "export reference.lib -o reference").status, 0);
  ASSERT_EQ(covtool(f, "export tape.lib -o tape").status, 0);
  // The tape's values against the four digits of the other code's file:
  // each of the 28 regridded matrices agrees within 0.1 % of its largest element.
  for (int n = 1; n <= 28; ++n) {
    const std::string name = "/case" + std::to_string(n) + "_relcov.npy";
    std::vector<double> a = npy_values(read_file(f / ("reference" + name)));
    std::vector<double> b = npy_values(read_file(f / ("tape" + name)));
    ASSERT_EQ(a.size(), 175u * 175u);
    double largest = 0, worst = 0;
    for (std::size_t e = 0; e < a.size(); ++e) {
      largest = std::max(largest, std::fabs(a[e]));
      worst = std::max(worst, std::fabs(a[e] - b[e]));
    }
    EXPECT_LE(worst, 1e-3 * largest) << "case " << n;
  }
}

TEST(CovtoolRoundTrip, CovprobeChecksTheConvertedLibraryOfACovregridRun) {
  // covregrid's result on the 175 groups, with its case file.
  auto made = run_program(COVREGRID, source_file("examples/u238-lanl30/regrid-vitj175.deck"),
                          read_file(kBoxer));
  ASSERT_EQ(made.status, 0) << made.errors;
  Folder f;
  write_file(f / "cova.new", made.file("cova.new"));
  write_file(f / "cova.new.cases", made.file("cova.new.cases"));
  ASSERT_EQ(covtool(f, "convert cova.new --to boxer -o checked.boxer").status, 0);
  ASSERT_EQ(covtool(f, "convert cova.new --to coverx -o checked.coverx").status, 0);
  const std::string deck = source_file("examples/u238-lanl30/probe-vitj175.deck");
  std::string coverx_deck = deck;
  coverx_deck.replace(coverx_deck.find(" 175 175 7 0"), 12, " 175 175 7 1");
  for (const auto& [file, probe_deck] :
       {std::pair{"checked.boxer", deck}, std::pair{"checked.coverx", coverx_deck}}) {
    SCOPED_TRACE(file);
    auto probe = run_program(COVPROBE, probe_deck, read_file(f / file));
    EXPECT_EQ(probe.status, 0) << probe.errors;
    // The seven self-covariances, each with its eigenvalues and verdict.
    std::istringstream listing(probe.listing);
    int checked = 0;
    for (std::string line; std::getline(listing, line);)
      checked += line.rfind(" This matrix is", 0) == 0;
    EXPECT_EQ(checked, 7) << probe.listing;
  }
}

TEST(CovtoolExport, EveryModeOfALibraryValueForValue) {
  for (int MODE : {0, 1, 2}) {
    SCOPED_TRACE("MODE " + std::to_string(MODE));
    std::string deck = source_file("examples/files/boxer.deck");
    deck.replace(deck.find(" 6 4 3 0 1 0 1 0 0"), 18,
                 " 6 4 3 0 1 0 " + std::to_string(MODE) + " 0 0");
    auto made = run_program(COVREGRID, deck, source_file("examples/files/fe56-6g.boxer"));
    ASSERT_EQ(made.status, 0);
    Folder f;
    write_file(f / "cova.new", made.file("cova.new"));
    ASSERT_EQ(covtool(f, "export cova.new -o out").status, 0);

    // The library read here on its own: title, boundaries, then per case its
    // two records; groups from the highest energy down, matrices column by column.
    std::vector<std::string> records = records_of(made.file("cova.new"));
    const int G = 4;
    ASSERT_EQ(records.size(), 2u + 2u * 6u);
    std::vector<double> bounds = npy_values(read_file(f / "out/groups.npy"));
    ASSERT_EQ(bounds.size(), 5u);
    for (int k = 0; k <= G; ++k) EXPECT_EQ(bounds[G - k], real_at(records[1], 1 + k));
    for (int n = 1; n <= 6; ++n) {
      const std::string& values = records[2 * n + 1];
      const std::string name = "out/case" + std::to_string(n) + "_";
      const std::size_t matrix_at = MODE == 0 ? 0 : 2 * G;
      std::vector<double> m =
          npy_values(read_file(f / (name + (MODE == 2 ? "corr.npy" : "relcov.npy"))));
      ASSERT_EQ(m.size(), 16u);
      for (int i = 1; i <= G; ++i) {
        for (int j = 1; j <= G; ++j) {
          EXPECT_EQ(m[(G - i) * G + (G - j)], real_at(values, matrix_at + (j - 1) * G + (i - 1)));
        }
      }
      if (MODE > 0) {
        std::vector<double> row = npy_values(read_file(f / (name + "rowstd.npy")));
        std::vector<double> column = npy_values(read_file(f / (name + "colstd.npy")));
        for (int g = 1; g <= G; ++g) {
          EXPECT_EQ(row[G - g], real_at(values, g - 1));
          EXPECT_EQ(column[G - g], real_at(values, G + g - 1));
        }
      }
    }
  }
}

}  // namespace
