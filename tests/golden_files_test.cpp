// Whole runs of covregrid on the example covariance files of examples/files:
// material 2631 on six groups, reactions 1, 2 and 102, in BOXER text, COVERX
// text and COVERX binary, regridded onto four groups. The listings are
// compared with expected files written from the rules of each line and
// checked by hand; the three runs must write the same library.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "record_bytes.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

struct ExampleRun {
  const char* name;     // tests/golden/files_NAME.listing
  const char* deck;     // in examples/files
  const char* covfile;  // in examples/files, copied to cova.lib
};

void PrintTo(const ExampleRun& c, std::ostream* os) { *os << c.name; }

const ExampleRun kBoxer{"boxer", "boxer.deck", "fe56-6g.boxer"};
const ExampleRun kCoverxText{"coverx", "coverx.deck", "fe56-6g.coverx"};
const ExampleRun kCoverxBinary{"coverx_binary", "coverx-binary.deck", "fe56-6g.coverx.bin"};

std::string example(const std::string& name) { return source_file("examples/files/" + name); }

ProgramRun run_example(const ExampleRun& e) {
  return run_program(COVREGRID, example(e.deck), example(e.covfile));
}

class ExampleFiles : public ::testing::TestWithParam<ExampleRun> {};

TEST_P(ExampleFiles, ListingIsExactlyTheExpectedOne) {
  const ExampleRun& e = GetParam();
  ProgramRun run = run_example(e);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.listing, source_file(std::string("tests/golden/files_") + e.name + ".listing"));
}

INSTANTIATE_TEST_SUITE_P(Forms, ExampleFiles, ::testing::Values(kBoxer, kCoverxText, kCoverxBinary),
                         [](const auto& info) { return std::string(info.param.name); });

// The text with one whole line replaced; the line must be there once.
std::string replaced_line(std::string text, std::string_view line, std::string_view by) {
  std::string whole = "\n" + std::string(line) + "\n";
  std::string padded = "\n" + text;
  std::size_t at = padded.find(whole);
  EXPECT_NE(at, std::string::npos) << "no line '" << line << "'";
  EXPECT_EQ(padded.find(whole, at + 1), std::string::npos) << "line '" << line << "' twice";
  if (at == std::string::npos) return text;
  return text.replace(at, line.size() + 1, by.empty() ? "" : std::string(by) + "\n");
}

// The text without `count` lines from the line `first` on.
std::string without_lines(std::string text, std::string_view first, int count) {
  std::size_t at = ("\n" + text).find("\n" + std::string(first) + "\n");
  EXPECT_NE(at, std::string::npos) << "no line '" << first << "'";
  if (at == std::string::npos) return text;
  std::size_t end = at;
  for (int k = 0; k < count; ++k) end = text.find('\n', end) + 1;
  return text.erase(at, end - at);
}

// ---- the library ------------------------------------------------------------

std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at + 4 <= bytes.size()) {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    EXPECT_LE(at + 8 + n, bytes.size());
    if (at + 8 + n > bytes.size()) break;
    EXPECT_EQ(bytes.compare(at + 4 + n, 4, bytes, at, 4), 0) << "closing length at " << at;
    records.push_back(bytes.substr(at + 4, n));
    at += 8 + n;
  }
  EXPECT_EQ(at, bytes.size());
  return records;
}

std::vector<float> reals_of(const std::string& data, std::size_t from) {
  std::vector<float> v;
  for (std::size_t at = from; at + 4 <= data.size(); at += 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data.data() + at, 4);
    v.push_back(std::bit_cast<float>(bits));
  }
  return v;
}

std::string le32(std::int32_t v) { return testing::int_bytes(v); }

TEST(ExampleFiles, TheThreeFormsWriteTheSameLibrary) {
  ProgramRun boxer = run_example(kBoxer);
  ProgramRun text = run_example(kCoverxText);
  ProgramRun binary = run_example(kCoverxBinary);
  ASSERT_EQ(boxer.status, 0) << boxer.errors;
  ASSERT_EQ(text.status, 0) << text.errors;
  ASSERT_EQ(binary.status, 0) << binary.errors;
  std::string library = boxer.file("cova.new");
  EXPECT_EQ(library.size(), 1364u);  // 88 + 52 + 6 * (100 + 104)
  EXPECT_EQ(text.file("cova.new"), library);
  EXPECT_EQ(binary.file("cova.new"), library);
}

TEST(ExampleFiles, CoverxWithNoReactionsOnTheDeckTakesTheFilesPairList) {
  // NCAS = 0 and no reactions on card 3: the pairs 1, 2, 102 of the 5D record
  // give the same six cases.
  std::string library = run_example(kBoxer).file("cova.new");
  struct NoList {
    ExampleRun run;
    const char* control;  // card 2 of the example deck
    const char* without;  // the same with NCAS = 0
  };
  for (const NoList& c : {NoList{kCoverxText, " 6 4 3 1 1 0 1 0 0", " 6 4 0 1 1 0 1 0 0"},
                          NoList{kCoverxBinary, " 6 4 3 -1 1 0 1 0 0", " 6 4 0 -1 1 0 1 0 0"}}) {
    const ExampleRun& e = c.run;
    SCOPED_TRACE(e.name);
    std::string deck = replaced_line(example(e.deck), c.control, c.without);
    deck = replaced_line(deck, " 2631 0.0 1 2 102", " 2631 0.0");
    ProgramRun run = run_program(COVREGRID, deck, example(e.covfile));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.listing.find(" NCAS, NUMBER OF MATRICES TO BE PROCESSED ...........    0\n"),
              std::string::npos);
    EXPECT_EQ(run.file("cova.new"), library);
  }
}

// |got - want| within a few roundings of 4-byte reals.
void expect_close(float got, double want, const char* what) {
  EXPECT_NEAR(got, want, 2.0e-6 * std::fabs(want)) << what;
}

TEST(ExampleFiles, LibraryHoldsEveryCaseAndZerosWhereTheFileHasNoMatrix) {
  std::vector<std::string> r = records_of(run_example(kCoverxBinary).file("cova.new"));
  ASSERT_EQ(r.size(), 2u + 2u * 6u);
  EXPECT_EQ(r[0], example("coverx-binary.deck").substr(0, 77) + std::string(3, ' '));
  EXPECT_EQ(r[1].size(), 4u + 8u * 5u);
  for (int ICAS = 1; ICAS <= 6; ++ICAS) {
    SCOPED_TRACE(ICAS);
    // ICAS, MODE 1, IGM 4 and no case title with file input.
    EXPECT_EQ(r[2 * ICAS], le32(ICAS) + le32(1) + le32(4) + std::string(80, '\0'));
    ASSERT_EQ(r[2 * ICAS + 1].size(), 4u * (4 + 4 + 16));
  }
  // Cases 3 (1/102) and 5 (2/102) have no matrix on the file.
  EXPECT_EQ(r[7], std::string(96, '\0'));
  EXPECT_EQ(r[11], std::string(96, '\0'));

  // Lethargy widths of the output groups: 1E+07 to 1E+06 eV ln 10; 1E+06 to
  // 3E+04 eV ln(100/3), of which ln 10 in input group 3 and ln(10/3) in input
  // group 4; 3E+04 to 1E+01 eV ln 3000, of which ln 30 in input group 4 and
  // ln 100 in input group 5. Input group 4 is split between output groups 2
  // and 3, which makes them correlated.
  const double l10 = std::log(10.0), l10_3 = std::log(10.0 / 3.0), l30 = std::log(30.0),
               l100 = std::log(100.0), w2 = std::log(100.0 / 3.0), w3 = std::log(3000.0);

  // Case 6, MT 102 with itself: standard deviations 0.25, 0.20, 0.15, 0.10,
  // 0.05, 0.03 and no correlation between input groups.
  std::vector<float> c6 = reals_of(r[13], 0);
  double s2 = (l10 * 0.15 + l10_3 * 0.10) / w2, s3 = (l30 * 0.10 + l100 * 0.05) / w3;
  const double NST[4] = {0.20, s2, s3, 0.03};
  for (int K = 0; K < 4; ++K) {
    expect_close(c6[K], NST[K], "NST1");
    expect_close(c6[4 + K], NST[K], "NST2");
  }
  auto NCOV = [&](const std::vector<float>& c, int K, int J) { return c[8 + 4 * (J - 1) + K - 1]; };
  expect_close(NCOV(c6, 1, 1), 0.04, "NCOV(1,1)");
  expect_close(NCOV(c6, 2, 2), (l10 * l10 + l10_3 * l10_3) / (w2 * w2) * s2 * s2, "NCOV(2,2)");
  expect_close(NCOV(c6, 2, 3), l10_3 * l30 / (w2 * w3) * s2 * s3, "NCOV(2,3)");
  expect_close(NCOV(c6, 3, 2), l10_3 * l30 / (w2 * w3) * s3 * s2, "NCOV(3,2)");
  expect_close(NCOV(c6, 3, 3), (l30 * l30 + l100 * l100) / (w3 * w3) * s3 * s3, "NCOV(3,3)");
  expect_close(NCOV(c6, 4, 4), 0.03 * 0.03, "NCOV(4,4)");
  EXPECT_EQ(NCOV(c6, 1, 2), 0.0f);
  EXPECT_EQ(NCOV(c6, 3, 4), 0.0f);

  // Case 2, MT 1 on the rows, MT 2 on the columns: correlation 0.3 between
  // the same groups and 0.1 between neighbours, none with group 6 of MT 2.
  // Output group 4 (input group 6) against output group 3: only the pair
  // (6, 5) is correlated.
  std::vector<float> c2 = reals_of(r[5], 0);
  double mt2_s3 = (l30 * 0.03 + l100 * 0.02) / w3;
  expect_close(NCOV(c2, 4, 3), 0.1 * l100 / w3 * 0.01 * mt2_s3, "NCOV(4,3)");
  expect_close(NCOV(c2, 1, 1), 0.3 * 0.03 * 0.05, "NCOV(1,1)");
  EXPECT_EQ(NCOV(c2, 4, 4), 0.0f);
  EXPECT_EQ(NCOV(c2, 1, 3), 0.0f);
}

// ---- standard deviations that the file does not hold ---------------------------

// Lines of a standard-deviation table carry eight fields of 13 columns.
std::string table_line(const std::string& fields) {
  return fields + std::string(114 - fields.size(), ' ') + "\n";
}

std::string case_2_head() {
  return "  MATD=        2631 MTS/MTS2=           1          2\n"
         " N=           2\n"
         "\n"
         " RELATIVE COVARIANCE ( MAT-  2631  , MT   1/MT   2 )\n";
}

// Case 2 (1/2) after case 1 (1/1): the column deviations are zero, not those
// of MT 1 from the case before.
std::string case_2_table() {
  return "0     GRP.   INPUT STD1   INPUT STD2  OUTPUT STD1  OUTPUT STD2\n" +
         table_line("         1  5.00000E-02  0.00000E+00  3.00000E-02  0.00000E+00") +
         table_line("         2  3.00000E-02  0.00000E+00  2.00000E-02  0.00000E+00") +
         table_line("         3  2.00000E-02  0.00000E+00  1.42481E-02  0.00000E+00") +
         table_line("         4  2.00000E-02  0.00000E+00  1.00000E-02  0.00000E+00") +
         table_line("         5  1.00000E-02  0.00000E+00") +
         table_line("         6  1.00000E-02  0.00000E+00");
}

struct MissingDeviations {
  const char* name;
  ExampleRun run;
  std::string covfile;
  std::string case_2;
};

TEST(FileInput, DeviationsNotOnTheFileAreZeroWhileTheMatrixIsFound) {
  std::string coverx = example("fe56-6g.coverx");
  coverx = replaced_line(coverx, " 1D      6     6     4     0     3     4    11",
                         " 1D      6     6     4     0     2     4    11");
  coverx = replaced_line(coverx, " 5D   2631     1     0  2631     2     0  2631   102     0",
                         " 5D   2631     1     0  2631   102     0");
  coverx =
      without_lines(coverx, " 6D   0.1200E+01  0.2600E+01  0.3700E+01  0.6100E+01  0.1140E+02", 3);
  const MissingDeviations cases[] = {
      {"BoxerWithoutTheBoxOfMT2", kBoxer,
       without_lines(
           example("fe56-6g.boxer"),
           "2   FE-56 EXAMPLE STD. DEV. MT   2   2631   2    0   0   5 10   5  3   0   6   1", 3),
       case_2_head() +
           "\n"
           " ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    2 2631    2    0    0\n"
           " ****   ZERO ASSUMED   ****\n" +
           case_2_table()},
      {"CoverxWithoutThePairOfMT2", kCoverxText, coverx, case_2_head() + case_2_table()},
  };
  for (const MissingDeviations& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run = run_program(COVREGRID, example(c.run.deck), c.covfile);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.listing.find(c.case_2 + "  MATD=        2631 MTS/MTS2=           1        102\n"),
              std::string::npos)
        << run.listing;
    // The BOXER reader is asked for the deviations of MT 2 in cases 1/2, 2/2
    // and 2/102: once each, as a self-covariance asks for one vector only.
    std::size_t asked = 0;
    for (std::size_t at = 0;
         (at = run.listing.find("MAT1,MT1 =    2 2631    2    0    0\n", at)) != std::string::npos;
         ++at) {
      ++asked;
    }
    EXPECT_EQ(asked, std::string_view(c.run.name) == "boxer" ? 3u : 0u);
  }
}

}  // namespace
}  // namespace cov::testing
