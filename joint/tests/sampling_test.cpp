// The normal quantile, the generator's independence of how samples are cut,
// and the strata of the Latin hypercube.
#include "joint/sampling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "joint/normal.hpp"

namespace cov::joint {
namespace {

// The C library's erfc is the reference: p = erfc(-x / sqrt 2) / 2.
TEST(NormalQuantile, InvertsTheDistributionFunctionOfTheCLibrary) {
  for (double p :
       {1e-300, 1e-20, 1e-8, 0.001, 0.02425, 0.1, 0.3, 0.5, 0.7, 0.92, 0.999, 1 - 1e-12}) {
    const double x = normal_quantile(p);
    const double back = 0.5 * std::erfc(-x / std::sqrt(2.0));
    // The ratio tests the relative error; at p = 1e-300 an absolute tolerance would accept nearly
    // any small result.
    EXPECT_NEAR(back / p, 1, 1e-13) << p;
  }
  EXPECT_EQ(normal_quantile(0.5), 0);
  EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 1e-15);
}

// Row 0 depends on the first normal alone, row 2 on the second, and row 1 on both. No row is zero,
// so a sample has three values that vary.
linalg::Matrix small_factor() {
  linalg::Matrix f(3, 2);
  f(0, 0) = 0.1;
  f(1, 0) = 0.05;
  f(1, 1) = 0.02;
  f(2, 1) = -0.03;
  return f;
}

std::vector<double> all_samples(const Sampler& s, std::int64_t N, int jobs) {
  std::vector<double> out;
  s.draw_all(N, jobs, [&](std::int64_t first, std::span<const double> v) {
    // With 3 values to a sample, this holds only if the blocks arrive in sample order, without a
    // gap or an overlap.
    EXPECT_EQ(static_cast<std::size_t>(first) * 3, out.size());
    out.insert(out.end(), v.begin(), v.end());
  });
  return out;
}

TEST(Sampler, SampleKIsTheSameWhateverTheCountAndTheThreads) {
  SamplerSettings settings;
  settings.seed = 0;
  const Sampler s(small_factor(), {0, 0, 0}, settings);
  // In blocks of 256, 1000 samples make three full blocks and one of 232. One thread draws them in
  // turn; with 8 allowed, the four are drawn in one round.
  const std::vector<double> many = all_samples(s, 1000, 1);
  EXPECT_EQ(all_samples(s, 1000, 8), many);
  const std::vector<double> few = all_samples(s, 100, 3);
  EXPECT_TRUE(std::equal(few.begin(), few.end(), many.begin()));
  // Another seed, other samples.
  settings.seed = 1;
  EXPECT_NE(all_samples(Sampler(small_factor(), {0, 0, 0}, settings), 100, 1), few);
}

// In each column the N normals of a Latin hypercube fall one into each of N
// equally likely strata.
TEST(Sampler, LatinHypercubeTakesEveryStratumOnceAndIgnoresTheThreads) {
  SamplerSettings settings;
  settings.seed = 42;
  settings.latin_hypercube = true;
  settings.samples = 500;
  // With the identity as factor, value c of a sample is 1 plus the normal of column c, so the
  // normals can be read back by subtracting 1.
  linalg::Matrix identity = linalg::Matrix::identity(2);
  const Sampler one(identity, {0, 0}, settings);
  // The strata are drawn in the constructor, so this affects only the sampler built next.
  settings.jobs = 8;
  const Sampler eight(identity, {0, 0}, settings);
  std::vector<double> values(1000);
  one.draw(0, 500, values);
  std::vector<double> again(1000);
  eight.draw(0, 500, again);
  EXPECT_EQ(values, again);
  for (int c = 0; c < 2; ++c) {
    std::set<long> strata;
    for (int k = 0; k < 500; ++k) {
      const double z = values[static_cast<std::size_t>(k * 2 + c)] - 1;
      // The distribution function undoes the quantile and returns (stratum + u) / 500 with u in
      // (0, 1), so the floor of 500 times it is the stratum. 500 samples give 500 different ones
      // only if none repeats.
      const double p = 0.5 * std::erfc(-z / std::sqrt(2.0));
      strata.insert(static_cast<long>(std::floor(p * 500)));
    }
    EXPECT_EQ(strata.size(), 500u);
  }
}

TEST(LogCovariance, LogOfOnePlusEachElementOrTheFirstAtOrBelowMinusOne) {
  linalg::Matrix c = linalg::Matrix::square(2);
  c(0, 0) = 0.04;
  c(1, 1) = 0.09;
  c(0, 1) = c(1, 0) = -0.02;
  linalg::Matrix s;
  EXPECT_FALSE(log_covariance(c, s).has_value());
  EXPECT_NEAR(s(1, 0), std::log(0.98), 1e-16);
  // The search goes through (0, 0), (1, 0), (1, 1), so the element is reported as row 1, column 0,
  // and not as its mirror image.
  c(0, 1) = c(1, 0) = -1.5;
  const auto bad = log_covariance(c, s);
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->row, 1);
  EXPECT_EQ(bad->column, 0);
  EXPECT_EQ(bad->value, -1.5);
}

}  // namespace
}  // namespace cov::joint
