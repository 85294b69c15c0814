// Reading group-wise covariance tapes: covregrid's form, the ERRORR tape of
// U-238, and the tapes that are refused, each with the line that is wrong.
#include "endf/groupwise_tape.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "endf/tests/endf_lines.hpp"
#include "run_program.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {
namespace {

using testing::blank_line;
using testing::join;
using testing::line;

GroupwiseTape read_text(const std::string& text) {
  auto in = TextIn::from_memory(text, "tape", 21);
  return read_groupwise_tape(*in);
}

// Two groups, MT 1 with itself and with MT 2, in covregrid's form, with
// sequence numbers that wrap and repeat: they are not looked at.
std::vector<std::string> small_tape() {
  return {
      line("", "   1 0  0    0"),
      line(" 2.60560+ 4 5.55000+ 1          0          0        -11          0", "2631 1451    1"),
      line(" 0.00000+ 0 0.00000+ 0          2          0          3          0", "2631 1451    2"),
      line(" 1.000000-5 1.000000+3 2.000000+7", "2631 1451    3"),
      blank_line("2631 1  099998"),
      blank_line("2631 0  0    0"),
      line(" 0.00000+ 0 0.00000+ 0          0          0          2          0", "2631 3  1    1"),
      line(" 1.000000+0 1.000000+0", "2631 3  1    2"),
      blank_line("2631 3  0    3"),
      blank_line("2631 0  0    3"),
      line(" 2.60560+ 4 5.55000+ 1          0          0          0          2", "263133  1    4"),
      line(" 0.00000+ 0 0.00000+ 0          0          1          0          2", "263133  1    5"),
      line(" 0.00000+ 0 0.00000+ 0          2          1          2          1", "263133  1    6"),
      line(" 4.000000-2 1.000000-2", "263133  1    7"),
      line(" 0.00000+ 0 0.00000+ 0          1          2          1          2", "263133  1    8"),
      line(" 9.000000-2", "263133  1    9"),
      line(" 0.00000+ 0 0.00000+ 0          0          2          0          2", "263133  1   10"),
      line(" 0.00000+ 0 0.00000+ 0          1          2          1          2", "263133  1   11"),
      line(" 0.000000+0", "263133  1   12"),
      blank_line("263133  099999"),
      blank_line("2631 0  0    0"),
      blank_line("   0 0  0    0"),
      blank_line("  -1 0  0    0"),
  };
}

TEST(GroupwiseTape, CovregridsFormRowsFromJ1AndRowsNotGivenAreZero) {
  GroupwiseTape tape = read_text(join(small_tape()));
  ASSERT_EQ(tape.materials.size(), 1u);
  const GroupwiseMaterial& m = tape.materials[0];
  EXPECT_EQ(m.MAT, 2631);
  EXPECT_EQ(m.ZA, 26056.0);
  EXPECT_EQ(m.AWR, 55.5);
  EXPECT_EQ(m.boundaries, (std::vector<double>{1e-5, 1e3, 2e7}));
  ASSERT_EQ(m.group_values.size(), 1u);
  EXPECT_EQ(m.group_values[0].second, (std::vector<double>{1, 1}));
  ASSERT_EQ(m.matrices.size(), 2u);
  EXPECT_EQ(m.matrices[0].MT1, 1);
  EXPECT_EQ(m.matrices[0].dense(), (std::vector<double>{0.04, 0.01, 0, 0.09}));
  EXPECT_EQ(m.matrices[1].MT1, 2);
  EXPECT_EQ(m.matrices[1].MAT1, 0);
  EXPECT_EQ(m.matrices[1].dense(), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(m.matrices[1].line, 17);
}

TEST(GroupwiseTape, TheErrorrTapeOfU238) {
  GroupwiseTape tape =
      read_text(cov::testing::source_file("examples/u238-lanl30/u238-lanl30.errorr"));
  ASSERT_EQ(tape.materials.size(), 1u);
  const GroupwiseMaterial& m = tape.materials[0];
  EXPECT_EQ(m.MAT, 9237);
  EXPECT_EQ(m.ZA, 92238.0);
  EXPECT_EQ(m.AWR, 236.006);
  EXPECT_EQ(m.groups(), 30);
  EXPECT_EQ(m.boundaries.front(), 1.39e-4);
  EXPECT_EQ(m.boundaries.back(), 1.7e7);
  // MF3: 36 reactions, the values of MT 1 as the tape writes them (10 digits).
  ASSERT_EQ(m.group_values.size(), 36u);
  EXPECT_EQ(m.group_values[0].first, 1);
  EXPECT_EQ(m.group_values[0].second[0], 11.2252718);
  EXPECT_EQ(m.group_values[0].second[4], 146.715438);
  // MF33: per reaction a subsection for every partner from itself on: 36 + 35 + ... + 1.
  EXPECT_EQ(m.matrices.size(), 36u * 37u / 2u);
  const std::vector<double> first_values = m.matrices[0].dense();
  const GroupwiseMatrix& first = m.matrices[0];
  EXPECT_EQ(first.MT, 1);
  EXPECT_EQ(first.MT1, 1);
  // Row 11 (J1 = 10, 3 values) and row 15 (J1 = 13): "-6.209392-7 1.985469-5 -1.234092-7".
  EXPECT_EQ(first_values[10 * 30 + 9], -6.209392e-7);
  EXPECT_EQ(first_values[10 * 30 + 10], 1.985469e-5);
  EXPECT_EQ(first_values[10 * 30 + 8], 0.0);
  EXPECT_EQ(first_values[14 * 30 + 12], 1.837027e-4);
  EXPECT_EQ(m.files_passed, std::vector<int>{});
}

// The rows of a self-covariance that are not kept are only checked, their
// diagonal values taken as they go by: the same as those of the rows kept.
TEST(GroupwiseTape, TheDiagonalOfRowsNotKeptIsThatOfTheRowsKept) {
  const std::string text = cov::testing::source_file("examples/u238-lanl30/u238-lanl30.errorr");
  auto in = TextIn::from_memory(text, "tape", 21);
  const GroupwiseTape whole = read_groupwise_tape(*in);
  in->rewind();
  KeptRows none;
  none.wanted = [](int, int, int, int) { return false; };
  const GroupwiseTape passed = read_groupwise_tape(*in, none);
  const std::vector<GroupwiseMatrix>& kept = whole.materials.at(0).matrices;
  const std::vector<GroupwiseMatrix>& not_kept = passed.materials.at(0).matrices;
  ASSERT_EQ(kept.size(), not_kept.size());
  int self = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_TRUE(not_kept[k].values.empty());
    if (!kept[k].self()) continue;
    ++self;
    const auto n = static_cast<std::size_t>(kept[k].NG);
    const std::vector<double> dense = kept[k].dense();
    ASSERT_EQ(not_kept[k].diagonal.size(), n);
    for (std::size_t g = 0; g < n; ++g) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(not_kept[k].diagonal[g]),
                std::bit_cast<std::uint64_t>(dense[g * n + g]))
          << "MT " << kept[k].MT << " group " << g + 1;
    }
  }
  EXPECT_EQ(self, 36);
}

TEST(GroupwiseTape, RefusedTapesNameTheLineAndWhatWasExpected) {
  struct Bad {
    std::size_t line;  // from 0, replaced by `with` (or removed when empty)
    std::string with;
    std::string message;
  } table[] = {
      {1,
       line(" 2.60560+ 4 5.55000+ 1          0          0          2          0", "2631 1451    1"),
       "tape, line 2: MF1/MT451 of a group-wise tape has N1 = -11 (this one 2)"},
      {14,
       line(" 0.00000+ 0 0.00000+ 0          1          2          1          1", "263133  1    8"),
       "tape, line 15: a row of MF33/MT1 subsection MT1 1 expected: row N2 after 1 up to 2"},
      {13, line(" 4.000000-2 1.000000-2", "263133  2    7"),
       "tape, line 14: a data line of MAT 2631, MF 33, MT 1 expected, not of MAT 2631, MF 33, MT "
       "2"},
      {8, "", "tape, line 9: the SEND line of MAT 2631, MF 3, MT 1 expected"},
      {6,
       line(" 0.00000+ 0 0.00000+ 0          0          0          3          0", "2631 3  1    1"),
       "tape, line 7: a LIST of NG = 2 group values in MF3/MT1 expected, not NPL = 3"},
      {13, line(" 4.00000x-2 1.000000-2", "263133  1    7"), "invalid"},
      // Extreme J1, NPL and L1: refused, with no sum that overflows on the way.
      {12,
       line(" 0.00000+ 0 0.00000+ 0          2 2147483647          2          1", "263133  1    6"),
       "tape, line 13: a row of MF33/MT1 subsection MT1 1 expected: row N2 after 0 up to 2"},
      {12,
       line(" 0.00000+ 0 0.00000+ 0          2 2147483646          2          1", "263133  1    6"),
       "tape, line 13: a row of MF33/MT1 subsection MT1 1 expected: row N2 after 0 up to 2"},
      {12,
       line(" 0.00000+ 0 0.00000+ 0          2          2 2147483647          1", "263133  1    6"),
       "tape, line 13: a row of MF33/MT1 subsection MT1 1 expected: row N2 after 0 up to 2"},
      {12,
       line(" 0.00000+ 0 0.00000+ 0          2-2147483648          2          1", "263133  1    6"),
       "tape, line 13: a row of MF33/MT1 subsection MT1 1 expected: row N2 after 0 up to 2"},
      {2,
       line(" 0.00000+ 0 0.00000+ 0 2147483647          0          3          0", "2631 1451    2"),
       "tape, line 4: the LIST of the NG + 1 group boundaries (L1 = NG, NPL = NG + 1"},
  };
  for (const Bad& bad : table) {
    std::vector<std::string> lines = small_tape();
    if (bad.with.empty()) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(bad.line));
    } else {
      lines[bad.line] = bad.with;
    }
    try {
      read_text(join(lines));
      ADD_FAILURE() << bad.message;
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2);
      EXPECT_NE(s.message().find(bad.message), std::string::npos) << s.message();
    }
  }
  // Cut short inside a LIST.
  std::vector<std::string> lines = small_tape();
  lines.resize(3);
  EXPECT_THROW(read_text(join(lines)), Stop);
}

// A material holds one MF3 section per reaction; a tape that covregrid
// appended to begins the same material again and may repeat its values.
TEST(GroupwiseTape, ARepeatedMF3SectionIsRefusedUnlessAnAppendedMaterialRepeatsIt) {
  const std::vector<std::string> tape = small_tape();
  const auto mf3 = tape.begin() + 6, mend = tape.begin() + 10;  // MT 1, its SEND and FEND
  std::vector<std::string> twice(tape.begin(), mend - 1);
  twice.insert(twice.end(), mf3, mf3 + 3);
  twice.insert(twice.end(), mend - 1, tape.end());
  // The message of a tape that is refused with status 2; empty if it is read.
  const auto refusal = [](const std::vector<std::string>& lines) {
    try {
      read_text(join(lines));
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2);
      return s.message();
    }
    return std::string();
  };
  EXPECT_EQ(refusal(twice),
            "tape, line 10: MF3/MT1 of MAT 2631 repeated (the first at line 7): a material holds "
            "one MF3 section per reaction");

  // The material again, after its MEND line, with the same MF3 and MF33.
  std::vector<std::string> appended(tape.begin(), tape.end() - 2);
  appended.insert(appended.end(), tape.begin() + 1, tape.end());
  EXPECT_EQ(read_text(join(appended)).materials.size(), 2u);
  // Its MF3 values line: the second material begins at line 22.
  appended[tape.size() - 2 + 6] = line(" 1.000000+0 2.000000+0", "2631 3  1    2");
  EXPECT_EQ(refusal(appended),
            "tape, line 27: MF3/MT1 of MAT 2631 repeated (the first at line 7): its group values "
            "differ from the first's; a tape holds one cross section per reaction");
}

}  // namespace
}  // namespace cov::endf
