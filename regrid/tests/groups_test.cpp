// Group structures: lethargies and energies, the order checks, the union grid
// and its maps IG, IC and IST, the warnings, the built-in 175-group structure,
// the debug print and the library header after readin.
#include "regrid/groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "regrid/output.hpp"
#include "regrid_fixture.hpp"
#include "runtime/command_line.hpp"

namespace cov::regrid {
namespace {

using fixture::at;
using fixture::Bench;
using fixture::lines;
using fixture::record;
using fixture::repeat;

// The energy of lethargy u by the rule of the lethargy cards: W = exp(u)
// rounded to a 4-byte real, then 1.0E+07 / W rounded to a 4-byte real.
float energy_of(double u) {
  float W = static_cast<float>(std::exp(u));
  return static_cast<float>(1.0e7 / static_cast<double>(W));
}

std::string warning(int group) {
  return "0*** WARNING: GROUP" + std::string(group < 10 ? "   " : "  ") + std::to_string(group) +
         " NOT WITHIN INPUT ENERGY RANGE. CORRELATIONS OF NEAREST GROUP ASSUMED\n";
}

std::string free_list(const std::vector<double>& values) {
  std::string card;
  for (double v : values) card += " " + std::to_string(v);
  return card + "\n";
}

// A readin bench: card input, the group counts and switches given, the arrays
// as the driver reserves them.
std::unique_ptr<Bench> readin_bench(const std::string& deck, int IGO, int IGM, int NSW1,
                                    int MODE = 0, int NLIB = 0) {
  auto b = std::make_unique<Bench>(deck);
  Controls& v = b->s.controls;
  v.IGO = IGO;
  v.IGM = IGM;
  v.NSW1 = NSW1;
  v.IBOX = 2;
  v.MODE = MODE;
  v.NLIB = NLIB;
  b->size_arrays();
  return b;
}

std::unique_ptr<Bench> lethargy_bench(const std::vector<double>& in,
                                      const std::vector<double>& out) {
  return readin_bench(free_list(in) + free_list(out), static_cast<int>(in.size()) - 1,
                      static_cast<int>(out.size()) - 1, 0);
}

// X preset (as the covariance file gives it), output energies from the cards.
std::unique_ptr<Bench> energy_bench(const std::vector<float>& X, const std::string& xf_cards,
                                    int IGM) {
  auto b = readin_bench(xf_cards, static_cast<int>(X.size()) - 1, IGM, 1);
  std::ranges::copy(X, b->s.grid.X.begin());
  return b;
}

// ---- leta and energy --------------------------------------------------------

TEST(Leta, IsTheLogarithmOfTheReferenceEnergyOverTheEnergy) {
  const std::vector<float> E = {1.0e7f, 1.0e6f, 1.0e-5f, 1.0e3f};
  std::vector<float> U(4);
  leta(E, U, 4);
  EXPECT_EQ(at(U, 1), 0.0f);
  EXPECT_EQ(at(U, 2), static_cast<float>(2.302585092994046));   // ln 10
  EXPECT_EQ(at(U, 3), static_cast<float>(27.631021115928547));  // ln 1E+12
  EXPECT_EQ(at(U, 4), static_cast<float>(9.210340371976184));   // ln 1E+04
}

TEST(Energy, DividesTheReferenceEnergyByAFourByteExponential) {
  const std::vector<float> U = {0.0f, 1.0f, 2.0f, 0.5f};
  std::vector<float> E(4);
  energy(E, U, 4);
  EXPECT_EQ(at(E, 1), 1.0e7f);
  // 1E+07 / e = 3678794.41..., nearest 4-byte real 3678794.5.
  EXPECT_EQ(at(E, 2), 3678794.5f);
  // 1E+07 / e^2 = 1353352.83..., nearest 4-byte real 1353352.875.
  EXPECT_EQ(at(E, 3), 1353352.875f);
  // exp(0.5) as a 4-byte real is 1.64872121810913; 1E+07 over it is 6065306.84,
  // which rounds to 6065307. The exact 1E+07 / exp(0.5) = 6065306.597 would
  // round to 6065306.5: the 4-byte W shows in the last place.
  EXPECT_EQ(at(E, 4), 6065307.0f);
}

// ---- the union grid and its maps ---------------------------------------------

struct GridCase {
  const char* name;
  std::vector<double> in, out;  // lethargies on the cards
  std::vector<double> unions;   // lethargies of the expected union boundaries
  int IST;
  std::vector<int> IG, IC;
  std::vector<int> warnings;  // union groups warned about, in order
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class UnionGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(UnionGrid, MapsEveryUnionGroupToItsInputAndOutputGroups) {
  const GridCase& c = GetParam();
  auto b = lethargy_bench(c.in, c.out);
  b->readin();
  const Grid& v = b->s.grid;
  ASSERT_EQ(v.NUB, static_cast<int>(c.unions.size()));
  EXPECT_EQ(v.NU, v.NUB - 1);
  for (int k = 1; k <= v.NUB; ++k)
    EXPECT_EQ(at(b->s.grid.XU, k), energy_of(c.unions[static_cast<std::size_t>(k - 1)]))
        << "XU " << k;
  EXPECT_EQ(v.IST, c.IST);
  for (int k = 1; k <= v.NU; ++k)
    EXPECT_EQ(at(b->s.grid.IG, k), c.IG[static_cast<std::size_t>(k - 1)]) << "IG " << k;
  for (int i = 1; i <= v.IGM; ++i)
    EXPECT_EQ(at(b->s.grid.IC, i), c.IC[static_cast<std::size_t>(i - 1)]) << "IC " << i;
  std::string expected;
  for (int g : c.warnings) expected += warning(g);
  EXPECT_EQ(b->listing.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, UnionGrid,
    ::testing::Values(
        // The same structure twice: the union is the input, one union group per
        // output group, IG(k) = k, no warning.
        GridCase{"Identical", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, 1, {1, 2}, {1, 1}, {}},
        // The output starts below the top of the input: union group 1 belongs
        // to no output group and IST = 2; no warning.
        GridCase{"OutputStartsBelowTheInput",
                 {-1, 0, 1, 2},
                 {0, 1, 2},
                 {-1, 0, 1, 2},
                 2,
                 {1, 2, 3},
                 {1, 1},
                 {}},
        // The output reaches above the input: the union group above gets IG = 1
        // and one warning.
        GridCase{"OutputAboveTheInput",
                 {0, 1, 2},
                 {-1, 0, 1, 2},
                 {-1, 0, 1, 2},
                 1,
                 {1, 1, 2},
                 {1, 1, 1},
                 {1}},
        // The output reaches below the input: union groups 3 and 4 are below
        // it, each warned about while the group before it is handled; union
        // group 3 has IG = -IGO, the last one IG = +IGO. Output group 2 is made
        // of union groups 2 and 3.
        GridCase{"OutputBelowTheInput",
                 {0, 1, 2},
                 {0, 1, 3, 4},
                 {0, 1, 2, 3, 4},
                 1,
                 {1, 2, -2, 2},
                 {1, 2, 1},
                 {3, 4}},
        // Interleaved boundaries reaching past both ends; lethargy 1 is in both
        // lists and stored once (3 + 4 - 1 boundaries).
        GridCase{"InterleavedWithACommonBoundary",
                 {0, 1, 2},
                 {-0.5, 0.5, 1, 3},
                 {-0.5, 0, 0.5, 1, 2, 3},
                 1,
                 {1, 1, 1, 2, 2},
                 {2, 1, 2},
                 {1, 5}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Readin, LethargyCardsGiveDecreasingEnergies) {
  auto b = lethargy_bench({0, 1, 2}, {0, 2});
  b->readin();
  EXPECT_EQ(at(b->s.grid.X, 1), 1.0e7f);
  EXPECT_EQ(at(b->s.grid.X, 2), 3678794.5f);
  EXPECT_EQ(at(b->s.grid.X, 3), 1353352.875f);
  EXPECT_EQ(at(b->s.grid.XF, 1), 1.0e7f);
  EXPECT_EQ(at(b->s.grid.XF, 2), 1353352.875f);
  // The lethargies stay as read.
  EXPECT_EQ(at(b->s.grid.XOL, 2), 1.0f);
  EXPECT_EQ(at(b->s.grid.XNL, 2), 2.0f);
}

TEST(Readin, OutputEnergiesAreOneFreeFormReadOverSeveralCards) {
  // IGM = 3: four output energies on two cards, the rest of the last card ignored.
  auto b =
      energy_bench({1.0e7f, 1.0e5f, 1.0e3f}, lines({" 1.0E+07 1.0E+06", " 1.0E+05 1.0E+03 99"}), 3);
  b->readin();
  EXPECT_EQ(at(b->s.grid.XF, 2), 1.0e6f);
  EXPECT_EQ(at(b->s.grid.XF, 4), 1.0e3f);
  EXPECT_EQ(at(b->s.grid.XNL, 1), 0.0f);
  EXPECT_EQ(at(b->s.grid.XNL, 4), static_cast<float>(9.210340371976184));  // ln 1E+04
  EXPECT_EQ(at(b->s.grid.XOL, 2), static_cast<float>(4.605170185988092));  // ln 100
  EXPECT_EQ(b->s.grid.NU, 3);
  EXPECT_EQ(b->deck->record_number(), 2);
}

TEST(Readin, NSW1Of2TakesTheBuiltIn175GroupStructure) {
  auto b = readin_bench("", 1, 175, 2);
  b->s.grid.X[0] = 2.0e7f;
  b->s.grid.X[1] = 1.0e-5f;
  b->readin();  // no card is read
  const std::vector<float>& XF = b->s.grid.XF;
  ASSERT_EQ(XF.size(), 176u);
  // Boundaries from the table, one from each of its rows and both ends.
  const std::vector<std::pair<int, float>> table = {
      {1, 1.96403E+07f},   {9, 1.38403E+07f},   {17, 1.00000E+07f},  {25, 6.70320E+06f},
      {33, 4.72367E+06f},  {41, 2.72532E+06f},  {49, 2.12248E+06f},  {57, 1.42274E+06f},
      {65, 9.07180E+05f},  {73, 6.08101E+05f},  {81, 3.68832E+05f},  {89, 2.47235E+05f},
      {97, 1.65727E+05f},  {105, 1.11090E+05f}, {106, 9.80366E+04f}, {113, 5.24752E+04f},
      {121, 2.47875E+04f}, {129, 9.11882E+03f}, {137, 2.61259E+03f}, {145, 5.82947E+02f},
      {153, 7.88932E+01f}, {161, 1.06770E+01f}, {169, 1.44498E+00f}, {174, 4.13994E-01f},
      {175, 1.00001E-01f}, {176, 1.00001E-05f}};
  for (auto [k, value] : table) EXPECT_EQ(at(XF, k), value) << "boundary " << k;
  for (int k = 1; k <= 175; ++k) EXPECT_GT(at(XF, k), at(XF, k + 1)) << "boundary " << k;
  // 2E+07 lies above the top output boundary; 1.00001E-05 is above 1E-05.
  EXPECT_EQ(b->s.grid.IST, 2);
  EXPECT_EQ(b->s.grid.NU, 177);
  EXPECT_EQ(b->listing.text(), "");
}

// ---- order checks --------------------------------------------------------------

struct OrderCase {
  const char* name;
  int NSW1;
  std::vector<float> X;  // NSW1 = 1: the input energies
  std::string cards;
  int IGO, IGM;
  const char* text;  // the stop text, or empty when the structures pass
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderCheck : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderCheck, StopsWithTheTextOfTheFirstFailingList) {
  const OrderCase& c = GetParam();
  auto b = readin_bench(c.cards, c.IGO, c.IGM, c.NSW1);
  std::ranges::copy(c.X, b->s.grid.X.begin());
  auto stop = b->stop_of([&] { b->readin(); });
  if (*c.text == '\0') {
    EXPECT_FALSE(stop) << stop->text();
  } else {
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind(), Stop::Kind::Text);
    EXPECT_EQ(stop->text(), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OrderCheck,
    ::testing::Values(
        OrderCase{"InputEnergiesIncrease",
                  1,
                  {1e7f, 1e3f, 1e5f},
                  " 1E7 1E3\n",
                  2,
                  1,
                  "INPUT ENERGIES NOT IN DECREASING ORDER"},
        OrderCase{"OutputEnergiesIncrease",
                  1,
                  {1e7f, 1e5f, 1e3f},
                  " 1E7 1E3 1E5\n",
                  2,
                  2,
                  "OUTPUT ENERGIES NOT IN DECREASING ORDER"},
        // Both lists are wrong: the input check comes first.
        OrderCase{"InputCheckedBeforeOutput",
                  1,
                  {1e7f, 1e5f, 1e6f},
                  " 1E3 1E7\n",
                  2,
                  1,
                  "INPUT ENERGIES NOT IN DECREASING ORDER"},
        OrderCase{"EqualEnergiesPass", 1, {1e7f, 1e5f, 1e5f, 1e3f}, " 1E7 1E7 1E3\n", 3, 2, ""},
        OrderCase{"InputLethargiesDecrease",
                  0,
                  {},
                  " 0 2 1\n 0 2\n",
                  2,
                  1,
                  "INPUT LETHARGIES NOT IN INCREASING ORDER"},
        OrderCase{"OutputLethargiesDecrease",
                  0,
                  {},
                  " 0 1 2\n 0 2 1\n",
                  2,
                  2,
                  "INPUT LETHARGIES NOT IN INCREASING ORDER"},
        OrderCase{"EqualLethargiesPass", 0, {}, " 0 1 1 2\n 0 0 2\n", 3, 2, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Readin, StopsWhenTheInputGroupIndexPassesIGO) {
  // Output lethargies 0, 2, 2 (a last output group of zero width) on input
  // lethargies 0, 1, 2: the union boundaries are E(0), E(1), E(2), E(2), and
  // union groups 1 and 2 both end on an input boundary, so J reaches 3 > IGO.
  auto b = lethargy_bench({0, 1, 2}, {0, 2, 2});
  auto stop = b->stop_of([&] { b->readin(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->text(), " DIMENSIONS EXCEEDED IN READIN 649");
}

// Group counts on the control card that no pool holds end the run at the
// reservation, before any group card is read, with the pool's message naming
// the first array that does not fit; products such as IGO x IGO that pass the
// integer range count as too long, never as short.
TEST(Readin, GroupCountsBeyondThePoolEndAtTheReservation) {
  struct Case {
    const char* control;
    const char* need;
  };
  for (const Case& c : {
           Case{" 1000000000 2 1 2 0 0 0 0 0", "    NEED ****** MORE WORDS FOR ID X   ."},
           Case{" 3 1000000000 1 2 0 0 0 0 0", "    NEED ****** MORE WORDS FOR ID XF  ."},
           Case{" 46341 2 1 2 0 0 0 0 0", "    NEED ****** MORE WORDS FOR ID COV ."},
           Case{" 3 46341 1 2 0 0 0 0 0", "    NEED ****** MORE WORDS FOR ID NCOV."},
       }) {
    SCOPED_TRACE(c.control);
    fixture::RunResult r =
        fixture::run_covregrid(lines({"LIMITS", c.control, " 9228 0.0 1", " 0 1 2 3", " 0 1.5 3"}));
    ASSERT_TRUE(r.stop);
    EXPECT_EQ(r.stop->text(), "***FATAL");
    EXPECT_TRUE(r.listing.ends_with(
        lines({"", " ***ERROR IN RESERV***STORAGE EXCEEDED.", c.need, " ***FATAL"})))
        << r.listing;
    EXPECT_EQ(r.deck->record_number(), 3);  // no group card read
    EXPECT_EQ(r.folder->names(), std::vector<std::string>{});
  }
}

// A run that allows N groups has a pool for IGO = IGM = N and a union grid
// of all their 2N + 2 boundaries: its last array, as the debug listing of
// the pool shows it, ends on the last word it gives out. Without the limit
// the same deck exhausts the pool of 1,000,000 words.
TEST(Readin, APoolForNGroupsHoldsTheLargestRunOfNGroups) {
  const int N = 360;
  std::string deck = lines({"LIMITS", " 360 360 0 2 0 0 0 0 1", " 9228 0.0"});
  for (double first : {0.0, 0.01}) {
    for (int k = 0; k <= N; ++k) {
      char value[16];
      std::snprintf(value, sizeof value, " %.2f", first + 0.02 * k);
      deck += value;
      if (k % 10 == 9 || k == N) deck += "\n";
    }
  }
  fixture::RunFiles files;
  files.limit.max_groups = N;
  fixture::RunResult r = fixture::run_covregrid(deck, files);
  ASSERT_FALSE(r.stop) << r.stop_text();
  EXPECT_EQ(r.state->grid.NU, 2 * N + 1);
  const std::size_t at = r.listing.find("\n     19  UST2");
  ASSERT_NE(at, std::string::npos);
  long long address = 0, length = 0;
  std::sscanf(r.listing.c_str() + at + 14, "%lld %lld", &address, &length);
  EXPECT_EQ(length, 2 * N + 1);
  EXPECT_EQ(address + length, pool_words(files.limit));
  EXPECT_EQ(pool_words(files.limit), 1045160);  // 8 N^2 + 23 N + 80, worked out by hand

  fixture::RunResult by_default = fixture::run_covregrid(deck);
  ASSERT_TRUE(by_default.stop);
  EXPECT_EQ(by_default.stop->text(), "***FATAL");
  EXPECT_NE(by_default.listing.find("MORE WORDS FOR ID UCOR."), std::string::npos);
}

// The pool keeps the default size when that is more, and the pool for the
// most groups still numbers its words in 32 bits.
TEST(Readin, APoolForFewGroupsKeepsTheDefaultSize) {
  EXPECT_EQ(pool_words({}), 1000000);
  EXPECT_EQ(pool_words({100}), 1000000);
  EXPECT_LT(pool_words({kMostGroups}), std::numeric_limits<int>::max());
}

TEST(Readin, TooFewValuesOnTheGroupCardsEndTheInput) {
  auto b = readin_bench(" 0 1 2\n 0 1\n", 2, 2, 0);
  auto stop = b->stop_of([&] { b->readin(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), Stop::Kind::Io);
  EXPECT_NE(stop->text().find("standard input"), std::string::npos) << stop->text();
}

// ---- debug print and header ------------------------------------------------------

TEST(Readin, DebugListingShowsTheStructuresAndWhereCollapsingStarts) {
  auto b = lethargy_bench({0, 1, 2}, {0, 2});
  b->s.controls.IDEBUG = 1;
  b->readin();
  const std::string blank(13, ' ');
  // wot8 with four slots: i in I10, then 13 columns per slot, eight slots.
  EXPECT_EQ(
      b->listing.text(),
      lines({"1     GRP. INPUT ENERGY IN. LETHARGY OUTP. ENERGY OUT. LETHARGY",
             "         1  1.00000E+07  0.00000E+00  1.00000E+07  0.00000E+00" + repeat(blank, 4),
             "         2  3.67879E+06  1.00000E+00  1.35335E+06  2.00000E+00" + repeat(blank, 4),
             "         3  1.35335E+06  2.00000E+00" + repeat(blank, 6),
             "0 COLLAPSING STARTS AT UNION GROUP      1"}));
}

struct HeaderCase {
  int MODE, NLIB;
  bool written;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << "MODE " << c.MODE << " NLIB " << c.NLIB;
}

class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, IsWrittenForANewBinaryLibraryOnly) {
  const HeaderCase& c = GetParam();
  auto b = readin_bench(" 0 1 2\n 0 2\n", 2, 1, 0, c.MODE, c.NLIB);
  b->s.TIT = "RUN TITLE" + std::string(71, ' ');
  b->readin();
  if (new_binary_library(b->s.controls)) write_header(b->library, b->s.TIT, b->s.grid);
  if (!c.written) {
    EXPECT_EQ(b->library.bytes(), "");
    return;
  }
  // H1: the title, 80 bytes. H2: IGM, XF(1..2), XNL(1..2).
  std::string h2 = fixture::int_bytes(1) + fixture::reals_bytes({1.0e7f, 1353352.875f}) +
                   fixture::reals_bytes({0.0f, 2.0f});
  EXPECT_EQ(b->library.bytes(), record(b->s.TIT) + record(h2));
  EXPECT_EQ(b->library.bytes().size(), 88u + 8u + 4u + 8u * 2u);
}

INSTANTIATE_TEST_SUITE_P(Modes, Header,
                         ::testing::Values(HeaderCase{0, 0, true}, HeaderCase{1, 0, true},
                                           HeaderCase{2, 0, true}, HeaderCase{0, 1, false},
                                           HeaderCase{3, 0, false}, HeaderCase{4, 0, false},
                                           HeaderCase{-1, 0, false}, HeaderCase{5, 0, false}));

}  // namespace
}  // namespace cov::regrid
