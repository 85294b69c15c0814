// The sensitivity data file on literal lines: every field read where the
// layout puts it, written back to the same lines, the real 252-group file of
// the examples read and written back byte for byte, and each damaged file
// refused with the file, line and column.
#include "formats/sdf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {
namespace {

// Three groups, a whole-model profile and the profile of one part of the
// model, and a trailer.
const std::vector<std::string> kLines = {
    "tiny_model.sdf                                                                  ",
    "         3 number of neutron groups",
    "         2   number of sensitivity profiles           1 are region integrated",
    "  1.004413 +/-   0.000189  k-eff from the forward case",
    "energy boundaries:",
    "  2.000000E+07  1.000000E+06  1.000000E+00  1.000000E-05",
    "u-238        n,gamma               92238         102",
    "      0      0                                                  ",
    "  0.000000E+00  0.000000E+00      0      0",
    " -3.000000E-02  1.000000E-04  3.000000E-02  0.000000E+00  0.000000E+00",
    " -1.000000E-03 -2.000000E-02 -9.000000E-03",
    "  1.000000E-05  2.000000E-05  3.000000E-05",
    "c            elastic                6000           2",
    "    -10      0                                                  ",
    "  0.000000E+00  0.000000E+00      0      0",
    "  1.250000E-03  4.000000E-06  1.750000E-03 -2.500000E-04  1.000000E-06",
    "  1.500000E-03 -2.500000E-04  0.000000E+00",
    "  3.000000E-06  1.000000E-06  0.000000E+00",
    "",
    " file verification information",
    " chi sensitivities are constrained",
};

// Every line gets a line end, the last one too, so the text can be compared directly with what the
// writer puts out.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The name given here is the one the expected messages begin with.
SdfFile read_text(const std::string& text) {
  auto in = TextIn::from_memory(text, "tiny.sdf", 20);
  return read_sdf(*in);
}

// The values are compared exactly: the decimal text in the file and the literal here must give the
// same double. The two profiles differ where the reader has to choose: unit and region 0 0 against
// -10 0, and sensitivities of one sign against mixed signs.
TEST(Sdf, ReadsEveryFieldWhereTheLayoutPutsIt) {
  const SdfFile f = read_text(joined(kLines));
  // The title line is padded with blanks to its full width; the reader drops them.
  EXPECT_EQ(f.title, "tiny_model.sdf");
  EXPECT_EQ(f.NG, 3);
  EXPECT_EQ(f.region_integrated, 1);
  EXPECT_EQ(f.response.value, 1.004413);
  EXPECT_EQ(f.response.deviation, 0.000189);
  EXPECT_EQ(f.response.label, "k-eff from the forward case");
  EXPECT_TRUE(f.response.is_keff());
  EXPECT_EQ(f.boundaries, (std::vector<double>{2e7, 1e6, 1.0, 1e-5}));
  // ASSERT, because the lines below index both profiles.
  ASSERT_EQ(f.profiles.size(), 2u);

  const SdfProfile& u = f.profiles[0];
  EXPECT_EQ(u.nuclide, "u-238");
  EXPECT_EQ(u.reaction, "n,gamma");
  EXPECT_EQ(u.ZA, 92238);
  EXPECT_EQ(u.MT, 102);
  EXPECT_TRUE(u.region_integrated());
  // Line numbers count from 1: six lines of title, counts, response and boundaries come before the
  // first profile.
  EXPECT_EQ(u.line, 7);
  // The fixture's sums agree with its groups: -0.001 - 0.020 - 0.009 = -0.030, and the absolute
  // sum is 0.030 as all three have the same sign.
  EXPECT_EQ(u.integrated.sensitivity, -3e-2);
  EXPECT_EQ(u.integrated.deviation, 1e-4);
  EXPECT_EQ(u.integrated.absolute_sum, 3e-2);
  EXPECT_EQ(u.sensitivities, (std::vector<double>{-1e-3, -2e-2, -9e-3}));
  EXPECT_EQ(u.deviations, (std::vector<double>{1e-5, 2e-5, 3e-5}));

  const SdfProfile& c = f.profiles[1];
  EXPECT_EQ(c.nuclide, "c");
  EXPECT_EQ(c.ZA, 6000);
  EXPECT_EQ(c.MT, 2);
  EXPECT_EQ(c.unit, -10);
  EXPECT_EQ(c.region, 0);
  EXPECT_FALSE(c.region_integrated());
  // The opposite sum takes the groups whose sign differs from the total: 0.0015 - 0.00025 =
  // 0.00125 is positive, so only -0.00025 counts, and the absolute sum is 0.00175.
  EXPECT_EQ(c.integrated.opposite_sum, -2.5e-4);
  EXPECT_EQ(c.integrated.opposite_deviation, 1e-6);
  // A profile of three groups takes six lines, so the second begins at 7 + 6 = 13.
  EXPECT_EQ(c.line, 13);
  // The blank line that separates the trailer from the profiles is not part of it.
  EXPECT_EQ(f.trailer, (std::vector<std::string>{" file verification information",
                                                 " chi sensitivities are constrained"}));
}

// The comparison covers blanks too, so the writer has to restore the padding of the title and of
// the unit and region lines, which the parsed fields do not hold.
TEST(Sdf, WritesBackTheLinesItRead) {
  const std::string text = joined(kLines);
  TextOut out;
  write_sdf(out, read_text(text));
  EXPECT_EQ(out.text(), text);

  // Without a trailer the file ends after the last profile.
  std::vector<std::string> bare(kLines.begin(), kLines.end() - 3);
  // The three lines taken off are the blank line and the two of the trailer, so this also shows
  // that no blank line is written when the trailer is empty.
  TextOut again;
  write_sdf(again, read_text(joined(bare)));
  EXPECT_EQ(again.text(), joined(bare));
}

TEST(Sdf, TheRealFileReadAndWrittenBackByteForByte) {
  const std::string path = std::string(COV_SOURCE_DIR) + "/examples/sdf/HEU-MET-FAST-003-003.sdf";
  const std::string text = cov::testing::read_file(path);
  const SdfFile f = read_text(text);
  EXPECT_EQ(f.title, "sphere_model_3.sdf");
  EXPECT_EQ(f.NG, 252);
  // ASSERT, because profiles 0 and 80 are indexed below.
  ASSERT_EQ(f.profiles.size(), 81u);
  EXPECT_EQ(f.region_integrated, 27);
  EXPECT_EQ(f.boundaries.front(), 2e7);
  EXPECT_EQ(f.boundaries.back(), 1e-5);
  EXPECT_EQ(f.profiles[0].nuclide, "u-234");
  EXPECT_EQ(f.profiles[0].reaction, "total");
  EXPECT_EQ(f.profiles[0].integrated.sensitivity, 9.210730e-03);
  EXPECT_EQ(f.profiles[80].line, 8537);
  EXPECT_EQ(f.trailer.size(), 14u);
  TextOut out;
  write_sdf(out, f);
  // EXPECT_TRUE on the comparison, not EXPECT_EQ, which would print both texts of thousands of
  // lines on a failure.
  EXPECT_TRUE(out.text() == text) << "the written file differs from the one read";
}

// The fixture with line `n` (from 1) replaced by `by`; an empty list of
// replacements cuts the file after line n.
std::string with_line(std::size_t n, const std::string& by) {
  std::vector<std::string> lines = kLines;
  // n counts from 1 as in the messages and has to be a line of the fixture. The number of lines
  // stays the same, so the lines after it keep their numbers.
  lines[n - 1] = by;
  return joined(lines);
}
std::string cut_after(std::size_t n, const std::string& last = {}) {
  std::vector<std::string> lines(kLines.begin(), kLines.begin() + static_cast<long>(n));
  if (!last.empty()) lines.push_back(last);
  return joined(lines);
}

TEST(Sdf, RefusesADamagedFileWithTheLineAndColumn) {
  struct Bad {
    std::string what, text, message;
  } table[] = {
      {"empty", "", "tiny.sdf, line 1: the file ends where the title line is expected"},
      {"truncated in a profile", cut_after(10),
       "tiny.sdf, line 11: the file ends where sensitivity 1 of 3 of profile 1 of 2 (u-238 "
       "n,gamma) is expected"},
      {"last line cut short", cut_after(11, "  1.000000E-05  2.000000E-05"),
       "tiny.sdf, line 12, column 29: standard deviation 3 of 3 of profile 1 of 2 (u-238 n,gamma) "
       "expected, not blanks"},
      {"more profiles counted than held",
       with_line(3,
                 "         3   number of sensitivity profiles           1 are region integrated"),
       "tiny.sdf, line 19, column 1: the first line of profile 3 of 3 expected, not a blank line: "
       "line 3 counts 3 profiles, the file holds 2"},
      {"fewer profiles counted than held",
       with_line(3,
                 "         1   number of sensitivity profiles           1 are region integrated"),
       "tiny.sdf, line 13, column 1: a blank line or the end of the file expected after the last "
       "profile that line 3 counts (1), not 'c            elastic': the file holds more profiles "
       "than it counts"},
      {"a group more than boundaries", with_line(2, "         4 number of neutron groups"),
       "tiny.sdf, line 6, column 57: boundary 5 of 5 (NG + 1 for 4 groups) expected, not blanks"},
      {"a group less than boundaries", with_line(2, "         2 number of neutron groups"),
       "tiny.sdf, line 6, column 43: 3 values expected on this line (boundary 3 of 3 (NG + 1 for 2 "
       "groups) is its last), but it goes on"},
      {"NaN sensitivity", with_line(11, " -1.000000E-03           NaN -9.000000E-03"),
       "tiny.sdf, line 11, column 15: sensitivity 2 of 3 of profile 1 of 2 (u-238 n,gamma): 'NaN' "
       "is not a finite number"},
      {"infinite boundary",
       with_line(6, "      Infinity  1.000000E+06  1.000000E+00  1.000000E-05"),
       "tiny.sdf, line 6, column 1: boundary 1 of 4 (NG + 1 for 3 groups): 'Infinity' is not a "
       "finite number"},
      {"NaN response", with_line(4, "       NaN +/-   0.000189  k-eff from the forward case"),
       "tiny.sdf, line 4, column 1: 'NaN' is not a finite number"},
      {"a name among the values", with_line(11, " -1.000000E-03 -2.000000E-02 u-238"),
       "tiny.sdf, line 11, column 29: sensitivity 3 of 3 of profile 1 of 2 (u-238 n,gamma) "
       "expected, not 'u-238'"},
      {"boundaries not decreasing",
       with_line(6, "  2.000000E+07  1.000000E+00  1.000000E+06  1.000000E-05"),
       "tiny.sdf, line 6, column 29: boundaries decreasing in energy expected: boundary 3 is not "
       "below the one before"},
      {"negative deviation", with_line(18, "  3.000000E-06 -1.000000E-06  0.000000E+00"),
       "tiny.sdf, line 18, column 15: a standard deviation of 0 or more expected (group 2 of "
       "profile 2 of 2 (c elastic))"},
      {"region-integrated count",
       with_line(3,
                 "         2   number of sensitivity profiles           2 are region integrated"),
       "tiny.sdf, line 3, column 44: 2 region-integrated profiles counted, the file holds 1"},
      {"no group count text", with_line(2, "         3 groups"),
       "tiny.sdf, line 2, column 11: \"number of neutron groups\" expected after the group count"},
      {"a profile line out of place",
       with_line(7, "  u-238      n,gamma               92238         102"),
       "tiny.sdf, line 7, column 1: the first line of profile 1 of 2 expected: nuclide (columns "
       "1-13), reaction (14-30), ZA (31-40), MT (41-52)"},
      {"no boundaries line", with_line(5, "energy groups:"),
       "tiny.sdf, line 5, column 1: the line \"energy boundaries:\" expected"},
  };
  for (const Bad& bad : table) {
    try {
      // Only the stop matters, so the file read is dropped. Reaching the next line means the
      // damage went unnoticed.
      read_text(bad.text);
      ADD_FAILURE() << bad.what << ": read without an error";
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2) << bad.what;
      // A message has to stay on one line, even when it quotes the text it found.
      EXPECT_EQ(s.message().find('\n'), std::string::npos) << bad.what << ": " << s.message();
      // Looks for the fragment anywhere in the message and prints both on a failure, since the
      // difference is often a single column number.
      EXPECT_NE(s.message().find(bad.message), std::string::npos)
          << bad.what << ":\n  " << s.message() << "\nexpected\n  " << bad.message;
    }
  }
}

}  // namespace
}  // namespace cov::formats
