// Memory follows what a file holds, not what its headers claim: small files
// whose headers or runs of values describe large matrices are read under an
// address-space limit far below what holding every matrix would take.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_program.hpp"

namespace cov::testing {
namespace {

// Far below the gigabytes that the files below asked for when every
// matrix was held, well above what one case in memory takes.
const std::string kLimit = "ulimit -v " + std::to_string(320 * 1024);

std::string formatted(const char* layout, auto... values) {
  char buf[128];
  std::snprintf(buf, sizeof buf, layout, values...);
  return buf;
}

// ---- an ENDF-6 tape of many one-row subsections --------------------------

std::string endf_line(const std::string& fields, int MAT, int MF, int MT) {
  std::string line = fields;
  line.resize(66, ' ');
  return line + formatted("%4d%2d%3d%5d\n", MAT, MF, MT, 1);
}

std::string cont(double C1, double C2, int L1, int L2, int N1, int N2) {
  return formatted("%11.4E%11.4E%11d%11d%11d%11d", C1, C2, L1, L2, N1, N2);
}

// NG groups and NL subsections of MF33/MT1, each holding its last row only
// (one value): some 50 KB, and NL dense NG x NG matrices (8 MB each) when
// every subsection is held as one.
std::string one_row_subsections(int NG, int NL) {
  const int MAT = 2631;
  std::string tape = endf_line(" one-row subsections", 1, 0, 0);
  tape += endf_line(cont(26056, 55.5, 0, 0, -11, 0), MAT, 1, 451);
  tape += endf_line(cont(0, 0, NG, 0, NG + 1, 0), MAT, 1, 451);
  std::string values;
  for (int k = 0; k <= NG; ++k) {
    values += formatted("%11.4E", 1.0 + k);
    if (k % 6 == 5 || k == NG) {
      tape += endf_line(values, MAT, 1, 451);
      values.clear();
    }
  }
  tape += endf_line("", MAT, 1, 0) + endf_line("", MAT, 0, 0);
  tape += endf_line(cont(26056, 55.5, 0, 0, 0, NL), MAT, 33, 1);
  for (int n = 0; n < NL; ++n) {
    tape += endf_line(cont(0, 0, 0, 1 + n, 0, NG), MAT, 33, 1);
    tape += endf_line(cont(0, 0, 0, NG, 1, NG), MAT, 33, 1);
    tape += endf_line(formatted("%11.4E", 1e-4), MAT, 33, 1);
  }
  tape += endf_line("", MAT, 33, 0) + endf_line("", MAT, 0, 0);
  return tape + endf_line("", 0, 0, 0) + endf_line("", -1, 0, 0);
}

// ---- BOXER files -----------------------------------------------------------

std::string box_header(int ITYPE, int MT, int MT1, int NVAL, int NVF, int NCTL, int NCF, int NROW,
                       int NCOL) {
  return formatted("%1d%-35s%5d%4d%5d%4d%4d%3d%4d%3d%4d%4d%4d\n", ITYPE, "   MEMORY FIXTURE", 2631,
                   MT, 2631, MT1, NVAL, NVF, NCTL, NCF, 0, NROW, NCOL);
}

// The boundary box of G groups: G + 1 values (1P8E10.3), a control word -1
// for each (26I3).
std::string boundary_box(int G) {
  std::string box = box_header(0, 0, 0, G + 1, 10, G + 1, 3, G + 1, 1);
  for (int k = 0; k <= G; ++k) {
    box += formatted("%10.3E", 1.0 + k);
    if (k % 8 == 7 || k == G) box += '\n';
  }
  for (int k = 0; k <= G; ++k) {
    box += " -1";
    if (k % 26 == 25 || k == G) box += '\n';
  }
  return box;
}

// A symmetric G x G box of MT 1 with MT1, one value repeated over the whole
// upper triangle by one control word (13I6): three cards for a matrix.
std::string filled_box(int G, int MT1) {
  return box_header(3, 1, MT1, 1, 10, 1, 6, G, 0) + " 1.000E-04\n" +
         formatted("%6d\n", -G * (G + 1) / 2);
}

ProgramRun covtool_under_limit(const std::string& file, const std::string& arguments) {
  return run_program(COVTOOL, "", file, {}, kLimit, arguments);
}

int lines_of(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(MemoryFollowsContent, ATapeOfManyOneRowSubsections) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than this limit";
#endif
  // 150 subsections of 1000 groups: 2.4 GB as dense matrices, 1.2 GB more
  // for their correlations.
  const std::string tape = one_row_subsections(1000, 150);
  ASSERT_LT(tape.size(), 60000u);
  const ProgramRun info = covtool_under_limit(tape, "info cova.lib");
  ASSERT_EQ(info.status, 0) << info.errors;
  EXPECT_NE(info.listing.find("   150 cases"), std::string::npos) << info.listing;
  EXPECT_NE(info.listing.find("\n   150  2631     1  2631   150"), std::string::npos);
  // Converted case by case (the tape written holds a subsection for each of
  // the 150 x 151 / 2 pairs of its reactions).
  const ProgramRun converted = covtool_under_limit(tape, "convert cova.lib --to endf -o out.tape");
  ASSERT_EQ(converted.status, 0) << converted.errors;
  EXPECT_TRUE(converted.has_file("out.tape"));
}

TEST(MemoryFollowsContent, ABoxerFileOfBoxesFilledByRunsOfOneValue) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than this limit";
#endif
  // 700 symmetric boxes of 400 groups in three cards each: some 170 KB, and
  // 2 GB as 4-byte boxes, relative covariances and correlations all held.
  const int G = 400;
  std::string file = boundary_box(G);
  for (int MT1 = 1; MT1 <= 700; ++MT1) file += filled_box(G, MT1);
  ASSERT_LT(file.size(), 200000u);
  const ProgramRun info = covtool_under_limit(file, "info cova.lib");
  ASSERT_EQ(info.status, 0) << info.errors;
  EXPECT_NE(info.listing.find("   700 cases"), std::string::npos) << info.listing;
  EXPECT_EQ(lines_of(info.listing), 7 + 700);
}

TEST(MemoryFollowsContent, ABoxerBoxIsCheckedAgainstItsControlWordsBeforeItIsSized) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than this limit";
#endif
  // A header of 9999 x 9999 (400 MB of 4-byte reals) whose control word
  // fills ten elements: refused for what it holds, in either form of box.
  for (int NCOL : {9999, 0}) {
    SCOPED_TRACE("NCOL " + std::to_string(NCOL));
    const std::string file = boundary_box(6) + box_header(3, 1, 1, 1, 10, 1, 6, 9999, NCOL) +
                             " 1.000E-04\n" + formatted("%6d\n", -10);
    ASSERT_LT(file.size(), 1600u);
    const ProgramRun info = covtool_under_limit(file, "info cova.lib");
    EXPECT_EQ(info.status, 2);
    const long long filled = NCOL == 0 ? 19 : 10;
    EXPECT_EQ(info.errors,
              "cova.lib, record 6: not a valid BOXER file (the BOXER box ITYPE=3 MAT=2631 MT=1 "
              "MAT1=2631 MT1=1 on unit 20 (cova.lib), record 4: the control words fill " +
                  std::to_string(filled) + " elements, not NROW x columns = 99980001)\n");
  }
}

}  // namespace
}  // namespace cov::testing
