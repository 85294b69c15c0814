#include "joint/sampling.hpp"

#include <Random123/philox.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "joint/normal.hpp"
#include "linalg/factor.hpp"
#include "linalg/parts.hpp"

namespace cov::joint {

namespace {

using linalg::Matrix;
using Philox = r123::Philox4x64;

std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The streams of one seed: the normals (or the point within each stratum)
// and the order of the strata.
constexpr std::uint64_t kNormals = 0;
constexpr std::uint64_t kStrata = 1;

// Four 64-bit words of the stream for the counter (a, b).
Philox::ctr_type words(std::uint64_t seed, std::uint64_t stream, std::uint64_t a, std::uint64_t b) {
  const Philox::key_type key = {{seed, stream}};
  const Philox::ctr_type counter = {{a, b, 0, 0}};
  return Philox()(counter, key);
}

// A uniform number in (0, 1), never 0 or 1: 53 bits and half a unit.
double open_uniform(std::uint64_t w) { return (static_cast<double>(w >> 11) + 0.5) * 0x1.0p-53; }

// A whole number in [0, n), n >= 1, from a 64-bit word (the high half of the
// product: a bias of at most n / 2^64).
std::uint64_t below(std::uint64_t w, std::uint64_t n) {
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(w) * n) >> 64);
}

// Runs job(t) for t = 0 .. count - 1 on up to `jobs` threads, each taking
// the next job not begun yet.
void in_threads(int count, int jobs, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  linalg::detail::in_parts(std::clamp(jobs, 1, std::max(count, 1)), [&](int) {
    for (int t; (t = next++) < count;) job(t);
  });
}

}  // namespace

std::optional<BelowMinusOne> log_covariance(const Matrix& c, Matrix& out) {
  out = Matrix::square(c.rows());
  for (int i = 0; i < c.rows(); ++i) {
    for (int j = 0; j <= i; ++j) {
      const double v = c(i, j);
      if (!(v > -1)) return BelowMinusOne{i, j, v};
      out(i, j) = out(j, i) = std::log1p(v);
    }
  }
  return std::nullopt;
}

Matrix eigen_factor(const Decomposition& d, double tolerance) {
  const int n = static_cast<int>(d.values.size());
  int kept = 0;
  while (kept < n && d.values[at(n - 1 - kept)] > tolerance) ++kept;
  Matrix f(d.vectors.rows(), kept);
  for (int k = 0; k < kept; ++k) {
    const int from = n - 1 - k;
    const double scale = std::sqrt(d.values[at(from)]);
    const std::span<const double> v = d.vectors.column(from);
    std::transform(v.begin(), v.end(), f.column(k).begin(),
                   [scale](double x) { return x * scale; });
  }
  return f;
}

Sampler::Sampler(Matrix factor, std::vector<double> mean, const SamplerSettings& settings)
    : rows_(factor.rows()), mean_(std::move(mean)), settings_(settings) {
  if (mean_.size() != at(rows_)) throw std::invalid_argument("a mean for every row");
  for (int i = 0; i < rows_; ++i) {
    bool zero = true;
    for (int k = 0; k < factor.cols() && zero; ++k) zero = factor(i, k) == 0;
    if (!zero) active_.push_back(i);
  }
  factor_ = Matrix(static_cast<int>(active_.size()), factor.cols());
  for (int k = 0; k < factor.cols(); ++k)
    for (std::size_t i = 0; i < active_.size(); ++i)
      factor_(static_cast<int>(i), k) = factor(active_[i], k);
  if (!settings_.latin_hypercube) return;
  // The strata of each column: a permutation of 0 .. N - 1 by Fisher and
  // Yates, step i drawn from the counter (column, i).
  const std::int64_t N = settings_.samples;
  const int columns = factor_.cols();
  strata_.resize(at(N) * at(columns));
  in_threads(columns, settings_.jobs, [&](int c) {
    std::uint32_t* order = strata_.data() + at(c) * at(N);
    std::iota(order, order + N, 0u);
    for (std::int64_t i = N - 1; i > 0; --i) {
      const auto w = words(settings_.seed, kStrata, static_cast<std::uint64_t>(c),
                           static_cast<std::uint64_t>(i))[0];
      std::swap(order[i], order[below(w, static_cast<std::uint64_t>(i) + 1)]);
    }
  });
}

double Sampler::standard_normal(std::int64_t sample, int column) const {
  const auto w = words(settings_.seed, kNormals, static_cast<std::uint64_t>(sample),
                       static_cast<std::uint64_t>(column / 4));
  const double u = open_uniform(w[static_cast<std::size_t>(column % 4)]);
  if (!settings_.latin_hypercube) return normal_quantile(u);
  const std::int64_t N = settings_.samples;
  const std::uint32_t stratum = strata_[at(column) * at(N) + at(sample)];
  return normal_quantile((static_cast<double>(stratum) + u) / static_cast<double>(N));
}

void Sampler::draw(std::int64_t first, int count, std::span<double> out) const {
  const int n = rows(), r = factor_.cols();
  if (out.size() < at(count) * at(n)) throw std::invalid_argument("room for the samples");
  // Z: one column of normals per sample; F Z: one column of values per
  // sample, which is one sample's row of the C-order output.
  Matrix z(r, count);
  for (int k = 0; k < count; ++k)
    for (int c = 0; c < r; ++c) z(c, k) = standard_normal(first + k, c);
  const Matrix y = linalg::product(factor_, z);
  const bool normal = settings_.distribution == Distribution::Normal;
  for (int k = 0; k < count; ++k) {
    const std::span<const double> column = y.column(k);
    const std::span<double> row = out.subspan(at(k) * at(n), at(n));
    std::fill(row.begin(), row.end(), 1.0);
    for (std::size_t a = 0; a < active_.size(); ++a) {
      const std::size_t i = at(active_[a]);
      row[i] = normal ? 1 + column[a] : std::exp(mean_[i] + column[a]);
    }
  }
}

void Sampler::draw_all(
    std::int64_t N, int jobs,
    const std::function<void(std::int64_t, std::span<const double>)>& take) const {
  // Blocks of 256 samples, as many at once as there are threads; each
  // column of the product depends on its own sample only, so the blocks give
  // the same values however they are cut.
  constexpr std::int64_t kBlock = 256;
  const int threads = std::max(jobs, 1);
  const std::size_t n = at(rows());
  std::vector<std::vector<double>> blocks(at(threads));
  for (std::int64_t start = 0; start < N; start += kBlock * threads) {
    const int count =
        static_cast<int>(std::min<std::int64_t>(threads, (N - start + kBlock - 1) / kBlock));
    in_threads(count, threads, [&](int t) {
      const std::int64_t first = start + t * kBlock;
      const int size = static_cast<int>(std::min(kBlock, N - first));
      blocks[at(t)].resize(at(size) * n);
      draw(first, size, blocks[at(t)]);
    });
    for (int t = 0; t < count; ++t) take(start + t * kBlock, blocks[at(t)]);
  }
}

}  // namespace cov::joint
