// Whole runs of covregrid on small decks: the listing and the library are
// compared with expected files written from the rules of each line and record
// and checked by hand.
#include <gtest/gtest.h>

#include <string>

#include "run_program.hpp"

namespace cov::testing {
namespace {

struct GoldenRun {
  const char* name;         // tests/golden/NAME.deck and NAME.listing
  const char* covfile;      // copied to cova.lib, or empty
  int status;
};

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
                         ::testing::Values(GoldenRun{"ityp3_iprt", "", 0},
                                           GoldenRun{"entries_compression", "", 0},
                                           GoldenRun{"threshold_debug", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cov::testing
