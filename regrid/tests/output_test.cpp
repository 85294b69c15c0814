// The per-case result: the listing of the output matrices with IPRT, and the
// case records C1 and C2 of MODE 0, 1 and 2, byte for byte.
#include "regrid/output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "regrid_fixture.hpp"

namespace cov::regrid {
namespace {

using fixture::Bench;
using fixture::int_bytes;
using fixture::le32;
using fixture::lines;
using fixture::record;

// The bit patterns of the 4-byte reals of the example, written out so that the
// expected bytes do not depend on the conversion under test.
constexpr std::uint32_t k0_01 = 0x3C23D70A;   // 0.01
constexpr std::uint32_t k0_002 = 0x3B03126F;  // 0.002
constexpr std::uint32_t k0_04 = 0x3D23D70A;   // 0.04
constexpr std::uint32_t k0_1 = 0x3DCCCCCD;    // 0.1
constexpr std::uint32_t k0_2 = 0x3E4CCCCD;    // 0.2
constexpr std::uint32_t k0_3 = 0x3E99999A;    // 0.3
constexpr std::uint32_t k0_5 = 0x3F000000;    // 0.5
constexpr std::uint32_t k1 = 0x3F800000;      // 1.0

const std::string kCaseTitle = "U-235 FISSION, TWO GROUPS" + std::string(55, ' ');

// A case on IGM = 2 output groups: NCOV = ((0.01, 0.002), (0.002, 0.04))
// column by column, NCOR = ((1, 0.1), (0.5, 1)), NST1 = (0.1, 0.2) and
// NST2 = (0.3, 0.2) (the values need not agree with each other here).
std::unique_ptr<Bench> two_group_case(int MODE, int IPRT = 0) {
  auto b = std::make_unique<Bench>();
  Controls& v = b->s.controls;
  v.IGO = 2;
  v.IGM = 2;
  v.MODE = MODE;
  v.IPRT = IPRT;
  b->s.grid.NU = 2;
  b->size_arrays();
  b->s.input.TIT2 = kCaseTitle;
  auto set = [](std::vector<float>& m, std::initializer_list<float> values) {
    std::ranges::copy(values, m.begin());
  };
  set(b->s.output.NCOV, {0.01f, 0.002f, 0.002f, 0.04f});
  set(b->s.output.NCOR, {1.0f, 0.5f, 0.1f, 1.0f});
  set(b->s.output.NST1, {0.1f, 0.2f});
  set(b->s.output.NST2, {0.3f, 0.2f});
  return b;
}

// What the driver does with a case's result: the listing with IPRT, the
// library records for MODE 0 to 2.
void output(Bench& b, int ICAS) {
  const Controls& c = b.s.controls;
  if (c.IPRT != 0) list_output(b.s.output, c.IGM, b.listing);
  write_case(b.library, c.MODE, c.IGM, ICAS, b.s.input.TIT2, b.s.output);
}

TEST(Output, Mode0WritesTheCaseRecordAndTheCovariancesByteForByte) {
  auto b = two_group_case(0);
  output(*b, 3);
  // C1: ICAS, MODE, IGM and the title, 92 bytes. C2: the four reals column by
  // column, 16 bytes, 24 on disk.
  std::string c1 = le32(92) + le32(3) + le32(0) + le32(2) + kCaseTitle + le32(92);
  std::string c2 = le32(16) + le32(k0_01) + le32(k0_002) + le32(k0_002) + le32(k0_04) + le32(16);
  EXPECT_EQ(b->library.bytes(), c1 + c2);
  EXPECT_EQ(c2.size(), 24u);
  EXPECT_EQ(b->listing.text(), "");  // IPRT = 0 prints nothing
}

struct ModeCase {
  int MODE;
  std::string c2_data;  // empty: no record at all
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "MODE " << c.MODE; }

class OutputModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OutputModes, WriteTheRecordsOfTheMode) {
  const ModeCase& c = GetParam();
  auto b = two_group_case(c.MODE);
  output(*b, 3);
  if (c.c2_data.empty()) {
    EXPECT_EQ(b->library.bytes(), "");
    return;
  }
  std::string c1 = record(int_bytes(3) + int_bytes(c.MODE) + int_bytes(2) + kCaseTitle);
  EXPECT_EQ(b->library.bytes(), c1 + record(c.c2_data));
}

// MODE 1 and 2: NST1 (0.1, 0.2), NST2 (0.3, 0.2), then the matrix, 8 * IGM +
// 4 * IGM^2 = 32 bytes of data.
INSTANTIATE_TEST_SUITE_P(
    Modes, OutputModes,
    ::testing::Values(ModeCase{1, le32(k0_1) + le32(k0_2) + le32(k0_3) + le32(k0_2) + le32(k0_01) +
                                      le32(k0_002) + le32(k0_002) + le32(k0_04)},
                      ModeCase{2, le32(k0_1) + le32(k0_2) + le32(k0_3) + le32(k0_2) + le32(k1) +
                                      le32(k0_5) + le32(k0_1) + le32(k1)},
                      ModeCase{3, ""}, ModeCase{4, ""}, ModeCase{-1, ""}, ModeCase{5, ""}),
    [](const auto& test) {
      int m = test.param.MODE;
      return "Mode" + (m < 0 ? "Minus" + std::to_string(-m) : std::to_string(m));
    });

TEST(Output, IprtListsCorrelationsThenCovariancesAlsoWithoutALibraryRecord) {
  auto b = two_group_case(4, 1);
  output(*b, 1);
  EXPECT_EQ(b->library.bytes(), "");
  EXPECT_EQ(b->listing.text(),
            lines({"1 INTERPOLATED CORRELATION MATRIX", "0 Col.   Col.  1      Col.  2",
                   "     1  1.00000E+00  1.00000E-01", "     2  5.00000E-01  1.00000E+00",
                   "1 INTERPOLATED RELATIVE COVARIANCE MATRIX", "0 Col.   Col.  1      Col.  2",
                   "     1  1.00000E-02  2.00000E-03", "     2  2.00000E-03  4.00000E-02"}));
}

TEST(Output, CaseWithoutATitleWritesEightyZeroBytes) {
  auto b = two_group_case(0);
  b->s.input.TIT2 = InputCase().TIT2;  // as a file-input run leaves it
  output(*b, 1);
  std::string c1 = b->library.bytes().substr(0, 100);
  EXPECT_EQ(c1, record(int_bytes(1) + int_bytes(0) + int_bytes(2) + std::string(80, '\0')));
}

}  // namespace
}  // namespace cov::regrid
