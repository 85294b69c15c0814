/*
 * Checks the text that CovarianceTape writes for covariance matrices, from whole tapes down to
 * single fields. CovRun holds the unit, the writer and the reaction list, and its write_case hands
 * over one case at a time. The tape tests compare the whole unit with lines built by
 * opening_lines, ints and tail, where the sequence numbers run on from file to file. Further tests
 * cover refused input, a writer without a unit and arguments left untouched. The last ones feed
 * the written text to a separate reader and compare what it finds with what went in.
 */
#include "endf/covout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "endf/tests/endf_lines.hpp"
#include "endf/tests/tape_reader.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {
namespace {

using testing::blank_line;
using testing::join;
using testing::line;
using testing::lines_of;

// Material 2631 (ZA 26056, AWR 55.5) with the cases given as (MTS, MTS2).
struct CovRun {
  // A nonzero NLIB makes the writer append a material instead of opening a new tape. With unit0
  // the writer gets a null pointer, while the tape member still exists, so that a test can show it
  // stayed empty.
  CovRun(int IGM, const std::vector<std::pair<int, int>>& cases, int NLIB = 0, bool unit0 = false)
      : IGM(IGM), writer(unit0 ? nullptr : &tape, NLIB != 0) {
    for (const auto& [MT, MT1] : cases) {
      MTS.push_back(MT);
      MTS2.push_back(MT1);
    }
  }

  // Case ICAS with the matrix given column by column (program groups).
  TapeReactions write_case(int ICAS, const std::vector<float>& matrix,
                           const std::vector<float>& XF) {
    // The full reaction lists go along with every case; ICAS, counted from 1, picks the pair that
    // this matrix belongs to.
    return writer.write({ICAS, {2631, 26056.0f, 55.5f}, MTS, MTS2, IGM, matrix, XF});
  }

  int IGM;
  std::vector<int> MTS, MTS2;
  // Must stay declared before writer, which is constructed with a pointer to it.
  cov::TextOut tape{"cova.new", 10};
  CovarianceTape writer;
};

// The head fills all 66 data columns: two reals and four integers of 11 columns each.
const char* const kFile1Head = " 2.60560+ 4 5.55000+ 1          0          0        -11          0";
// One field short of 66 columns: each test appends the last one, the number of subsections in the
// section, as that depends on its cases.
const char* const kFile33Head = " 2.60560+ 4 5.55000+ 1          0          0          0";
const char* const kZeroZero = " 0.00000+ 0 0.00000+ 0";

// Four fields of 11 characters after the two zero reals make 22 + 44 = 66 columns, so that the
// tail starts in column 67. A field of another width would shift everything after it.
std::string ints(std::initializer_list<const char*> fields) {
  std::string s = kZeroZero;
  for (const char* f : fields) s += f;
  return s;
}

// The tail of a line of material 2631: MAT, MF, MT and the sequence number
// (I4, I2, I3, I5).
std::string tail(int MF, int MT, int NS) {
  // tail(33, 1, 10) gives "263133  1   10". The four numbers take 14 characters as long as each
  // fits its width.
  char text[32];
  std::snprintf(text, sizeof text, "2631%2d%3d%5d", MF, MT, NS);
  return text;
}

// How every tape of these tests opens, up to the FEND of file 3: the
// identification (a new tape only; an appended material starts at sequence
// 0), file 1 with the head of the material and the LIST of the boundaries
// (the integer fields of its head, then its data lines), and file 3 with one
// section per reaction, each the LIST of its unit cross sections (the integer
// fields of its head, then its data lines). The fields are written by hand;
// the lines are numbered on from the first.
std::vector<std::string> opening_lines(std::initializer_list<const char*> boundary_head,
                                       std::initializer_list<const char*> boundaries,
                                       std::initializer_list<int> reactions,
                                       std::initializer_list<const char*> unit_head,
                                       std::initializer_list<const char*> ones,
                                       bool append = false) {
  std::vector<std::string> lines;
  int NS = 0;
  // The identification takes number 0 and the material starts at 1; without it the material itself
  // starts at 0.
  if (!append) lines.push_back(blank_line("   1 0  0    0")), NS = 1;
  lines.push_back(line(kFile1Head, tail(1, 451, NS++)));
  lines.push_back(line(ints(boundary_head), tail(1, 451, NS++)));
  for (const char* values : boundaries) lines.push_back(line(values, tail(1, 451, NS++)));
  // The SEND and FEND lines take the next numbers like any other line here; there is no 99999, and
  // no section starts again at 1. A new tape with one boundary line and one reaction with one line
  // of ones uses 0 to 9, so its file 33 starts at 10.
  lines.push_back(blank_line(tail(1, 0, NS++)));
  lines.push_back(blank_line(tail(0, 0, NS++)));
  // Each reaction needs at least four numbers: the LIST head, its lines of ones and the SEND. A
  // second reaction with one line of ones therefore moves file 33 on by three, from 10 to 13.
  for (int MT : reactions) {
    // The same head and the same ones serve every reaction, since the cross sections are all 1 and
    // only MT differs.
    lines.push_back(line(ints(unit_head), tail(3, MT, NS++)));
    for (const char* values : ones) lines.push_back(line(values, tail(3, MT, NS++)));
    lines.push_back(blank_line(tail(3, 0, NS++)));
  }
  lines.push_back(blank_line(tail(0, 0, NS++)));
  return lines;
}

// `first` with the lines of `rest` after it.
std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

void expect_tape(const std::string& text, const std::vector<std::string>& expected) {
  std::vector<std::string> got = lines_of(text);
  // Fatal, because the loop below indexes got by the positions of expected. The whole text is
  // printed, as a wrong count says little about which line is extra or absent.
  ASSERT_EQ(got.size(), expected.size()) << text;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(got[i].size(), 80u) << "line " << i + 1;
  }
  // The loop names the line that differs; this compares the text as one piece, with whatever lies
  // between the lines.
  EXPECT_EQ(text, join(expected));
}

// ---- whole tapes ---------------------------------------------------------------

TEST(CovoutTape, TwoGroupsOneReaction) {
  // The group order turns round on the tape: boundaries given from 2.0e7 down come out ascending,
  // and 0.09 of program group 2 becomes row 1. The integers of a row's head are the number of
  // values, the first column, the number of values again and the row, so "1 2 1 2" is row 2 with
  // its diagonal alone. The zeros off the diagonal are left out.
  CovRun run(2, {{1, 1}});
  // Program elements (1,1) = 0.04, (2,2) = 0.09; tape row 1 is program group 2.
  run.write_case(1, {0.04f, 0.0f, 0.0f, 0.09f}, {2.0e7f, 1.0e5f, 1.0e-5f});
  expect_tape(run.tape.text(),
              with(opening_lines({"          2", "          0", "          3", "          0"},
                                 {" 1.000000-5 1.000000+5 2.000000+7"}, {1},
                                 {"          0", "          0", "          2", "          0"},
                                 {" 1.000000+0 1.000000+0"}),
                   {
                       line(std::string(kFile33Head) + "          1", "263133  1   10"),
                       line(ints({"          0", "          1", "          0", "          2"}),
                            "263133  1   11"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133  1   12"),
                       line(" 9.000000-2", "263133  1   13"),
                       line(ints({"          1", "          2", "          1", "          2"}),
                            "263133  1   14"),
                       line(" 4.000000-2", "263133  1   15"),
                       blank_line("263133  0   16"),
                       blank_line("2631 0  0   17"),
                       blank_line("   0 0  0   18"),
                       blank_line("  -1 0  0   19"),
                   }));
}

// With all nine elements zero, rows 1 and 2 are absent, but row 3 still appears with its diagonal,
// 0.000000+0. The last row is written whatever it holds, so the subsection never lacks a row.
TEST(CovoutTape, CaseWithoutMatrixWritesOnlyItsLastRow) {
  CovRun run(3, {{16, 16}});
  run.write_case(1, std::vector<float>(9, 0.0f), {1.0e7f, 1.0e6f, 1.0e3f, 1.0f});
  expect_tape(run.tape.text(),
              with(opening_lines({"          3", "          0", "          4", "          0"},
                                 {" 1.000000+0 1.000000+3 1.000000+6 1.000000+7"}, {16},
                                 {"          0", "          0", "          3", "          0"},
                                 {" 1.000000+0 1.000000+0 1.000000+0"}),
                   {
                       line(std::string(kFile33Head) + "          1", "263133 16   10"),
                       line(ints({"          0", "         16", "          0", "          3"}),
                            "263133 16   11"),
                       line(ints({"          1", "          3", "          1", "          3"}),
                            "263133 16   12"),
                       line(" 0.000000+0", "263133 16   13"),
                       blank_line("263133  0   14"),
                       blank_line("2631 0  0   15"),
                       blank_line("   0 0  0   16"),
                       blank_line("  -1 0  0   17"),
                   }));
}

// Cases 1 and 2 share MT 1, so they form one section whose head announces 2 subsections; case 3
// opens the section of MT 102 with 1. File 3 names each reaction once, although 1 and 102 both
// occur in several pairs. The opening appears once and the FEND, MEND and TEND lines once, so the
// three calls together make a single tape.
TEST(CovoutTape, ReactionsOneAnd102InPairOrder) {
  CovRun run(1, {{1, 1}, {1, 102}, {102, 102}});
  std::vector<float> XF = {2.0e7f, 1.0e-5f};
  run.write_case(1, {0.01f}, XF);
  run.write_case(2, {0.002f}, XF);
  run.write_case(3, {0.03f}, XF);
  expect_tape(run.tape.text(),
              with(opening_lines({"          1", "          0", "          2", "          0"},
                                 {" 1.000000-5 2.000000+7"}, {1, 102},
                                 {"          0", "          0", "          1", "          0"},
                                 {" 1.000000+0"}),
                   {
                       line(std::string(kFile33Head) + "          2", "263133  1   13"),
                       line(ints({"          0", "          1", "          0", "          1"}),
                            "263133  1   14"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133  1   15"),
                       line(" 1.000000-2", "263133  1   16"),
                       line(ints({"          0", "        102", "          0", "          1"}),
                            "263133  1   17"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133  1   18"),
                       line(" 2.000000-3", "263133  1   19"),
                       blank_line("263133  0   20"),
                       line(std::string(kFile33Head) + "          1", "263133102   21"),
                       line(ints({"          0", "        102", "          0", "          1"}),
                            "263133102   22"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133102   23"),
                       line(" 3.000000-2", "263133102   24"),
                       blank_line("263133  0   25"),
                       blank_line("2631 0  0   26"),
                       blank_line("   0 0  0   27"),
                       blank_line("  -1 0  0   28"),
                   }));
}

// A second reaction of 0 stands for the first one: the pair (102, 0) is written as (102, 102). The
// returned numbers show the pair as it went on the tape, and MT 102 gets its own head and SEND
// line, as an explicit pair would.
TEST(CovoutTape, SecondReactionZeroIsTheDiagonalAndOpensASection) {
  CovRun run(1, {{1, 1}, {102, 0}});
  std::vector<float> XF = {2.0e7f, 1.0e-5f};
  run.write_case(1, {0.04f}, XF);
  const TapeReactions second = run.write_case(2, {0.03f}, XF);
  EXPECT_EQ(second.MT, 102);
  EXPECT_EQ(second.MT1, 102);
  expect_tape(run.tape.text(),
              with(opening_lines({"          1", "          0", "          2", "          0"},
                                 {" 1.000000-5 2.000000+7"}, {1, 102},
                                 {"          0", "          0", "          1", "          0"},
                                 {" 1.000000+0"}),
                   {
                       line(std::string(kFile33Head) + "          2", "263133  1   13"),
                       line(ints({"          0", "          1", "          0", "          1"}),
                            "263133  1   14"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133  1   15"),
                       line(" 4.000000-2", "263133  1   16"),
                       blank_line("263133  0   17"),
                       line(std::string(kFile33Head) + "          1", "263133102   18"),
                       line(ints({"          0", "        102", "          0", "          1"}),
                            "263133102   19"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133102   20"),
                       line(" 3.000000-2", "263133102   21"),
                       blank_line("263133  0   22"),
                       blank_line("2631 0  0   23"),
                       blank_line("   0 0  0   24"),
                       blank_line("  -1 0  0   25"),
                   }));
}

// The MT field of a line has three columns, which 1018 would overflow. The replacement has to be
// made everywhere alike: in the file 3 section, as the partner in the subsection of MT 2, in the
// tail of its own section and in the numbers that write_case returns.
TEST(CovoutTape, Reaction1018IsWrittenAs118) {
  CovRun run(1, {{2, 2}, {2, 1018}, {1018, 1018}});
  std::vector<float> XF = {2.0e7f, 1.0e-5f};
  run.write_case(1, {0.04f}, XF);
  const TapeReactions second = run.write_case(2, {0.002f}, XF);
  const TapeReactions third = run.write_case(3, {0.03f}, XF);
  EXPECT_EQ(second.MT1, 118);
  EXPECT_EQ(third.MT, 118);
  EXPECT_EQ(third.MT1, 118);
  expect_tape(run.tape.text(),
              with(opening_lines({"          1", "          0", "          2", "          0"},
                                 {" 1.000000-5 2.000000+7"}, {2, 118},
                                 {"          0", "          0", "          1", "          0"},
                                 {" 1.000000+0"}),
                   {
                       line(std::string(kFile33Head) + "          2", "263133  2   13"),
                       line(ints({"          0", "          2", "          0", "          1"}),
                            "263133  2   14"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133  2   15"),
                       line(" 4.000000-2", "263133  2   16"),
                       line(ints({"          0", "        118", "          0", "          1"}),
                            "263133  2   17"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133  2   18"),
                       line(" 2.000000-3", "263133  2   19"),
                       blank_line("263133  0   20"),
                       line(std::string(kFile33Head) + "          1", "263133118   21"),
                       line(ints({"          0", "        118", "          0", "          1"}),
                            "263133118   22"),
                       line(ints({"          1", "          1", "          1", "          1"}),
                            "263133118   23"),
                       line(" 3.000000-2", "263133118   24"),
                       blank_line("263133  0   25"),
                       blank_line("2631 0  0   26"),
                       blank_line("   0 0  0   27"),
                       blank_line("  -1 0  0   28"),
                   }));
}

TEST(CovoutTape, RowRunsFromFirstToLastSignificantColumn) {
  const int IGM = 7;
  std::vector<float> m(IGM * IGM, 0.0f);
  // Tape element (g, h) is program element (8 - g, 8 - h), at word
  // (7 - h) * 7 + (7 - g).
  auto at = [&](int g, int h) -> float& {
    // Element (1, 3) lies at (7 - 3) * 7 + (7 - 1) = 34 and element (7, 7) at 0: both indices turn
    // round, and h picks the column of the stored matrix.
    return m[static_cast<std::size_t>((7 - h) * 7 + (7 - g))];
  };
  // Row 1 ends up with columns 3 to 7, five values, and its head reads 5, 3, 5, 1. Only the ends
  // of a row are trimmed: the small values at 4 and 6 and the zero at 5 lie between significant
  // ones and keep their places, since a reader finds a column by counting from J1.
  at(1, 1) = 1.0e-13f;   // before J1: left out
  at(1, 3) = 0.5f;       // J1
  at(1, 4) = 1.0e-13f;   // insignificant, written as it is
  at(1, 6) = -1.0e-12f;  // not above the threshold, written as it is
  at(1, 7) = -0.25f;     // J2
  at(4, 2) = 1.0e-12f;   // a row with nothing above 1.0E-12: not written
  at(7, 7) = 5.0e-13f;   // the last row: its diagonal alone
  CovRun run(IGM, {{18, 18}});
  run.write_case(1, m, {2.0e7f, 1.0e7f, 1.0e6f, 1.0e5f, 1.0e4f, 1.0e3f, 1.0e2f, 1.0e1f});
  // Eight boundaries and seven ones run over the six values of a line, so each LIST takes two data
  // lines and file 33 starts at 12. Rows 2 to 6 do not appear. Values with a two-digit exponent,
  // such as 1.00000-13, have one decimal less to stay within 11 columns.
  expect_tape(
      run.tape.text(),
      with(opening_lines({"          7", "          0", "          8", "          0"},
                         {" 1.000000+1 1.000000+2 1.000000+3 1.000000+4 1.000000+5 1.000000+6",
                          " 1.000000+7 2.000000+7"},
                         {18}, {"          0", "          0", "          7", "          0"},
                         {" 1.000000+0 1.000000+0 1.000000+0 1.000000+0 1.000000+0 1.000000+0",
                          " 1.000000+0"}),
           {
               line(std::string(kFile33Head) + "          1", "263133 18   12"),
               line(ints({"          0", "         18", "          0", "          7"}),
                    "263133 18   13"),
               line(ints({"          5", "          3", "          5", "          1"}),
                    "263133 18   14"),
               line(" 5.000000-1 1.00000-13 0.000000+0-1.00000-12-2.500000-1", "263133 18   15"),
               line(ints({"          1", "          7", "          1", "          7"}),
                    "263133 18   16"),
               line(" 5.00000-13", "263133 18   17"),
               blank_line("263133  0   18"),
               blank_line("2631 0  0   19"),
               blank_line("   0 0  0   20"),
               blank_line("  -1 0  0   21"),
           }));
}

// The new material follows the text already on the unit, with no identification line between them.
// Its numbers do not go on from the 17 of the earlier line: the head takes 0, and file 33 starts
// at 9, one below a new tape of the same shape.
TEST(CovoutTape, AppendStartsAtSequenceZeroWithoutIdentification) {
  CovRun run(1, {{1, 1}}, /*NLIB=*/1);
  // What the driver's positioning leaves: the previous material up to its FEND.
  std::string previous = blank_line("2625 0  0   17");
  // Text on the unit is accepted here because the run appends;
  // NewTapeOnAUnitAlreadyWrittenEndsTheRun shows the opposite for a new tape.
  run.tape.put(previous);
  run.write_case(1, {0.04f}, {2.0e7f, 1.0e-5f});
  expect_tape(run.tape.text(),
              with({previous},
                   with(opening_lines({"          1", "          0", "          2", "          0"},
                                      {" 1.000000-5 2.000000+7"}, {1},
                                      {"          0", "          0", "          1", "          0"},
                                      {" 1.000000+0"}, /*append=*/true),
                        {
                            line(std::string(kFile33Head) + "          1", "263133  1    9"),
                            line(ints({"          0", "          1", "          0", "          1"}),
                                 "263133  1   10"),
                            line(ints({"          1", "          1", "          1", "          1"}),
                                 "263133  1   11"),
                            line(" 4.000000-2", "263133  1   12"),
                            blank_line("263133  0   13"),
                            blank_line("2631 0  0   14"),
                            blank_line("   0 0  0   15"),
                            blank_line("  -1 0  0   16"),
                        })));
}

// ---- the writer's contract -------------------------------------------------------

TEST(Covout, LeavesTheArraysItIsGivenUntouched) {
  CovRun run(2, {{1, 1}});
  // Both arrays read differently from back to front, so a writer that turned the groups round in
  // place would be noticed.
  const std::vector<float> m = {0.04f, 0.001f, 0.001f, 0.09f};
  const std::vector<float> xf = {2.0e7f, 1.0e5f, 1.0e-5f};
  const std::vector<float> m0 = m, xf0 = xf;
  const std::vector<int> MTS0 = run.MTS, MTS20 = run.MTS2;
  run.write_case(1, m, xf);
  EXPECT_EQ(m, m0);
  EXPECT_EQ(xf, xf0);
  EXPECT_EQ(run.MTS, MTS0);
  EXPECT_EQ(run.MTS2, MTS20);
}

// Numbering goes on without a unit: the ten opening lines take 0 to 9, and the head, subsection,
// row and value lines with the four closing lines take 10 to 17, which leaves 18 as the next
// number. MAT -1 shows that the TEND was reached.
TEST(Covout, NullUnitWritesNothingAndNumbersOn) {
  CovRun run(1, {{1, 1}}, 0, /*unit0=*/true);
  run.write_case(1, {0.04f}, {2.0e7f, 1.0e-5f});
  EXPECT_EQ(run.tape.text(), "");
  EXPECT_EQ(run.writer.tape().sequence(), 18);
  EXPECT_EQ(run.writer.tape().section().MAT, -1);
}

// A new tape must start on an empty unit, so the identification cannot land behind other lines.
TEST(Covout, NewTapeOnAUnitAlreadyWrittenEndsTheRun) {
  CovRun run(1, {{1, 1}});
  run.tape.put("earlier line");
  EXPECT_THROW(run.write_case(1, {0.04f}, {2.0e7f, 1.0e-5f}), Stop);
}

TEST(Covout, CaseOutsideTheListOrShortArraysEndTheRunBeforeWriting) {
  {
    // One case is listed, so 1 is the only valid number; 2 lies past the list and 0 before it. The
    // empty text shows that the refusal comes before even the identification line.
    CovRun run(1, {{1, 1}});
    EXPECT_THROW(run.write_case(2, {0.04f}, {2.0e7f, 1.0e-5f}), Stop);
    EXPECT_THROW(run.write_case(0, {0.04f}, {2.0e7f, 1.0e-5f}), Stop);
    EXPECT_EQ(run.tape.text(), "");
  }
  {
    // Two groups need four matrix elements and three boundaries; each call is one value short in
    // one of the two arrays.
    CovRun run(2, {{1, 1}});
    EXPECT_THROW(run.write_case(1, {0.04f, 0.0f, 0.0f}, {2.0e7f, 1.0e5f, 1.0e-5f}), Stop);
    EXPECT_THROW(run.write_case(1, {0.04f, 0.0f, 0.0f, 0.09f}, {2.0e7f, 1.0e5f}), Stop);
    EXPECT_EQ(run.tape.text(), "");
  }
  {
    // Case 2 is in the list and its arrays are long enough, so the order alone is at fault: case 1
    // has to come first.
    CovRun run(1, {{1, 1}, {1, 2}});
    EXPECT_THROW(run.write_case(2, {0.04f}, {2.0e7f, 1.0e-5f}), Stop);  // before case 1
  }
}

// ---- reading the tape back ------------------------------------------------------------

// Deterministic values over many decades, with zero and insignificant runs.
class Values {
 public:
  explicit Values(std::uint32_t seed) : state_(seed) {}
  double uniform() {
    // The 32-bit state wraps on overflow, which is defined for unsigned numbers, so a seed gives
    // the same sequence on every machine.
    state_ = state_ * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2 to the 24th: from 0 up to, but not including, 1.
    return (state_ >> 8) / 16777216.0;
  }
  float element() {
    // One draw picks the kind of value: 15 in 100 are zero, 10 lie between 1e-16 and 1e-12, 10
    // start just above the threshold, from about 1.3e-12, and the remaining 65 lie between 1e-8
    // and 1. About a third of those above the threshold are negative, so that a test of the value
    // instead of its size would drop them.
    double u = uniform();
    if (u < 0.15) return 0.0f;
    if (u < 0.25) return static_cast<float>(std::pow(10.0, -16 + 4 * uniform()));  // insignificant
    double sign = uniform() < 0.3 ? -1.0 : 1.0;
    if (u < 0.35) return static_cast<float>(sign * std::pow(10.0, -11.9 + 2 * uniform()));
    return static_cast<float>(sign * std::pow(10.0, -8 + 8 * uniform()));
  }

 private:
  std::uint32_t state_;
};

std::vector<float> test_matrix(int IGM, std::uint32_t seed) {
  Values v(seed);
  // One factor is widened first, so the product is not formed in int.
  std::vector<float> m(static_cast<std::size_t>(IGM) * IGM);
  for (float& x : m) x = v.element();
  // Whole program rows of zeros and of insignificant values, and row 1 (the
  // tape's last row) empty: written as its diagonal alone.
  for (int j = 0; j < IGM; ++j) {
    // Word j * IGM + i is program row i + 1, which becomes tape row IGM - i. With 310 groups the
    // offsets 4, 9 and 0 are the tape rows 306, 301 and 310. IGM must be at least 10 for these
    // offsets to stay within a column.
    m[static_cast<std::size_t>(j * IGM + 4)] = 0.0f;
    m[static_cast<std::size_t>(j * IGM + 9)] = 5.0e-13f;
    m[static_cast<std::size_t>(j * IGM + 0)] = 0.0f;
  }
  return m;
}

// Within what the field form of x keeps: 7 significant digits under F9.6,
// 6 under F8.5 (exponents of 10 and above).
bool agrees(double read, float x) {
  // Rounding to 7 digits is off by at most 5e-7 of the value, worst for a mantissa near 1, and to
  // 6 digits by ten times that; the factors leave a little room above both. For x = 0 the
  // tolerance is 0, so the value read must be exactly zero.
  double ax = std::fabs(static_cast<double>(x));
  double digits = (ax >= 1.0e-9 && ax < 1.0e10) ? 6e-7 : 6e-6;
  return std::fabs(read - x) <= digits * ax;
}

TEST(CovoutReadBack, TapeOfTwoReactionsReadsBackWithinTheFieldDigits) {
  const int IGM = 310;  // boundary LIST and full rows longer than one page
  CovRun run(IGM, {{1, 1}, {1, 102}, {102, 102}});
  std::vector<float> XF(IGM + 1);
  // The boundaries fall from 2.0e7 to about 2.8e-4. Neighbours differ by some 8 percent, far more
  // than agrees() allows, so a boundary shifted by one group would be caught.
  for (int g = 0; g <= IGM; ++g)
    XF[static_cast<std::size_t>(g)] = 2.0e7f * std::pow(10.0f, -0.035f * g);
  // A different seed for each case, so that matrices written to the wrong subsection do not pass.
  std::vector<std::vector<float>> matrices = {test_matrix(IGM, 1), test_matrix(IGM, 2),
                                              test_matrix(IGM, 3)};
  // In the order of the list, as the writer refuses a later case before the first.
  for (int k = 1; k <= 3; ++k) run.write_case(k, matrices[static_cast<std::size_t>(k - 1)], XF);

  testing::CovarianceTape tape;
  // The reader throws on a tape it cannot follow; its message then becomes the failure text and
  // the comparisons below are not run on an empty result.
  try {
    tape = testing::read_covariance_tape(run.tape.text(), true);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  EXPECT_EQ(tape.MAT, 2631);
  EXPECT_DOUBLE_EQ(tape.ZA, 26056.0);
  EXPECT_TRUE(agrees(tape.AWR, 55.5f));
  // Fatal, since the loops below index the boundaries up to IGM.
  ASSERT_EQ(tape.IGM, IGM);
  for (int g = 0; g <= IGM; ++g) {
    EXPECT_TRUE(
        agrees(tape.boundaries[static_cast<std::size_t>(g)], XF[static_cast<std::size_t>(IGM - g)]))
        << g;
  }
  EXPECT_EQ(tape.file3, (std::vector<int>{1, 102}));
  ASSERT_EQ(tape.file33.size(), 2u);
  EXPECT_EQ(tape.file33[0].MT, 1);
  EXPECT_EQ(tape.file33[0].NL, 2);
  EXPECT_EQ(tape.file33[1].MT, 102);
  EXPECT_EQ(tape.file33[1].NL, 1);

  // Listed in the order of the cases, so that entry k belongs to matrices[k] and partners[k].
  const testing::Subsection* subs[] = {&tape.file33[0].subsections[0],
                                       &tape.file33[0].subsections[1],
                                       &tape.file33[1].subsections[0]};
  const int partners[] = {1, 102, 102};
  for (int k = 0; k < 3; ++k) {
    const std::vector<float>& m = matrices[static_cast<std::size_t>(k)];
    const testing::Subsection& sub = *subs[k];
    EXPECT_EQ(sub.MT1, partners[k]);
    int mismatches = 0;
    for (int g = 1; g <= IGM; ++g) {
      auto row = sub.rows.find(g);
      for (int h = 1; h <= IGM; ++h) {
        // The group order is turned back: tape element (1, 1) is the last of the 96100 words, (310
        // - 1) * 310 + 309 = 96099.
        float x = m[static_cast<std::size_t>((IGM - h) * IGM + (IGM - g))];
        double read = 0;
        // A row holds the columns from J1 on without gaps: five values with J1 = 3 cover 3 to 7.
        bool on_tape = row != sub.rows.end() && h >= row->second.J1 &&
                       h < row->second.J1 + static_cast<int>(row->second.values.size());
        if (on_tape) read = row->second.values[static_cast<std::size_t>(h - row->second.J1)];
        // An element absent from the tape passes only when it is insignificant, so a row cut too
        // short fails just as a wrong value does.
        bool ok = on_tape ? agrees(read, x) : std::fabs(x) <= 1.0e-12f;
        // At most five mismatches are printed for a case, as one shift of a row or column could
        // otherwise report tens of thousands.
        if (!ok && ++mismatches <= 5) {
          ADD_FAILURE() << "case " << k + 1 << " tape element (" << g << "," << h << "): wrote "
                        << x << ", read " << read;
        }
      }
    }
    // The tape's rows from program rows of zeros or insignificant values are
    // absent; its last row is the diagonal alone.
    EXPECT_EQ(sub.rows.count(IGM - 4), 0u);
    EXPECT_EQ(sub.rows.count(IGM - 9), 0u);
    // Fatal, because at() below would throw if the row were absent. Program row 1 is all zeros, so
    // this row is there only by the rule that the last one is written in any case.
    ASSERT_EQ(sub.rows.count(IGM), 1u);
    EXPECT_EQ(sub.rows.at(IGM).J1, IGM);
    EXPECT_EQ(sub.rows.at(IGM).values.size(), 1u);
  }
}

TEST(CovoutReadBack, ReaderFindsAMissingClosingLine) {
  CovRun run(1, {{1, 1}});
  run.write_case(1, {0.04f}, {2.0e7f, 1.0e-5f});
  std::vector<std::string> lines = lines_of(run.tape.text());
  // The unchanged lines, split and joined again, must be accepted first; otherwise the throw below
  // could come from the joining instead of the line taken out.
  ASSERT_NO_THROW(testing::read_covariance_tape(join(lines), true));
  // Position 4 comes after the identification, the head, the LIST head and its single line of
  // boundaries. The lines behind it keep their old numbers.
  lines.erase(lines.begin() + 4);  // the file 1 SEND
  EXPECT_THROW(testing::read_covariance_tape(join(lines), true), std::runtime_error);
}

}  // namespace
}  // namespace cov::endf
