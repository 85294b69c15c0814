// Whole runs of covregrid on small decks: the listing and the library are
// compared with expected files written from the rules of each line and record
// and checked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "record_bytes.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

struct GoldenRun {
  const char* name;     // tests/golden/NAME.deck and NAME.listing
  const char* covfile;  // copied to cova.lib, or empty
  int status;
};

void PrintTo(const GoldenRun& r, std::ostream* os) { *os << r.name; }

class CovregridGolden : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(CovregridGolden, ListingIsExactlyTheExpectedOne) {
  const GoldenRun& g = GetParam();
  std::string base = std::string("tests/golden/") + g.name;
  std::string lib = *g.covfile ? source_file(g.covfile) : std::string();
  ProgramRun run = run_program(COVREGRID, source_file(base + ".deck"), lib);
  EXPECT_EQ(run.status, g.status) << run.errors;
  EXPECT_EQ(run.listing, source_file(base + ".listing"));
}

INSTANTIATE_TEST_SUITE_P(Decks, CovregridGolden,
                         ::testing::Values(GoldenRun{"ncas0", "", 0},
                                           GoldenRun{"ityp3_iprt", "", 0},
                                           GoldenRun{"entries_compression", "", 0},
                                           GoldenRun{"threshold_debug", "", 0},
                                           GoldenRun{"vitj175", "tests/golden/vitj175.boxer", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

using testing::le32;
std::string real(float v) { return testing::real_bytes(v); }

// Energies of lethargies 0, 1, 2: 1.0E+07 over the 4-byte exp of each.
float energy_of(float u) {
  return static_cast<float>(1.0e7 / static_cast<double>(static_cast<float>(std::exp(u))));
}

TEST(CovregridLibrary, NoCaseLeavesOnlyTheHeaderRecords) {
  ProgramRun run = run_program(COVREGRID, source_file("tests/golden/ncas0.deck"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::string title = "TEST DECK NCAS 0" + std::string(64, ' ');
  std::string expected = le32(80) + title + le32(80);
  // H2: IGM, then XF and XNL, 4 + 8 * (IGM + 1) = 28 bytes.
  expected += le32(28) + le32(2) + real(1.0e7f) + real(energy_of(1)) + real(energy_of(2)) +
              real(0) + real(1) + real(2) + le32(28);
  EXPECT_EQ(run.file("cova.new"), expected);
}

}  // namespace
}  // namespace cov::testing
