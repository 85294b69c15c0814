// The binary covariance library "cova.new" of whole runs, byte for byte: the
// header records H1 (title) and H2 (output structure), then C1 (case number,
// MODE, IGM, case title) and C2 (the result of the MODE) for every case, each
// record framed by its 4-byte length; appending (NLIB not 0) writes no header.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "record_bytes.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

using testing::le32;
using testing::record;
std::string integer(std::int32_t v) { return testing::int_bytes(v); }
std::string reals(std::initializer_list<float> values) { return testing::reals_bytes(values); }
std::string title(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The energy of a lethargy card: 1.0E+07 over the 4-byte exp of the lethargy.
float energy_of(float u) {
  return static_cast<float>(1.0e7 / static_cast<double>(static_cast<float>(std::exp(u))));
}

// ---- card input, MODE 0, 1 and 2 ----------------------------------------------

// Three input groups onto two output groups (the second is input groups 2
// and 3) with two ITYP 3 cases whose values are powers of two, so that every
// step of the regrouping is exact:
//   case 1: standard deviations 0.25, 0.125, 0.125; correlation 0.25 between
//           group 1 and the others, 1 between groups 2 and 3;
//   case 2: standard deviations 0.5, 0.25, 0.25; correlations 0.5 and 1.
// On the output groups case 1 has NST = (0.25, 0.125), NCOR = ((1, 0.25),
// (0.25, 1)), NCOV = ((0.0625, 0.0078125), (0.0078125, 0.015625)); case 2 has
// NST = (0.5, 0.25), NCOR = ((1, 0.5), (0.5, 1)), NCOV = ((0.25, 0.0625),
// (0.0625, 0.0625)).
std::string card_deck(int MODE, int NLIB) {
  std::ostringstream d;
  d << "BINARY LIBRARY, TWO CASES\n"
    << " 3 2 2 2 0 0 " << MODE << " " << NLIB << " 0\n"
    << " 9228 0.0 1 18\n"
    << " 0.0 1.0 2.0 3.0\n"
    << " 0.0 1.0 3.0\n"
    << "CASE ONE\n"
    << " 9228 235.0 1 1\n"
    << " 0.0 3\n"
    << " 0.0625 0.0078125 0.0078125\n"
    << " 0.0078125 0.015625 0.015625\n"
    << " 0.0078125 0.015625 0.015625\n"
    << "CASE TWO\n"
    << " 9228 235.0 18 0\n"
    << " 0.0 3\n"
    << " 0.25 0.0625 0.0625\n"
    << " 0.0625 0.0625 0.0625\n"
    << " 0.0625 0.0625 0.0625\n";
  return d.str();
}

std::string card_header() {
  // H1: 80 bytes of title. H2: IGM = 2, XF(1..3), XNL(1..3): 28 bytes.
  return record(title("BINARY LIBRARY, TWO CASES")) +
         record(integer(2) + reals({energy_of(0), energy_of(1), energy_of(3)}) +
                reals({0.0f, 1.0f, 3.0f}));
}

std::string card_cases(int MODE) {
  std::string c1 = record(integer(1) + integer(MODE) + integer(2) + title("CASE ONE"));
  std::string c2 = record(integer(2) + integer(MODE) + integer(2) + title("CASE TWO"));
  switch (MODE) {
    case 0:
      return c1 + record(reals({0.0625f, 0.0078125f, 0.0078125f, 0.015625f})) + c2 +
             record(reals({0.25f, 0.0625f, 0.0625f, 0.0625f}));
    case 1:
      return c1 +
             record(reals(
                 {0.25f, 0.125f, 0.25f, 0.125f, 0.0625f, 0.0078125f, 0.0078125f, 0.015625f})) +
             c2 + record(reals({0.5f, 0.25f, 0.5f, 0.25f, 0.25f, 0.0625f, 0.0625f, 0.0625f}));
    default:
      return c1 + record(reals({0.25f, 0.125f, 0.25f, 0.125f, 1.0f, 0.25f, 0.25f, 1.0f})) + c2 +
             record(reals({0.5f, 0.25f, 0.5f, 0.25f, 1.0f, 0.5f, 0.5f, 1.0f}));
  }
}

struct LibraryRun {
  int MODE, NLIB;
};

void PrintTo(const LibraryRun& r, std::ostream* os) {
  *os << "MODE " << r.MODE << " NLIB " << r.NLIB;
}

class CardLibrary : public ::testing::TestWithParam<LibraryRun> {};

TEST_P(CardLibrary, HoldsTheHeaderAndTheRecordsOfEveryCase) {
  const LibraryRun& r = GetParam();
  // Appending: the earlier library is a complete one of the same deck.
  std::string earlier = r.NLIB == 0 ? std::string() : card_header() + card_cases(r.MODE);
  ProgramRun run = run_program(COVREGRID, card_deck(r.MODE, r.NLIB), {}, earlier);
  ASSERT_EQ(run.status, 0) << run.errors << run.listing;
  // A new library starts with the header; an appended one gets the case
  // records only, numbered from 1 again.
  std::string expected =
      r.NLIB == 0 ? card_header() + card_cases(r.MODE) : earlier + card_cases(r.MODE);
  EXPECT_EQ(run.file("cova.new"), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, CardLibrary,
                         ::testing::Values(LibraryRun{0, 0}, LibraryRun{1, 0}, LibraryRun{2, 0},
                                           LibraryRun{0, 1}, LibraryRun{1, 1}, LibraryRun{2, 1}),
                         [](const auto& info) {
                           return "Mode" + std::to_string(info.param.MODE) +
                                  (info.param.NLIB == 0 ? "New" : "Appended");
                         });

TEST(CardLibrary, SizesFollowTheRecordLengths) {
  // H1 88 bytes, H2 8 + 4 + 8 * 3 = 36; per case C1 100 and C2 8 + 16 (MODE 0)
  // or 8 + 32 (MODE 1 and 2).
  EXPECT_EQ(card_header().size(), 88u + 36u);
  EXPECT_EQ(card_cases(0).size(), 2u * (100u + 24u));
  EXPECT_EQ(card_cases(1).size(), 2u * (100u + 40u));
  EXPECT_EQ(card_cases(2).size(), 2u * (100u + 40u));
}

// ---- file input: no case title, a case without a matrix ------------------------

// BOXER file of MAT 1306 on the two groups 1E+07 - 1E+06 - 1E+05 eV, reactions 2
// and 4 with their standard deviations and self-covariances; the cross matrix
// (2, 4) is missing. Values in the file's order, lowest energy first.
const std::string kBoxer =
    "0   MAT 1306 TWO GROUPS              1306   0    0   0   3 12   3  3   0   3   1\n"
    " 1.00000E+05 1.00000E+06 1.00000E+07\n"
    " -1 -1 -1\n"
    "2   MAT 1306 TWO GROUPS              1306   2    0   0   2 12   2  3   0   2   1\n"
    " 1.25000E-01 2.50000E-01\n"
    " -1 -1\n"
    "2   MAT 1306 TWO GROUPS              1306   4    0   0   2 12   2  3   0   2   1\n"
    " 2.50000E-01 5.00000E-01\n"
    " -1 -1\n"
    "3   MAT 1306 TWO GROUPS              1306   2 1306   2   3 12   3  3   0   2   0\n"
    " 1.56250E-02 7.81250E-03 6.25000E-02\n"
    " -1 -1 -1\n"
    "3   MAT 1306 TWO GROUPS              1306   4 1306   4   3 12   3  3   0   2   0\n"
    " 6.25000E-02 6.25000E-02 2.50000E-01\n"
    " -1 -1 -1\n"
    "9\n";

TEST(FileLibrary, CaseWithoutAMatrixIsWrittenWithZeroDeviationsAndCovariances) {
  // MODE 1 onto the same two groups: cases (2, 2), (2, 4) and (4, 4).
  std::string deck =
      "FILE INPUT, A CASE WITHOUT MATRIX\n"
      " 2 2 2 0 1 0 1 0 0\n"
      " 1306 0.0 2 4\n"
      " 1.0E+07 1.0E+06 1.0E+05\n";
  ProgramRun run = run_program(COVREGRID, deck, kBoxer);
  ASSERT_EQ(run.status, 0) << run.errors << run.listing;
  EXPECT_NE(run.listing.find("\n ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 1306"
                             "    2 1306    4\n ****   ZERO ASSUMED   ****\n"),
            std::string::npos)
      << run.listing;
  // The output lethargies of 1E+07, 1E+06 and 1E+05 eV are 0, ln 10, ln 100.
  std::string header = record(title("FILE INPUT, A CASE WITHOUT MATRIX")) +
                       record(integer(2) + reals({1.0e7f, 1.0e6f, 1.0e5f}) +
                              reals({0.0f, static_cast<float>(2.302585092994046),
                                     static_cast<float>(4.605170185988092)}));
  // No case title with file input: 80 zero bytes.
  auto c1 = [](int ICAS) {
    return record(integer(ICAS) + integer(1) + integer(2) + std::string(80, '\0'));
  };
  std::string expected =
      header + c1(1) +
      record(reals({0.25f, 0.125f, 0.25f, 0.125f, 0.0625f, 0.0078125f, 0.0078125f, 0.015625f})) +
      // Not the deviations of the case before: everything of the case is zero.
      c1(2) + record(std::string(32, '\0')) + c1(3) +
      record(reals({0.5f, 0.25f, 0.5f, 0.25f, 0.25f, 0.0625f, 0.0625f, 0.0625f}));
  EXPECT_EQ(run.file("cova.new"), expected);
}

// ---- the built-in 175-group structure ------------------------------------------

// The golden run tests/golden/vitj175: three input groups (2E+07, 1E+07, 1E+03,
// 1E-05 eV) of one capture reaction onto the 175 built-in groups.
TEST(Vitj175Library, HeaderHoldsThe176BoundariesOfTheListingAsFourByteReals) {
  ProgramRun run = run_program(COVREGRID, source_file("tests/golden/vitj175.deck"),
                               source_file("tests/golden/vitj175.boxer"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string lib = run.file("cova.new");
  // H1 88, H2 1420, C1 100, C2 122508 bytes.
  ASSERT_EQ(lib.size(), 88u + 1420u + 100u + 122508u);

  // The output boundaries as the expected listing shows them (column OUTP.
  // ENERGY of the group table, checked against the table of the structure):
  // each six-digit value read as a 4-byte real is the stored boundary.
  std::string listing = source_file("tests/golden/vitj175.listing");
  std::size_t table = listing.find("1     GRP. INPUT ENERGY");
  ASSERT_NE(table, std::string::npos);
  std::istringstream rows(listing.substr(listing.find('\n', table) + 1));
  std::vector<float> XF;
  for (std::string row; XF.size() < 176 && std::getline(rows, row);) {
    std::string field = row.substr(10 + 2 * 13, 13);
    std::size_t first = field.find_first_not_of(' ');
    float value = 0;
    auto [end, ec] = std::from_chars(field.data() + first, field.data() + field.size(), value);
    ASSERT_EQ(ec, std::errc()) << row;
    XF.push_back(value);
  }
  ASSERT_EQ(XF.size(), 176u);
  EXPECT_EQ(XF.front(), 1.96403E+07f);
  EXPECT_EQ(XF.back(), 1.00001E-05f);

  std::string h2 = integer(175);
  for (float e : XF) h2 += reals({e});
  for (float e : XF)
    h2 += reals({static_cast<float>(std::log(1.0e7L / static_cast<long double>(e)))});
  std::string title_record =
      record(title("FE-56 CAPTURE, THREE GROUPS TO THE BUILT-IN 175-GROUP STRUCTURE"));
  EXPECT_EQ(lib.substr(0, 88), title_record);
  EXPECT_EQ(lib.substr(88, 1420), record(h2));
  EXPECT_EQ(lib.substr(88 + 1420, 100),
            record(integer(1) + integer(0) + integer(175) + std::string(80, '\0')));
  EXPECT_EQ(lib.substr(88 + 1420 + 100, 4), integer(4 * 175 * 175));
  EXPECT_EQ(lib.substr(lib.size() - 4), integer(4 * 175 * 175));
}

TEST(Vitj175Library, CovariancesOutsideTheMixedGroupAreTheInputCorrelationsTimesTheDeviations) {
  ProgramRun run = run_program(COVREGRID, source_file("tests/golden/vitj175.deck"),
                               source_file("tests/golden/vitj175.boxer"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string lib = run.file("cova.new");
  ASSERT_EQ(lib.size(), 88u + 1420u + 100u + 122508u);
  // Input groups of the file, highest energy first: deviations 0.2, 0.1, 0.05;
  // covariances 0.04, 0.01, 0.0025 on the diagonal, 0.01 and 0.0025 beside it.
  const float s[3] = {0.2f, 0.1f, 0.05f};
  const float cov[3][3] = {{0.04f, 0.01f, 0.0f}, {0.01f, 0.01f, 0.0025f}, {0.0f, 0.0025f, 0.0025f}};
  // Output groups 1-16 lie in input group 1, 17-141 in group 2, 143-175 in
  // group 3; group 142 spans the boundary at 1E+03 eV and is left out.
  auto input_group = [](int K) { return K <= 16 ? 0 : K <= 141 ? 1 : 2; };
  std::size_t c2 = 88 + 1420 + 100 + 4;
  int mismatches = 0;
  for (int J = 1; J <= 175; ++J) {
    for (int K = 1; K <= 175; ++K) {
      if (J == 142 || K == 142) continue;
      int g = input_group(K), h = input_group(J);
      float corr = static_cast<float>(static_cast<long double>(cov[g][h]) /
                                      (static_cast<long double>(s[g]) * s[h]));
      float expected = static_cast<float>(static_cast<double>(corr) * s[g] * s[h]);
      std::uint32_t bits = 0;
      for (int b = 3; b >= 0; --b)
        bits = bits << 8 | static_cast<unsigned char>(
                               lib[c2 + 4 * static_cast<std::size_t>((J - 1) * 175 + K - 1) +
                                   static_cast<std::size_t>(b)]);
      if (std::bit_cast<float>(bits) != expected && ++mismatches <= 5)
        ADD_FAILURE() << "NCOV(" << K << "," << J << ") = " << std::bit_cast<float>(bits)
                      << ", expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace cov::testing
