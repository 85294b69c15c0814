/*
 * Splits a symmetric matrix into independent blocks, has them solved on a few threads, and merges
 * their eigenvalues with the zeros of the empty rows into one increasing list. Eigenvectors are
 * fetched in a second pass, once the merged order shows how many are wanted from a block. The
 * report is built on that list: it reads the extremes from its two ends and stops at the first
 * value not below minus the tolerance. The rounding bound runs the same block solver on a matrix
 * of element errors, without vectors.
 */
#include "joint/spectrum.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "joint/joint_matrix.hpp"
#include "linalg/eigen.hpp"
#include "linalg/parts.hpp"

namespace cov::joint {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// work(b) for every block b, the largest first, on a few threads at once
// (each block by itself in one of them).
template <class Work>
void each_block(const std::vector<std::vector<int>>& blocks, Work work) {
  // Starting with the largest keeps a long block from being begun last, when the other threads
  // have nothing left to do.
  std::vector<std::size_t> order(blocks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&blocks](std::size_t a, std::size_t b) {
    return blocks[a].size() > blocks[b].size();
  });
  // The cost of a block is taken as the cube of its order, so blocks of 100 and 200 rows count
  // 9,000,000. The sum needs 64 bits, since a block of 2000 rows alone gives 8e9.
  long long operations = 0;
  for (const std::vector<int>& b : blocks) {
    const auto m = static_cast<long long>(b.size());
    operations += m * m * m;
  }
  const int parts =
      std::min(linalg::detail::parts_for(operations), static_cast<int>(blocks.size()));
  // The atomic increment gives a position to one thread alone, so work(b) may write to element b
  // of a shared vector without a lock, provided the vector already has its full size.
  std::atomic<std::size_t> next{0};
  linalg::detail::in_parts(parts, [&](int) {
    for (std::size_t k; (k = next++) < order.size();) work(order[k]);
  });
}

// The eigenvalues of each block: (block, its values increasing), with the
// spectra whose vectors are asked for later where `spectra` is given.
std::vector<std::vector<double>> block_values(
    const linalg::Matrix& c, const std::vector<std::vector<int>>& blocks,
    std::vector<std::optional<linalg::SymmetricSpectrum>>* spectra) {
  std::vector<std::vector<double>> values(blocks.size());
  if (spectra) spectra->resize(blocks.size());
  each_block(blocks, [&](std::size_t b) {
    const linalg::Matrix sub = principal(c, blocks[b]);
    if (spectra) {
      values[b] = (*spectra)[b].emplace(sub).values();
    } else {
      values[b] = linalg::symmetric_eigen(sub, linalg::Vectors::No).values;
    }
  });
  return values;
}

// The decomposition of a matrix of order n, of which c holds the rows
// `whole_rows` (every row where that is empty), the others being zero.
Decomposition decompose_rows(const linalg::Matrix& c, std::span<const int> whole_rows, int n,
                             Eigenvectors vectors) {
  // Blocks and rows are numbered as in c; this turns such a number into a row of the whole matrix.
  // With whole_rows {0, 1, 4, 5}, row 2 of c is row 4.
  auto whole = [whole_rows](int row) { return whole_rows.empty() ? row : whole_rows[at(row)]; };
  const std::vector<int> rows = nonzero_rows(c);
  const std::vector<std::vector<int>> blocks = independent_blocks(c, rows);
  std::vector<std::optional<linalg::SymmetricSpectrum>> spectra;
  const std::vector<std::vector<double>> values =
      block_values(c, blocks, vectors == Eigenvectors::None ? nullptr : &spectra);

  // The eigenvalues of the blocks and the zeros of the other rows, in
  // increasing order.
  struct Pair {
    double value;
    int block;  // >= 0: its eigenvalue `index`; < 0: the zero row `index`
    int index;
  };
  std::vector<Pair> pairs;
  pairs.reserve(at(n));
  for (std::size_t b = 0; b < blocks.size(); ++b)
    for (std::size_t k = 0; k < values[b].size(); ++k)
      pairs.push_back({values[b][k], static_cast<int>(b), static_cast<int>(k)});
  // Marked by whole row numbers, so a row that c does not hold and a row of c that is zero both
  // add an eigenvalue 0. With n = 6, whole_rows {0, 1, 4, 5} and row 1 zero, the zeros belong to
  // rows 1, 2 and 3.
  std::vector<bool> in_rows(at(n), false);
  for (int r : rows) in_rows[at(whole(r))] = true;
  for (int i = 0; i < n; ++i)
    if (!in_rows[at(i)]) pairs.push_back({0.0, -1, i});
  // Being stable, the sort keeps the eigenvalues of one block in index order even where they are
  // equal. The first columns therefore take from a block its lowest indices without a gap, which
  // the count in `wanted` relies on.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.value < b.value; });

  Decomposition d;
  d.computed_order = static_cast<int>(rows.size());
  d.values.reserve(pairs.size());
  for (const Pair& p : pairs) d.values.push_back(p.value);
  if (vectors == Eigenvectors::None) return d;

  // The vectors wanted: all, or those of the first eigenvalues, below the
  // zero tolerance (the first of each block).
  int columns = n;
  if (vectors == Eigenvectors::Negative) {
    // The tolerance is computed from d.values and d.computed_order, so both must be set before
    // this. A zero row's value 0 never passes the strict test below.
    const double tolerance = zero_tolerance(d);
    columns = static_cast<int>(std::count_if(d.values.begin(), d.values.end(),
                                             [tolerance](double v) { return v < -tolerance; }));
  }
  // Blocks with values {-2, 1} and {-1, 3} merge to -2, -1, 1, 3. If the two negative ones are
  // wanted, this becomes {1, 1}, and one vector is asked of each block.
  std::vector<int> wanted(blocks.size(), 0);
  for (int k = 0; k < columns; ++k)
    if (pairs[at(k)].block >= 0) ++wanted[at(pairs[at(k)].block)];
  std::vector<linalg::Matrix> block_vectors(blocks.size());
  each_block(blocks, [&](std::size_t b) {
    block_vectors[b] = spectra[b]->vectors(0, wanted[b]);
    spectra[b].reset();  // its matrices are not needed any more
  });
  // Below, only the entries in a block's own rows, or the single 1 of a zero row, are written, so
  // the rest must start as zero.
  d.vectors = linalg::Matrix(n, columns);
  for (int k = 0; k < columns; ++k) {
    const Pair& p = pairs[at(k)];
    if (p.block < 0) {
      d.vectors(p.index, k) = 1;
      continue;
    }
    const std::vector<int>& block = blocks[at(p.block)];
    const std::span<const double> from = block_vectors[at(p.block)].column(p.index);
    for (std::size_t i = 0; i < block.size(); ++i) d.vectors(whole(block[i]), k) = from[i];
  }
  return d;
}

}  // namespace

Decomposition decompose(const linalg::Matrix& c, Eigenvectors vectors) {
  return decompose_rows(c, {}, c.rows(), vectors);
}

Decomposition decompose(const JointMatrix& m, Eigenvectors vectors) {
  // An empty list means that c's rows are already those of the whole matrix, so the held rows are
  // passed only when some are left out.
  const bool whole = m.covariance.rows() == m.order();
  return decompose_rows(m.covariance, whole ? std::span<const int>() : m.held, m.order(), vectors);
}

double zero_tolerance(const Decomposition& d) {
  double largest = 0;
  for (double v : d.values) largest = std::max(largest, std::fabs(v));
  // Order 100 with a largest magnitude of 5 gives about 1.1e-13. An empty or all-zero spectrum
  // gives 0.
  return d.computed_order * std::numeric_limits<double>::epsilon() * largest;
}

Inertia inertia(const std::vector<double>& values, double tolerance) {
  Inertia in;
  for (double v : values) {
    // Both comparisons are strict, so a value exactly at the tolerance counts as zero, and exact
    // zeros are still counted right when the tolerance is 0.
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
  // frexp gives a fraction in [0.5, 1), so a float's 24-bit significand ends at 2^(exponent - 24),
  // and half of that is returned: 2^-24 for v = 1. The conversion to float comes first because
  // rounding may carry the value up to the next power of two.
  std::frexp(static_cast<float>(size), &exponent);
  return std::ldexp(1.0, exponent - 25);
}

double rounding_bound(const linalg::Matrix& errors) {
  const std::vector<std::vector<int>> blocks = independent_blocks(errors, nonzero_rows(errors));
  double bound = 0;
  // Values increase within a block, so the last is its largest. Errors {{1, 2}, {2, 1}} have the
  // eigenvalues -1 and 3 and give the bound 3.
  for (const std::vector<double>& values : block_values(errors, blocks, nullptr))
    if (!values.empty()) bound = std::max(bound, values.back());
  return bound;
}

int SpectrumReport::genuine_negatives() const {
  return static_cast<int>(
      std::count_if(negatives.begin(), negatives.end(), [](const auto& n) { return !n.rounding; }));
}

SpectrumReport report_spectrum(int order, const Decomposition& d, int block_size, double bound) {
  SpectrumReport r;
  r.order = order;
  r.tolerance = zero_tolerance(d);
  r.inertia = inertia(d.values, r.tolerance);
  if (!d.values.empty()) {
    r.smallest = d.values.front();
    r.largest = d.values.back();
  }
  for (double v : d.values) {
    r.trace += v;
    // This sum also takes negative values within the tolerance, so it can be nonzero while
    // `negatives` is empty.
    if (v < 0) r.negative_sum += v;
  }
  r.rounding_bound = bound;
  // Rounded up so that a short last block counts: 10 rows in blocks of 4 make 3 blocks. A block
  // size of 0 or less leaves the shares out.
  const int blocks = block_size > 0 ? (r.order + block_size - 1) / block_size : 0;
  for (std::size_t k = 0; k < d.values.size() && d.values[k] < -r.tolerance; ++k) {
    NegativeEigenvalue n;
    n.value = d.values[k];
    n.rounding = -n.value <= r.rounding_bound;
    if (static_cast<int>(k) < d.vectors.cols() && blocks > 0) {
      std::vector<double> share(at(blocks), 0.0);
      const std::span<const double> v = d.vectors.column(static_cast<int>(k));
      // With one row to a block, the vector (0.6, 0.8) gives the shares 0.36 and 0.64, listed as
      // block 1, then block 0.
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
