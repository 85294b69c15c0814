#include "joint/spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "joint/joint_matrix.hpp"
#include "linalg/eigen.hpp"

namespace cov::joint {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

Decomposition decompose(const linalg::Matrix& c, bool vectors) {
  const int n = c.rows();
  const std::vector<int> rows = nonzero_rows(c);
  const linalg::SymmetricEigen e = linalg::symmetric_eigen(
      principal(c, rows), vectors ? linalg::Vectors::Yes : linalg::Vectors::No);

  // The eigenvalues of the rows decomposed and the zeros of the others, in
  // increasing order; a zero row's vector is its unit vector.
  std::vector<bool> in_rows(at(n), false);
  for (int r : rows) in_rows[at(r)] = true;
  struct Pair {
    double value;
    int from;  // >= 0: column of e.vectors; < 0: -1 - the zero row
  };
  std::vector<Pair> pairs;
  pairs.reserve(at(n));
  for (std::size_t k = 0; k < e.values.size(); ++k) pairs.push_back({e.values[k], int(k)});
  for (int i = 0; i < n; ++i)
    if (!in_rows[at(i)]) pairs.push_back({0.0, -1 - i});
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.value < b.value; });

  Decomposition d;
  d.computed_order = static_cast<int>(rows.size());
  d.values.reserve(pairs.size());
  for (const Pair& p : pairs) d.values.push_back(p.value);
  if (vectors) {
    d.vectors = linalg::Matrix::square(n);
    for (int k = 0; k < n; ++k) {
      const Pair& p = pairs[at(k)];
      if (p.from < 0) {
        d.vectors(-1 - p.from, k) = 1;
        continue;
      }
      for (std::size_t i = 0; i < rows.size(); ++i)
        d.vectors(rows[i], k) = e.vectors(static_cast<int>(i), p.from);
    }
  }
  return d;
}

double zero_tolerance(const Decomposition& d) {
  double largest = 0;
  for (double v : d.values) largest = std::max(largest, std::fabs(v));
  return d.computed_order * std::numeric_limits<double>::epsilon() * largest;
}

Inertia inertia(const std::vector<double>& values, double tolerance) {
  Inertia in;
  for (double v : values) {
    if (v > tolerance) {
      ++in.positive;
    } else if (v < -tolerance) {
      ++in.negative;
    } else {
      ++in.zero;
    }
  }
  return in;
}

double decimal_rounding(double v, int digits) {
  const double size = std::fabs(v);
  if (size == 0 || !std::isfinite(size) || digits < 1) return 0;
  // d significant digits: the last one stands for 10^(floor(log10 |v|) - d + 1).
  const double leading = std::floor(std::log10(size));
  return 0.5 * std::pow(10.0, leading - digits + 1);
}

double single_rounding(double v) {
  const double size = std::fabs(v);
  if (size == 0 || !std::isfinite(size)) return 0;
  int exponent = 0;
  std::frexp(static_cast<float>(size), &exponent);
  return std::ldexp(1.0, exponent - 25);
}

double rounding_bound(const linalg::Matrix& errors) {
  const std::vector<double> values =
      linalg::symmetric_eigen(principal(errors, nonzero_rows(errors)), linalg::Vectors::No).values;
  return values.empty() ? 0.0 : std::max(values.back(), 0.0);
}

int SpectrumReport::genuine_negatives() const {
  return static_cast<int>(
      std::count_if(negatives.begin(), negatives.end(), [](const auto& n) { return !n.rounding; }));
}

SpectrumReport report_spectrum(const linalg::Matrix& c, const Decomposition& d, int block_size,
                               double bound) {
  SpectrumReport r;
  r.order = c.rows();
  r.tolerance = zero_tolerance(d);
  r.inertia = inertia(d.values, r.tolerance);
  if (!d.values.empty()) {
    r.smallest = d.values.front();
    r.largest = d.values.back();
  }
  for (double v : d.values) {
    r.trace += v;
    if (v < 0) r.negative_sum += v;
  }
  r.rounding_bound = bound;
  const int blocks = block_size > 0 ? (r.order + block_size - 1) / block_size : 0;
  for (std::size_t k = 0; k < d.values.size() && d.values[k] < -r.tolerance; ++k) {
    NegativeEigenvalue n;
    n.value = d.values[k];
    n.rounding = -n.value <= r.rounding_bound;
    if (!d.vectors.empty() && blocks > 0) {
      std::vector<double> share(at(blocks), 0.0);
      const std::span<const double> v = d.vectors.column(static_cast<int>(k));
      for (int i = 0; i < r.order; ++i) share[at(i / block_size)] += v[at(i)] * v[at(i)];
      const double total = std::accumulate(share.begin(), share.end(), 0.0);
      for (int b = 0; b < blocks; ++b) {
        const double s = total > 0 ? share[at(b)] / total : 0.0;
        if (s >= 0.01) n.shares.emplace_back(b, s);
      }
      std::stable_sort(n.shares.begin(), n.shares.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
    }
    r.negatives.push_back(std::move(n));
  }
  return r;
}

}  // namespace cov::joint
