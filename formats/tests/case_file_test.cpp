// The case file beside a binary library: its lines as written, read back, and
// the lines it refuses.
#include "formats/case_file.hpp"

#include <gtest/gtest.h>

#include "runtime/stop.hpp"

namespace cov::formats {
namespace {

TEST(CaseFile, LinesAsWrittenAndReadBack) {
  TextOut out;
  write_case_header(out);
  write_case_line(out, {1, 9237, 92238.0f, 1, 2, 0, 175, "BOXER", "U-238 RUN   "});
  write_case_line(out, {2, 2631, 26056.0f, 102, 102, 2, 4, "COVERX binary", ""});
  EXPECT_EQ(out.text(),
            "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE\n"
            "     1  9237    92238.0     1     2     0   175  BOXER          U-238 RUN\n"
            "     2  2631    26056.0   102   102     2     4  COVERX binary  \n");
  auto in = TextIn::from_memory(out.text(), "cova.new.cases", 11);
  std::vector<CaseLine> lines = read_case_file(*in);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].MAT, 9237);
  EXPECT_EQ(lines[0].ZA, 92238.0f);
  EXPECT_EQ(lines[0].MT1, 2);
  EXPECT_EQ(lines[0].IGM, 175);
  EXPECT_EQ(lines[0].input, "BOXER");
  EXPECT_EQ(lines[0].title, "U-238 RUN");
  EXPECT_EQ(lines[1].input, "COVERX binary");
  EXPECT_EQ(lines[1].MODE, 2);
}

TEST(CaseFile, RefusesAnotherHeaderAndAnUnknownInputKind) {
  const std::string header =
      "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE\n";
  struct Bad {
    std::string text, message;
  } table[] = {
      {"CASE MAT\n", "cova.new.cases, line 1: the header line of a case file expected"},
      {header + "     1  9237    92238.0     1     2     0   175  TAPE           T\n",
       "cova.new.cases, line 2: an input kind (BOXER, COVERX, COVERX binary or cards) expected"},
      {header + "     1  92x7    92238.0     1     2     0   175  BOXER          T\n", "92x7"},
      // Quoted with its control bytes escaped: a terminal shows them, not obeys them.
      {header + "     1  9237    92238.0     1     2     0   175  \x1B[2JBOXER      T\n",
       "expected in columns 50-62, not \"\\x1B[2JBOXER\""},
  };
  for (const Bad& bad : table) {
    auto in = TextIn::from_memory(bad.text, "cova.new.cases", 11);
    try {
      read_case_file(*in);
      ADD_FAILURE() << bad.text;
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2);
      EXPECT_NE(s.message().find(bad.message), std::string::npos) << s.message();
    }
  }
}

}  // namespace
}  // namespace cov::formats
