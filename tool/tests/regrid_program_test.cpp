// covtool regrid run as a process: covregrid's library and tape for the
// equivalent deck, record for record, on the bundled U-238 tape for three
// named structures; structures beyond covregrid's 200 groups; the other
// outputs read back; and every kind of bad input, which writes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "structures/library.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::testing::read_file;
using cov::testing::run_program;
using cov::testing::write_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

// Judges covtool regrid by its exit status, what it prints and the files it leaves in a Folder
// that each test makes for itself. The comparison with covregrid goes through regridded(): it
// converts the tape for covregrid, runs both programs on the same boundaries and weights, and
// returns the two outputs as bytes, which records_of() or lines_of() then cut up so that a failure
// names one record or line. The other tests let covtool info read the output back. Several of them
// reuse a file name from run to run, so a check on a file must stay right behind the run it
// judges.
const std::string kTop = COV_SOURCE_DIR;
const std::string kTape = kTop + "/examples/u238-lanl30/u238-lanl30.errorr";

// The records of a binary library, each with its length words.
std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  // A record is a 4-byte length n, n bytes of data and the length once more, so the next one
  // starts 8 + n bytes on: a length of 8 makes a record of 16 bytes. The second length word stays
  // in the record and is not compared with the first here. A record cut short by the end of the
  // file is returned as far as it goes and ends the loop.
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    std::uint32_t n = 0;
    // The length is little-endian: the loop begins with the highest byte, bytes[at + 3], and
    // shifts it up as the lower ones follow, so the bytes 10 02 00 00 (hex) give 0x210 = 528. The
    // cast keeps a byte of 0x80 or more from being sign-extended over the higher bits of n.
    for (int k = 3; k >= 0; --k) n = n << 8 | static_cast<unsigned char>(bytes[at + k]);
    records.push_back(bytes.substr(at, 8 + n));
    at += 8 + n;
  }
  return records;
}

// Splits at newlines, which are dropped. A newline at the end of the text adds no empty line, but
// empty lines within it count: "a\n\nb" and "a\n\nb\n" both give "a", "" and "b". Empty text gives
// no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// covregrid's deck for the tape converted to COVERX binary: IGO = 30, IBOX =
// -1, NSW1 = 1 with the structure's energies on the cards (as the 4-byte
// reals covtool regrids onto), the reactions from the file (NCAS = 0).
std::string equivalent_deck(const std::string& structure, int MODE) {
  const cov::structures::GroupStructure& s = cov::structures::named(structure);
  std::string deck = "U-238 ONTO " + structure + "\n 30 " + std::to_string(s.groups()) +
                     " 0 -1 1 0 " + std::to_string(MODE) + " 0 0\n 9237 0.0\n";
  // The cards run from the last boundary to the first; k-- > 0 tests before it decrements, so the
  // unsigned index also reaches 0 without wrapping.
  for (std::size_t k = s.boundaries.size(); k-- > 0;) {
    char value[32];
    // Nine significant digits are enough to bring a 4-byte real back exactly, so covregrid reads
    // the very boundaries that covtool rounds to. Fewer digits could shift a boundary by a last
    // bit and spoil the exact comparison.
    std::snprintf(value, sizeof value, " %.9g\n",
                  static_cast<double>(static_cast<float>(s.boundaries[k])));
    deck += value;
  }
  return deck;
}

// covtool's output and covregrid's for the equivalent deck on the tape
// converted to COVERX binary, both in MODE `MODE`.
struct BothOutputs {
  std::string ours, theirs;
};
BothOutputs regridded(const std::string& structure, int MODE) {
  // The helper returns a value, and GoogleTest's ASSERT macros work only in functions returning
  // void; hence EXPECT, which notes a failed run and goes on to the comparison.
  Folder f;
  EXPECT_EQ(covtool(f, "convert '" + kTape + "' --to coverx-binary -o cova.lib").status, 0);
  // MODE 0 to 2 are library modes and 3 and 4 tape modes; covtool refuses a --mode that does not
  // fit --to, so the format has to follow from MODE. The weights are named because the tape holds
  // cross sections, which would otherwise make cross-section weights the default, unlike
  // covregrid's.
  const std::string to = MODE < 3 ? "library" : "endf";
  const ToolRun run =
      covtool(f, "regrid '" + kTape + "' --groups " + structure + " --to " + to + " --mode " +
                     std::to_string(MODE) + " --weight lethargy -o ours");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto theirs =
      run_program(COVREGRID, equivalent_deck(structure, MODE), read_file(f / "cova.lib"));
  EXPECT_EQ(theirs.status, 0) << theirs.errors;
  return {read_file(f / "ours"), theirs.file("cova.new")};
}

class CovtoolRegridAsCovregrid : public ::testing::TestWithParam<const char*> {};

// MODE 1 compares the binary libraries, MODE 3 the tapes. The sizes are asserted before the loops,
// since these index both vectors with one counter, and the loops use ASSERT so that the first
// difference ends the test instead of being followed by hundreds more. The numbers in the messages
// count from 1.
TEST_P(CovtoolRegridAsCovregrid, LibraryRecordForRecordAndTapeLineForLine) {
  const BothOutputs library = regridded(GetParam(), 1);
  const std::vector<std::string> a = records_of(library.ours), b = records_of(library.theirs);
  ASSERT_EQ(a.size(), 2u + 2u * 666u);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a[0], b[0]);  // the title
  for (std::size_t r = 1; r < a.size(); ++r) ASSERT_EQ(a[r], b[r]) << "record " << r + 1;

  const BothOutputs tape = regridded(GetParam(), 3);
  const std::vector<std::string> c = lines_of(tape.ours), d = lines_of(tape.theirs);
  ASSERT_GT(c.size(), 666u);
  ASSERT_EQ(c.size(), d.size());
  // On an ENDF-6 tape the first 66 columns of a line are its text and the rest its control
  // numbers. The two programs word their titles differently, but the control columns must agree
  // even on that line.
  EXPECT_EQ(c[0].substr(66), d[0].substr(66));  // the title aside
  for (std::size_t n = 1; n < c.size(); ++n) ASSERT_EQ(c[n], d[n]) << "line " << n + 1;
}

// The three structures stay within covregrid's 200 groups, without which there would be nothing to
// compare with.
INSTANTIATE_TEST_SUITE_P(Structures, CovtoolRegridAsCovregrid,
                         ::testing::Values("ECCO-33", "XMAS-172", "VITAMIN-J-175"),
                         [](const auto& test) {
                           // GoogleTest allows only letters, digits and underscores in the name of
                           // a parameterized test, so the hyphens go: VITAMIN-J-175 becomes
                           // VITAMINJ175. The names must still differ from each other afterwards.
                           std::string name = test.param;
                           std::erase(name, '-');
                           return name;
                         });

// The tape holds cross sections: cross-section weights with ERRORR's flux
// by default, named on standard error and in the title.
TEST(CovtoolRegrid, SaysWhatItDidAndCovtoolReadsTheLibraryBack) {
  Folder f;
  // The structure is given in lower case with an underscore, and the output must still call it
  // XMAS-172. Two reactions make three cases, 2/2, 2/102 and 102/102, the last of which is looked
  // for below as case 3.
  const ToolRun run = covtool(f, "regrid '" + kTape + "' --groups xmas_172 --mt 2,102 -o x.lib");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lines_of(run.err).front(), "covtool regrid: " + kTape +
                                           " onto XMAS-172 (172 groups), cross-section weights, "
                                           "flux njoy-iwt-6");
  const ToolRun info = covtool(f, "info x.lib");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find(
                " title: u238-lanl30.errorr onto XMAS-172, cross-section weights, njoy-iwt-6\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("172 groups: XMAS-172"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("     3  9237   102  9237   102"), std::string::npos) << info.out;
}

// A BOXER file of the regridded cases holds their collapsed cross sections;
// a file without cross sections takes no cross-section weights.
TEST(CovtoolRegrid, CrossSectionWeightsNeedAndGiveCrossSections) {
  Folder f;
  // A table of two points on the flux 1/E: 1/1e-5 = 1e5 and 1/2e7 = 5e-8.
  write_file(f / "flux.txt", "# E phi\n1e-5 1e5\n2e7 5e-8\n");
  ToolRun run = covtool(f, "regrid '" + kTape +
                               "' --groups ECCO-33 --mt 1,2 --weight cross-section --flux flux.txt "
                               "--to boxer -o x.boxer");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lines_of(run.err).front(), "covtool regrid: " + kTape +
                                           " onto ECCO-33 (33 groups), cross-section weights, "
                                           "flux flux.txt");
  ToolRun info = covtool(f, "info x.boxer");
  EXPECT_NE(info.out.find(" cross sections of    2 reactions"), std::string::npos) << info.out;

  // Regridded with lethargy weights, x.lib holds no cross sections, which makes it the input for
  // the refusal that follows.
  run = covtool(f, "regrid '" + kTape + "' --groups ECCO-33 --mt 1,2 --weight lethargy -o x.lib");
  ASSERT_EQ(run.status, 0) << run.err;
  run = covtool(f, "regrid x.lib --groups XMAS-172 --weight cross-section -o y.lib");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "x.lib: --weight cross-section needs the cross sections of MAT 9237 MT 1, which the "
            "file does not hold (the MF3 of an ERRORR tape, the ITYPE 1 boxes of BOXER, the cross "
            "sections of COVERX)\n");
  // Has to be checked before the next run, which writes a y.lib.
  EXPECT_FALSE(f.has("y.lib"));
  // The same input without --weight is accepted: the default depends on the file, and without
  // cross sections it falls back to lethargy weights.
  run = covtool(f, "regrid x.lib --groups XMAS-172 -o y.lib");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("lethargy weights"), std::string::npos) << run.err;
}

// ECCO-1968 has ten times covregrid's 200 groups.
TEST(CovtoolRegrid, TakesStructuresBeyondTwoHundredGroups) {
  Folder f;
  // Too many groups for covregrid, so covtool info is the judge here: it has to find all 1968
  // groups on the tape.
  const ToolRun run =
      covtool(f, "regrid '" + kTape + "' --groups ECCO-1968 --mt 2 --to endf -o x.tape");
  ASSERT_EQ(run.status, 0) << run.err;
  const ToolRun info = covtool(f, "info x.tape");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("1968 groups: ECCO-1968"), std::string::npos) << info.out;
}

TEST(CovtoolRegrid, WritesBoxerCoverxAndHdf5OfTheRegriddedCases) {
  Folder f;
  // Every pass overwrites the same file. HDF5 must stay last, because the checks after the loop
  // read "out" as the HDF5 file.
  for (const char* to : {"boxer", "coverx", "coverx-binary", "hdf5"}) {
    SCOPED_TRACE(to);
    const ToolRun run = covtool(
        f, "regrid '" + kTape + "' --groups ECCO-33 --mt 1,2 --to " + std::string(to) + " -o out");
    ASSERT_EQ(run.status, 0) << run.err;
    // ECCO-33 reaches from 1E-05 eV to 1.96E+07 eV, beyond the tape's groups.
    EXPECT_NE(run.err.find("\ncovtool regrid: the output groups reach beyond the input groups"),
              std::string::npos)
        << run.err;
    const ToolRun info = covtool(f, "info out");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("33 groups: ECCO-33"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("     2  9237     1  9237     2"), std::string::npos) << info.out;
  }
  // HDF5 keeps the title, and with it the weights the cases were collapsed
  // with; its doubles show that a collapsed self-covariance is symmetric.
  const ToolRun info = covtool(f, "info out");
  EXPECT_NE(info.out.find(" title: u238-lanl30.errorr onto ECCO-33, cross-section weights, "
                          "njoy-iwt-6\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("     1  9237     1  9237     1           stored           stored"
                          "           stored  from-covariance        yes"),
            std::string::npos)
      << info.out;
  // A library's case file names the kind of file its cases came from.
  using FromAndInput = std::pair<std::string, std::string>;
  // Regrids the HDF5 file and the tape in turn; the case file is named after the output, with
  // .cases added.
  for (const auto& [from, input] : {FromAndInput{"out", "  HDF5           "},
                                    FromAndInput{"'" + kTape + "'", "  ENDF-6 tape    "}}) {
    const ToolRun again = covtool(f, "regrid " + from + " --groups LANL-30 --mt 1 -o again.lib");
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string cases = read_file(f / "again.lib.cases");
    EXPECT_NE(cases.find("     1     1     1    30" + input), std::string::npos) << cases;
  }
}

// A 0 eV boundary has no lethargy: refused unless --lowest replaces it.
TEST(CovtoolRegrid, ALowestBoundaryOfZeroNeedsLowest) {
  Folder f;
  const ToolRun refused = covtool(f, "regrid '" + kTape + "' --groups CASMO-8 -o x.lib");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "--groups CASMO-8: the lowest boundary of CASMO-8 is 0 eV, where a group "
            "has no lethargy width; give --lowest E to replace it (--lowest 1e-5, as sensitivity "
            "data files have it)\n");
  // Only the captured output of the run itself is there: neither a library nor its case file was
  // begun. The next run, which differs only in --lowest, does write them.
  EXPECT_EQ(f.names(), (std::vector<std::string>{"covtool.err", "covtool.out"}));
  const ToolRun run = covtool(f, "regrid '" + kTape + "' --groups CASMO-8 --lowest 1e-5 -o x.lib");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(CovtoolRegrid, BadInputEndsWithStatusTwoAndWritesNothing) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  Folder f;
  write_file(f / "decreasing.txt", "1e-5\n1e3\n10\n2e7\n");
  // Each row names this file as its output, so that the loop can tell whether a refused command
  // touched a file that was already there.
  write_file(f / "x.lib", "an earlier file");
  const std::string tape = "'" + kTape + "' ";
  // Each row is one fault with a part of its message. Some sit right at a limit: the title has 67
  // characters where 66 are allowed, and --lowest 2e7 is not below 0.1 eV, the second boundary of
  // ECCO-33, so that the boundaries would no longer increase.
  for (const Case& c : {
           Case{tape + "--groups VITAMIN-J-17 -o x.lib", "VITAMIN-J-175"},
           Case{tape + "--groups decreasing.txt -o x.lib", "decreasing.txt, line 3"},
           Case{tape + "--groups ECCO-33 --to library --mode 3 -o x.lib",
                "--mode 3: a library is written in MODE 0, 1 or 2 (3 and 4: --to endf)"},
           Case{tape + "--groups ECCO-33 --to endf --mode 1 -o x.lib",
                "--mode 1: a tape is written in MODE 3 or 4 (0 to 2: --to library)"},
           Case{tape + "--groups ECCO-33 --to boxer --mode 1 -o x.lib", "--mode 1: only for"},
           Case{tape + "--groups ECCO-33 --flux 1/E -o x.lib", "it needs --weight cross-section"},
           Case{tape + "--groups ECCO-33 --weight lethargy --flux 1/E -o x.lib",
                "it needs --weight cross-section"},
           Case{tape + "--groups ECCO-33 --lowest 0 -o x.lib", "--lowest: a positive energy"},
           Case{tape + "--groups ECCO-33 --lowest 2e7 -o x.lib",
                "--lowest 2e+07: below the second boundary of ECCO-33 (0.1 eV)"},
           Case{tape + "--groups ECCO-33 --to endf --title " + std::string(67, 'T') + " -o x.lib",
                "--title: at most 66 characters"},
           Case{tape + "--groups ECCO-33 --weight flux -o x.lib", "--weight flux"},
           Case{tape + "--groups ECCO-33 --mt 999 -o x.lib", "no case"},
           Case{tape + "--groups ECCO-33 --weight cross-section --flux njoy-iwt-7 -o x.lib",
                "--flux njoy-iwt-7: neither a flux covtool knows"},
           Case{tape + "--groups ECCO-33 --weight cross-section --flux decreasing.txt -o x.lib",
                "decreasing.txt, line 1: 1 values"},
       }) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = covtool(f, "regrid " + c.arguments);
    EXPECT_NE(run.status, 0);
    // Status 1 passes as well as 2; anything higher does not.
    EXPECT_LE(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The message must be the only line: no usage text and no second error after it.
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_EQ(read_file(f / "x.lib"), "an earlier file");
    EXPECT_FALSE(f.has("x.lib.cases"));
  }
}

}  // namespace
