// Correlated samples of relative perturbation factors from a covariance
// matrix C (of relative covariances: factors with mean 1).
//
// Normal factors: f = 1 + F z, with F F^T = C. Lognormal factors: f =
// exp(mu + F z), with F F^T = S, S_ij = ln(1 + C_ij) and mu_i = -S_ii / 2, so
// that f has the mean 1 and the covariance C exactly (which needs every
// C_ij > -1). F is V sqrt(L) over the eigenpairs whose eigenvalue is above the
// zero tolerance. The standard normals z come from Philox4x64 (Random123),
// keyed by the seed and counted by sample and column, so sample k is the same
// whatever the number of samples and the threads that make them; with Latin
// hypercube sampling each column's N values take one of N equally likely
// strata each, in an order drawn from the same generator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "joint/spectrum.hpp"
#include "linalg/matrix.hpp"

namespace cov::joint {

enum class Distribution { Normal, Lognormal };

// An element C_ij <= -1, which no lognormal factors with mean 1 have.
struct BelowMinusOne {
  int row = 0, column = 0;
  double value = 0;
};
// ln(1 + C_ij) element by element, or the first element (row by row of the
// lower triangle) at or below -1.
std::optional<BelowMinusOne> log_covariance(const linalg::Matrix& c, linalg::Matrix& out);

// V sqrt(L) over the eigenpairs with an eigenvalue above `tolerance`, the
// largest first.
linalg::Matrix eigen_factor(const Decomposition& d, double tolerance);

struct SamplerSettings {
  Distribution distribution = Distribution::Normal;
  std::uint64_t seed = 0;
  bool latin_hypercube = false;
  std::int64_t samples = 0;  // N: needed by the Latin hypercube only
  int jobs = 1;              // threads that draw the strata
};

class Sampler {
 public:
  // `factor`: rows x columns (columns: the independent normals); `mean`: one
  // per row (the mu of lognormal factors, ignored for normal ones).
  Sampler(linalg::Matrix factor, std::vector<double> mean, const SamplerSettings& settings);

  int rows() const { return rows_; }
  // Samples first .. first + count - 1 into `out`, one sample after the other
  // (count x rows values, row by row as numpy's C order).
  void draw(std::int64_t first, int count, std::span<double> out) const;

  // The N samples in blocks drawn by `jobs` threads at once, each block
  // handed to `take` in sample order (first, values).
  void draw_all(std::int64_t N, int jobs,
                const std::function<void(std::int64_t, std::span<const double>)>& take) const;

 private:
  double standard_normal(std::int64_t sample, int column) const;

  int rows_ = 0;
  // The rows of the factor that are not zero throughout, and those rows: a
  // zero row's factor is 1 in every sample.
  std::vector<int> active_;
  linalg::Matrix factor_;
  std::vector<double> mean_;
  SamplerSettings settings_;
  // Latin hypercube: the stratum of each sample in each column, column by column.
  std::vector<std::uint32_t> strata_;
};

}  // namespace cov::joint
