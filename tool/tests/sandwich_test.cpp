// The sandwich rule on covariances already on the groups of the sensitivity
// file: the hand-checked three-group cases, which profiles and covariances
// enter and why the others do not, the part outside the covariances' range,
// the statistical deviation of the sensitivities, and the independence of
// the order of the input.
#include "tool/sandwich.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/stop.hpp"
#include "tool/sandwich_report.hpp"
#include "tool/tests/model_fixtures.hpp"

namespace cov::tool {
namespace {

using testing::matrix;

// Three groups: 1E-5 eV, 1 eV, 1 MeV, 20 MeV.
formats::SdfFile three_groups() {
  formats::SdfFile f;
  f.title = "hand.sdf";
  f.NG = 3;
  f.response = {1.0, 0.0001, "k-eff from the forward case"};
  // Boundaries run from high to low energy here, as an SDF profile does, while the covariance
  // files below hold theirs in increasing energy. Three groups need four boundaries.
  f.boundaries = {2e7, 1e6, 1.0, 1e-5};
  return f;
}

// A profile whose sensitivities are given in increasing energy (the file
// holds them the other way round).
void add_profile(formats::SdfFile& f, std::string nuclide, std::string reaction, int ZA, int MT,
                 std::vector<double> S, int unit = 0, std::vector<double> dS = {}) {
  formats::SdfProfile p;
  p.nuclide = std::move(nuclide);
  p.reaction = std::move(reaction);
  p.ZA = ZA;
  p.MT = MT;
  p.unit = unit;
  // The reverse iterators turn {0.1, -0.2, 0.3} into {0.3, -0.2, 0.1}, so the tests can write
  // sensitivities in the same order as the rows of the covariance matrices.
  p.sensitivities.assign(S.rbegin(), S.rend());
  // Without deviations the profile still gets one zero per group, so both lists keep the same
  // length. This has to come before the reversal below.
  if (dS.empty()) dS.assign(S.size(), 0.0);
  p.deviations.assign(dS.rbegin(), dS.rend());
  p.line = 7 + 106 * static_cast<long>(f.profiles.size());
  f.profiles.push_back(std::move(p));
  if (unit == 0) ++f.region_integrated;
}

// A file with one material and no cases yet. The default boundaries are those of three_groups() in
// increasing order, so its matrices need no regrid. A ZA of 0 stands for a file that does not say
// which nuclide its MAT is.
CovarianceFile covariances(std::string path, int MAT, double ZA,
                           std::vector<double> boundaries = {1e-5, 1.0, 1e6, 2e7}) {
  CovarianceFile f;
  f.path = std::move(path);
  f.kind = FileKind::EndfTape;
  f.materials.push_back({MAT, ZA, 0});
  f.boundaries = std::move(boundaries);
  return f;
}

// Values go row by row, rows for MT and columns for MT1, and there must be groups times groups of
// them. A MAT1 of 0 means the same material as the row. The file must already have its material,
// since the case takes its MAT from there.
void add_case(CovarianceFile& f, int MT, int MT1, std::vector<double> values, int MAT1 = 0) {
  Case c = testing::case_of(static_cast<int>(f.cases.size()) + 1, MT, MT1,
                            matrix(f.groups(), std::move(values)));
  c.MAT = f.materials[0].MAT;
  c.MAT1 = MAT1 ? MAT1 : c.MAT;
  f.cases.push_back(std::move(c));
}

// Symmetric, with row sums 0.048, 0.103 and 0.011, which add up to 0.162. The off-diagonal
// elements have both signs, so a lost or doubled one changes the results.
const std::vector<double> kC22 = {0.04, 0.01, -0.002, 0.01, 0.09, 0.003, -0.002, 0.003, 0.01};
const std::vector<double> kC102 = {0.01, 0, 0, 0, 0.02, 0, 0, 0, 0.04};
const std::vector<double> kCross = {0.001, 0, 0, 0, 0.002, 0, 0, 0, -0.003};  // rows MT 2

// Self-covariances of MT 2 and MT 102 and the cross-covariance between them, stored once with MT 2
// as its rows.
CovarianceFile u238() {
  CovarianceFile f = covariances("u238.tape", 9237, 92238);
  add_case(f, 2, 2, kC22);
  add_case(f, 2, 102, kCross);
  add_case(f, 102, 102, kC102);
  return f;
}

// Plans and computes with the same files and options. The terms refer to their blocks by index
// into the plan, so a test that names the terms has to ask for the plan through kept. It is moved
// out after the computation has used it.
SandwichResult run(const formats::SdfFile& sdf, const std::vector<CovarianceFile>& files,
                   const SandwichOptions& options, SandwichPlan* kept = nullptr) {
  SandwichPlan plan = plan_sandwich(sdf, "hand.sdf", files, options);
  SandwichResult r = compute_sandwich(plan, files, options);
  if (kept) *kept = std::move(plan);
  return r;
}

// With S = (1, 1, 1) the product S' C S is the plain sum of the elements of C, so this checks the
// double sum apart from any weighting.
TEST(Sandwich, ProfileOfOnesGivesTheSumOfAllCovarianceElements) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {1, 1, 1});
  const SandwichResult r = run(sdf, {u238()}, {});
  ASSERT_EQ(r.terms.size(), 1u);
  double sum = 0;
  for (double c : kC22) sum += c;
  EXPECT_NEAR(r.variance, sum, 1e-16);  // 0.162
  EXPECT_NEAR(r.variance, 0.162, 1e-16);
}

// Different sensitivities in each group, one of them negative and one zero, so that a reversed
// group order or a lost sign changes the numbers.
TEST(Sandwich, TwoReactionsByHand) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {0.1, -0.2, 0.3});
  add_profile(sdf, "u-238", "n,gamma", 92238, 102, {-0.05, 0.0, 0.02});
  SandwichPlan plan;
  const SandwichResult r = run(sdf, {u238()}, {}, &plan);
  // S2' C22 S2 = 0.1 * 0.0014 + 0.2 * 0.0161 + 0.3 * 0.0022; S102' C102 S102 =
  // 0.01 * 0.0025 + 0.04 * 0.0004; the cross term twice S2' Cx S102 =
  // 2 (0.1 * 0.001 * -0.05 + 0.3 * -0.003 * 0.02).
  ASSERT_EQ(r.terms.size(), 3u);
  // Reads the plan by reference when called, so it may be used only after run has filled the plan.
  auto name = [&](const SandwichTerm& t) {
    return block_name(plan.blocks[t.a]) + "/" + block_name(plan.blocks[t.b]);
  };
  // The expected order agrees with the size of the terms without their signs: 0.00402, then
  // 0.000046, then 0.000041.
  EXPECT_EQ(name(r.terms[0]), "u-238 elastic/u-238 elastic");
  EXPECT_NEAR(r.terms[0].variance, 0.00402, 1e-17);
  EXPECT_EQ(name(r.terms[1]), "u-238 elastic/u-238 n,gamma");
  EXPECT_NEAR(r.terms[1].variance, -0.000046, 1e-18);
  EXPECT_EQ(name(r.terms[2]), "u-238 n,gamma/u-238 n,gamma");
  EXPECT_NEAR(r.terms[2].variance, 0.000041, 1e-18);
  EXPECT_NEAR(r.variance, 0.004015, 1e-17);
  // A cross term can be negative, where a plain square root would give NaN. The signed root takes
  // the root of the size and puts the sign back: -0.000046 gives about -0.00678.
  EXPECT_NEAR(signed_root(r.terms[1].variance), -std::sqrt(0.000046), 1e-15);

  // --pairs self: the cross term is left out.
  SandwichOptions self;
  self.self_only = true;
  // Without the cross term the variance rises from 0.004015 to 0.004061, because that term was
  // negative.
  EXPECT_NEAR(run(sdf, {u238()}, self).variance, 0.00402 + 0.000041, 1e-17);

  // The same cross covariance stored the other way round (rows MT 102).
  CovarianceFile other = covariances("u238.tape", 9237, 92238);
  add_case(other, 2, 2, kC22);
  add_case(other, 102, 2, kCross);  // its transpose is itself: a diagonal
  add_case(other, 102, 102, kC102);
  EXPECT_NEAR(run(sdf, {other}, {}).variance, 0.004015, 1e-17);
}

// Floating-point sums depend on the order of their additions, so equality to the last bit holds
// only if the terms are formed and added in an order that does not come from the input.
TEST(Sandwich, NeitherTheOrderOfTheFilesNorOfTheProfilesChangesAnything) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {0.1, -0.2, 0.3});
  add_profile(sdf, "u-235", "fission", 92235, 18, {0.2, 0.1, 0.4});
  add_profile(sdf, "u-238", "n,gamma", 92238, 102, {-0.05, 0.0, 0.02});
  CovarianceFile u235 = covariances("u235.tape", 9228, 92235);
  add_case(u235, 18, 18, kC22);
  formats::SdfFile swapped = sdf;
  // Exchanges the two U-238 profiles around the fission one. Their line numbers move with them, so
  // these must not decide the order of the terms either.
  std::swap(swapped.profiles[0], swapped.profiles[2]);
  const SandwichResult a = run(sdf, {u238(), u235}, {});
  const SandwichResult b = run(swapped, {u235, u238()}, {});
  EXPECT_EQ(a.variance, b.variance);  // bit for bit
  // Three terms come from the U-238 pair, elastic and n,gamma with their cross term, and one from
  // U-235 fission. The comparison below goes term by term, so the order of the terms has to match
  // too.
  ASSERT_EQ(a.terms.size(), 4u);
  ASSERT_EQ(b.terms.size(), a.terms.size());
  for (std::size_t k = 0; k < a.terms.size(); ++k)
    EXPECT_EQ(a.terms[k].variance, b.terms[k].variance);
}

// One profile or covariance for each reason to be left out, next to those that enter. The expected
// texts carry the made-up line numbers, so the order of the add_profile calls matters.
TEST(Sandwich, WhichProfilesAndCovariancesEnterAndWhyTheOthersDoNot) {
  formats::SdfFile sdf = three_groups();
  for (auto [reaction, MT] : std::vector<std::pair<std::string, int>>{{"total", 1},
                                                                      {"elastic", 2},
                                                                      {"n,n'", 4},
                                                                      {"capture", 101},
                                                                      {"n,gamma", 102},
                                                                      {"chi", 1018},
                                                                      {"nubar", 452}}) {
    add_profile(sdf, "u-238", reaction, 92238, MT, {0.1, 0.1, 0.1});
  }
  // Same nuclide and MT as the whole-model elastic profile, but of unit -1. It is left out as a
  // part of the model and does not count as a second profile of the reaction.
  add_profile(sdf, "u-238", "elastic", 92238, 2, {0.05, 0.05, 0.05}, -1);
  add_profile(sdf, "u-235", "fission", 92235, 18, {0.1, 0.1, 0.1});
  // The total of carbon enters: it has no partial reactions in the file.
  add_profile(sdf, "c", "total", 6000, 1, {0.1, 0.1, 0.1});
  CovarianceFile u = covariances("u238.tape", 9237, 92238);
  // MT 1 and 51 have covariances that find no use: the U-238 total is left out as a sum, and MT 51
  // has no profile. MT 101, 452 and 1018 get no covariances.
  for (int MT : {1, 2, 4, 51, 102}) add_case(u, MT, MT, kC102);
  // With a ZA of 0, the file's MAT 1306 can be matched to carbon only through the map of ZA to MAT
  // set below.
  CovarianceFile c = covariances("c.boxer", 1306, 0);
  add_case(c, 1, 1, kC102);
  c.kind = FileKind::Boxer;

  SandwichOptions with_map;
  with_map.mat_of_za[6000] = 1306;
  const SandwichPlan plan = plan_sandwich(sdf, "hand.sdf", {u, c}, with_map);
  std::vector<std::string> entered;
  for (const SandwichBlock& b : plan.blocks) entered.push_back(block_name(b));
  // Blocks stand in increasing ZA and then MT, not in the order of the profiles: carbon was added
  // last and comes first.
  EXPECT_EQ(entered,
            (std::vector<std::string>{"c total", "u-238 elastic", "u-238 n,n'", "u-238 n,gamma"}));
  std::vector<std::string> out;
  for (const LeftOut& l : plan.left_out) out.push_back(l.what + ": " + l.reason);
  // First the profiles in the order of their lines, then the covariances without a profile. MT 101
  // has no covariances here either, yet the reason given is that it is a sum, so that rule takes
  // precedence.
  EXPECT_EQ(out, (std::vector<std::string>{
                     "u-238 total (ZA 92238, MT 1, line 7): the sum of reactions with profiles of "
                     "their own (MT 2, 4, 101, 102)",
                     "u-238 capture (ZA 92238, MT 101, line 325): the sum of reactions with "
                     "profiles of their own (MT 102)",
                     "u-238 chi (ZA 92238, MT 1018, line 537): no covariances of MT 1018 for MAT "
                     "9237 in the covariance files",
                     "u-238 nubar (ZA 92238, MT 452, line 643): no covariances of MT 452 for MAT "
                     "9237 in the covariance files",
                     "1 profile of unit -1, region 0 (line 749): a part of the model; the whole "
                     "model's profiles enter",
                     "u-235 (ZA 92235) MT 18 (line 855): no material of ZA 92235 in the "
                     "covariance files",
                     "u238.tape: MAT 9237 MT 1, 51: no profile enters for these reactions",
                 }));
  // One set per covariance file, in the order the files were passed, holding pairs of MAT and MT.
  // MT 1 and 51 are missing from the first because no block uses them.
  EXPECT_EQ(plan.needed[0], (std::set<Reaction>{{9237, 2}, {9237, 4}, {9237, 102}}));
  EXPECT_EQ(plan.needed[1], (std::set<Reaction>{{1306, 1}}));

  // Without the map the carbon file's material is unknown.
  const SandwichPlan unmapped = plan_sandwich(sdf, "hand.sdf", {u, c}, {});
  EXPECT_EQ(unmapped.left_out.back().what + ": " + unmapped.left_out.back().reason,
            "c.boxer: MAT 1306 MT 1: the file gives no ZA for MAT 1306 (--mat ZA=1306 names it)");
  // Carbon is the last profile, so its entry is followed by just the two for the covariance files:
  // the unused U-238 reactions and the unknown MAT 1306. That makes it third from the end.
  const std::string& carbon = unmapped.left_out[unmapped.left_out.size() - 3].reason;
  // The hint about --mat appears here because a file without a ZA is still unnamed. For u-235
  // above it is absent, since the map had already named MAT 1306.
  EXPECT_EQ(carbon,
            "no material of ZA 6000 in the covariance files (--mat ZA=MAT names one of a file that "
            "gives no ZA)");
}

// Both refusals come from the planning step, before anything is computed. Two sources for one
// reaction leave no rule for choosing between them, even where they are identical as here.
TEST(Sandwich, RefusesAmbiguousInput) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {1, 1, 1});
  try {
    plan_sandwich(sdf, "hand.sdf", {u238(), u238()}, {});
    // Reached only when nothing was thrown. Without it the test would pass silently if the input
    // were accepted.
    ADD_FAILURE() << "two files of one reaction";
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_EQ(s.message(),
              "u238.tape and u238.tape both hold covariances of ZA 92238 MT 2: give each "
              "reaction's covariances in one file");
  }
  add_profile(sdf, "u-238", "elastic", 92238, 2, {1, 1, 1});
  try {
    plan_sandwich(sdf, "hand.sdf", {u238()}, {});
    ADD_FAILURE() << "two profiles of one reaction";
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_EQ(s.message(),
              "hand.sdf, lines 7 and 113: two whole-model profiles of u-238 MT 2; each reaction of "
              "a nuclide has one");
  }
}

TEST(Sandwich, TheShareOutsideTheRangeOfTheCovariancesAndOutsideZero) {
  formats::SdfFile sdf = three_groups();
  // The negative value shows that the share is taken over absolute values: 1.4 / 4 = 0.35, while
  // signed sums would give (0.4 - 1) / 2 = -0.3.
  add_profile(sdf, "u-238", "elastic", 92238, 2, {1, 2, -1});
  // The covariances reach from 1E-3 eV (three fifths of the lowest group's
  // lethargy width lie inside) to 1 MeV (the top group lies outside).
  std::vector<double> narrow = {1e-3, 1.0, 1e6};
  CovarianceFile f = covariances("narrow.tape", 9237, 92238, narrow);
  Case c = testing::case_of(1, 2, 2, matrix(2, {0.01, 0, 0, 0.04}));
  c.MAT = c.MAT1 = 9237;
  f.cases.push_back(c);
  // The plan must come from the file with its own narrow boundaries. The regridded file below
  // spans the whole range, so a plan made from it would find nothing outside.
  SandwichPlan plan = plan_sandwich(sdf, "hand.sdf", {f}, {});
  ASSERT_EQ(plan.blocks.size(), 1u);
  // Lowest group: ln(1E5) wide, ln(1E3) inside, so 2/5 of |1| outside; the
  // top group: |-1| outside. (0.4 + 1) / (1 + 2 + 1).
  EXPECT_NEAR(plan.blocks[0].outside_share, 1.4 / 4, 1e-15);
  // Fractions of the lethargy width in increasing energy, so index 0 is the lowest group: ln(1E3)
  // / ln(1E5) = 3/5.
  EXPECT_NEAR(plan.inside[0][0], 0.6, 1e-15);
  EXPECT_EQ(plan.inside[0][2], 0.0);

  // The same covariance on the SDF's groups as a regrid gives it (the
  // nearest group's values beyond the range).
  CovarianceFile on = covariances("narrow.tape", 9237, 92238);
  add_case(on, 2, 2, {0.01, 0, 0, 0, 0.04, 0, 0, 0, 0.04});
  // By default the part outside counts in full with the values given there: 0.01 * 1 + 0.04 * 4 +
  // 0.04 * 1 = 0.21.
  EXPECT_NEAR(compute_sandwich(plan, {on}, {}).variance, 0.01 + 4 * 0.04 + 0.04, 1e-16);
  SandwichOptions zero;
  zero.outside_zero = true;
  // Here each sensitivity is first multiplied by its inside fraction, which then enters squared on
  // the diagonal: 0.6 * 0.6 * 0.01 + 0.04 * 4 + 0 = 0.1636.
  EXPECT_NEAR(compute_sandwich(plan, {on}, zero).variance, 0.36 * 0.01 + 4 * 0.04, 1e-16);
}

// The groups' deviations add in quadrature, as independent ones do: 2.8E-5 and 6.44E-4 give about
// 6.446E-4. The third group has a deviation of 0 and drops out, however large its derivative.
TEST(Sandwich, StatisticalDeviationOfTheSensitivitiesToFirstOrder) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {0.1, -0.2, 0.3}, 0, {0.01, 0.02, 0.0});
  SandwichOptions options;
  options.sensitivity_uncertainty = true;
  const SandwichResult r = run(sdf, {u238()}, options);
  // dV/dS = 2 C S = 2 (0.0014, -0.0161, 0.0022).
  const double expected =
      std::sqrt(std::pow(2 * 0.0014 * 0.01, 2) + std::pow(2 * 0.0161 * 0.02, 2));
  ASSERT_TRUE(r.variance_deviation.has_value());
  EXPECT_NEAR(*r.variance_deviation, expected, 1e-18);
  // Without the option the result is empty rather than 0, although the profile does carry
  // deviations.
  EXPECT_FALSE(run(sdf, {u238()}, {}).variance_deviation.has_value());
}

// A cross term counts in both blocks' dV/dS, whichever order the file
// stores the pair in. Reference: numpy on the joint matrix [[C22, X],
// [X^T, C102]], V = S^T M S = 0.004274 and sqrt(sum((2 M S dS)^2)).
TEST(Sandwich, StatisticalDeviationOfACrossTermInEitherOrder) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {0.1, -0.2, 0.3}, 0, {0.01, 0.02, 0.0});
  add_profile(sdf, "u-238", "n,gamma", 92238, 102, {0.05, 0.1, -0.02}, 0, {0.005, 0.0, 0.01});
  // Not symmetric, unlike kCross, so a missed transpose shows: X read the wrong way round would
  // give a cross term of -0.000136 instead of 0.000013, and a variance of 0.004125.
  const std::vector<double> X = {0.001, 0.002, 0, 0, 0.002, -0.001, 0.0005, 0, -0.003};
  const std::vector<double> XT = {0.001, 0, 0.0005, 0.002, 0.002, 0, 0, -0.001, -0.003};
  CovarianceFile rows_2 = covariances("u238.tape", 9237, 92238);
  add_case(rows_2, 2, 2, kC22);
  add_case(rows_2, 2, 102, X);
  add_case(rows_2, 102, 102, kC102);
  CovarianceFile rows_102 = covariances("u238.tape", 9237, 92238);
  add_case(rows_102, 2, 2, kC22);
  add_case(rows_102, 102, 2, XT);
  add_case(rows_102, 102, 102, kC102);
  SandwichOptions options;
  options.sensitivity_uncertainty = true;
  for (const CovarianceFile& f : {rows_2, rows_102}) {
    // The middle case is the cross-covariance, so its MT, 2 or 102, tells in a failure message
    // which of the two files was in use.
    SCOPED_TRACE(f.cases[1].MT);
    const SandwichResult r = run(sdf, {f}, options);
    EXPECT_NEAR(r.variance, 0.004274, 1e-17);
    ASSERT_TRUE(r.variance_deviation.has_value());
    EXPECT_NEAR(*r.variance_deviation, 0.000636807890968697, 1e-17);
  }
}

// A missing cross-covariance does not stop the run. It counts as zero and leaves a note, and the
// two self terms remain: 0.162 + 0.07 = 0.232.
TEST(Sandwich, NotesAPairWithoutCovariances) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {1, 1, 1});
  add_profile(sdf, "u-238", "n,gamma", 92238, 102, {1, 1, 1});
  CovarianceFile f = covariances("u238.boxer", 9237, 92238);
  add_case(f, 2, 2, kC22);
  add_case(f, 102, 102, kC102);
  const SandwichResult r = run(sdf, {f}, {});
  EXPECT_EQ(r.notes, (std::vector<std::string>{"u238.boxer has no covariances between u-238 "
                                               "elastic and u-238 n,gamma: counted as zero"}));
  EXPECT_NEAR(r.variance, 0.162 + 0.07, 1e-16);
}

}  // namespace
}  // namespace cov::tool

namespace cov::tool {
namespace {

// The text written from the rules for the hand case: the terms by size with
// their signed deviations, the total, what was left out and why; and the CSV
// rows of the same terms.
TEST(SandwichReport, TextAndCsvOfTheHandCase) {
  formats::SdfFile sdf = three_groups();
  add_profile(sdf, "u-238", "elastic", 92238, 2, {0.1, -0.2, 0.3});
  add_profile(sdf, "u-238", "n,gamma", 92238, 102, {-0.05, 0.0, 0.02});
  // A sum of the two reactions above, so it enters no term and the numbers stay those of the
  // two-reaction case. It is there to fill the section of what was left out.
  add_profile(sdf, "u-238", "total", 92238, 1, {0.05, -0.2, 0.32});
  const SandwichOptions options;
  SandwichPlan plan;
  const SandwichResult r = run(sdf, {u238()}, options, &plan);
  // The report holds pointers to the file, the plan, the result and the options, so these must be
  // named objects that live until the last write_sandwich call.
  const SandwichReport report{
      "hand.sdf", &sdf, {{"u238.tape", "ENDF-6 tape", 3, 1e-5, 2e7, false, ""}},
      &plan,      &r,   &options};
  TextOut text;
  write_sandwich(text, report, SandwichFormat::Text);
  // The deviation is 100 times the signed root of the variance and pcm is 1E5 times that root. The
  // total is the root of the summed variances, 6.3364 %, not the sum of the column, which would be
  // 6.3024 %.
  EXPECT_EQ(text.text(),
            "hand.sdf: \"hand.sdf\", k-eff from the forward case 1.000000 +/- 0.000100, 3 groups "
            "from 1.000E-05 to 2.000E+07 eV\n"
            " covariances: u238.tape (ENDF-6 tape, 3 groups from 1.000E-05 to 2.000E+07 eV), on "
            "these groups\n"
            "\n"
            " contributions to the relative variance, largest first; a cross term counts both of "
            "its orders\n"
            "  nuclide reaction   MT  nuclide reaction   MT      variance  deviation %       pcm\n"
            "  u-238   elastic     2  u-238   elastic     2    4.0200E-03       6.3403    6340.3\n"
            "  u-238   elastic     2  u-238   n,gamma   102   -4.6000E-05      -0.6782    -678.2\n"
            "  u-238   n,gamma   102  u-238   n,gamma   102    4.1000E-05       0.6403     640.3\n"
            "\n"
            " total: relative variance  4.0150E-03, deviation   6.3364 % (6336.4 pcm of k-eff)\n"
            "\n"
            " left out:\n"
            "  u-238 total (ZA 92238, MT 1, line 219): the sum of reactions with profiles of their "
            "own (MT 2, 102)\n");
  TextOut csv;
  write_sandwich(csv, report, SandwichFormat::Csv);
  // Compares from the cross term's row to the end. The name n,gamma is quoted because of its
  // comma, and the total leaves nine key columns empty so that its variance stays in the same
  // column. The digits are unrounded, so another order of additions could change the last ones.
  EXPECT_EQ(
      csv.text().substr(csv.text().find("\nu-238,elastic,92238,2,9237,u-238,\"n,gamma\"")),
      "\nu-238,elastic,92238,2,9237,u-238,\"n,gamma\",92238,102,9237,-4.6e-05,"
      "-0.6782329983125268,-678.2329983125268\n"
      "u-238,\"n,gamma\",92238,102,9237,u-238,\"n,gamma\",92238,102,9237,4.100000000000001e-05,"
      "0.6403124237432849,640.3124237432849\n"
      "total,,,,,,,,,,0.0040149999999999995,6.336402764976355,6336.402764976355\n");
}

}  // namespace
}  // namespace cov::tool
