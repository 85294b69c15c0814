/*
 * Assembles a symmetric covariance matrix from blocks given per pair of reactions, and picks out
 * the rows and submatrices that later computations work on. The constructor fixes the row
 * numbering, place fills a block and its mirror image, and finish moves the result out, which ends
 * the builder's use. Row numbers come in two kinds, those of the whole matrix and positions among
 * the held rows. The functions that take a JointMatrix translate between the two, telling which
 * kind a matrix uses by comparing its size with the order.
 */
#include "joint/joint_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace cov::joint {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

JointBuilder::JointBuilder(std::vector<Reaction> reactions, int groups,
                           std::optional<std::vector<int>> held) {
  // The order matters twice: adjacent_find sees duplicates only when they are neighbours, and
  // index_of searches by halving.
  std::sort(reactions.begin(), reactions.end());
  if (groups < 1 || std::adjacent_find(reactions.begin(), reactions.end()) != reactions.end()) {
    throw std::invalid_argument("a joint matrix needs distinct reactions and at least one group");
  }
  m_.reactions = std::move(reactions);
  m_.groups = groups;
  const int order = m_.order();
  if (held) {
    for (std::size_t k = 0; k < held->size(); ++k) {
      const int row = (*held)[k];
      // The range check keeps the indexing of position_ in bounds; the strict increase rules out
      // duplicates and lets principal use a binary search on the held rows.
      if (row < 0 || row >= order || (k > 0 && row <= (*held)[k - 1])) {
        throw std::invalid_argument("the rows held by a joint matrix increase within its order");
      }
    }
    // For order 6 and held rows 1 and 4 this becomes -1, 0, -1, -1, 1, -1. Without `held` it stays
    // empty, which place takes to mean that every row is stored at its own number.
    position_.assign(at(order), -1);
    for (std::size_t k = 0; k < held->size(); ++k) position_[at((*held)[k])] = static_cast<int>(k);
    m_.held = std::move(*held);
  }
  // Moving the vector out leaves the optional engaged, so `held` still tells here whether rows
  // were given.
  m_.covariance = linalg::Matrix::square(held ? static_cast<int>(m_.held.size()) : order);
  placed_.assign(m_.reactions.size() * m_.reactions.size(), false);
}

std::ptrdiff_t JointBuilder::index_of(Reaction r) const {
  auto found = std::lower_bound(m_.reactions.begin(), m_.reactions.end(), r);
  if (found == m_.reactions.end() || *found != r) return -1;
  return found - m_.reactions.begin();
}

bool JointBuilder::place(Reaction row, Reaction column, std::span<const double> block) {
  const std::ptrdiff_t r = index_of(row), c = index_of(column);
  const int G = m_.groups;
  // A block of the wrong size is refused like an unknown reaction. All refusals come before the
  // first write, so a false return leaves the matrix as it was.
  if (r < 0 || c < 0 || block.size() != at(G) * at(G)) return false;
  const std::size_t n = m_.reactions.size();
  const auto ur = static_cast<std::size_t>(r), uc = static_cast<std::size_t>(c);
  if (placed_[ur * n + uc]) return false;
  // Both orders are marked because the loop below fills both; a later block for (column, row)
  // would overwrite the transpose.
  placed_[ur * n + uc] = placed_[uc * n + ur] = true;
  linalg::Matrix& C = m_.covariance;
  auto position = [this](int whole) { return position_.empty() ? whole : position_[at(whole)]; };
  for (int i = 0; i < G; ++i) {
    const int I = position(m_.row(ur, i));
    for (int j = 0; j < G; ++j) {
      const double v = block[at(i) * at(G) + at(j)];
      const int J = position(m_.row(uc, j));
      if (r == c) {
        // A self-covariance: the average of the block and its transpose.
        const double t = block[at(j) * at(G) + at(i)];
        // Measured over the whole block, including elements outside the held rows. Opposite
        // elements 0.2 and 0.4 give a difference of 0.2 and are both stored as 0.3, once from each
        // side.
        m_.asymmetry = std::max(m_.asymmetry, std::fabs(v - t));
        if (I >= 0 && J >= 0) C(I, J) = v == t ? v : 0.5 * (v + t);
      } else if (I >= 0 && J >= 0) {
        C(I, J) = v;
        C(J, I) = v;
      }
    }
  }
  return true;
}

// Callable only on an rvalue, so a named builder has to be passed through std::move.
JointMatrix JointBuilder::finish() && { return std::move(m_); }

std::vector<int> nonzero_rows(const linalg::Matrix& c) {
  std::vector<int> rows;
  for (int i = 0; i < c.rows(); ++i) {
    const std::span<const double> column = c.column(i);  // row i, as c is symmetric
    if (std::any_of(column.begin(), column.end(), [](double v) { return v != 0; })) {
      rows.push_back(i);
    }
  }
  return rows;
}

std::vector<std::vector<int>> independent_blocks(const linalg::Matrix& c,
                                                 std::span<const int> rows) {
  // Union-find over the positions in `rows`, each root its block's first row.
  std::vector<std::size_t> parent(rows.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  // Points each entry it visits at its grandparent, which shortens the path for later lookups.
  auto root = [&parent](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t j = 0; j < rows.size(); ++j) {
    const std::span<const double> column = c.column(rows[j]);
    for (std::size_t i = j + 1; i < rows.size(); ++i) {
      // Only elements with i > j are read, which is enough as c is symmetric.
      if (column[at(rows[i])] == 0) continue;
      const std::size_t a = root(i), b = root(j);
      // The smaller root wins, so parent[i] never exceeds i. The loop below therefore meets each
      // root before the other members of its block, and block_of[r] is set by the time they need
      // it.
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<std::vector<int>> blocks;
  std::vector<std::size_t> block_of(rows.size());
  // With rows 0, 2, 5 and only c(0, 5) nonzero off the diagonal, the roots are 0, 1, 0 and the
  // blocks are {0, 5} and {2}.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t r = root(i);
    if (r == i) {
      block_of[i] = blocks.size();
      blocks.emplace_back();
    }
    blocks[block_of[r]].push_back(rows[i]);
  }
  return blocks;
}

std::vector<int> zero_variance_rows(const linalg::Matrix& c) {
  std::vector<int> rows;
  for (int i = 0; i < c.rows(); ++i)
    if (c(i, i) == 0) rows.push_back(i);
  return rows;
}

std::vector<int> nonzero_rows(const JointMatrix& m, const linalg::Matrix& values) {
  std::vector<int> rows = nonzero_rows(values);
  // Rows found in a smaller matrix are positions among the held rows: with held rows 1 and 4,
  // position 1 becomes row 4.
  if (values.rows() != m.order()) {
    for (int& r : rows) r = m.held[at(r)];
  }
  return rows;
}

int zero_variance_count(const JointMatrix& m) {
  // A row that is not held is zero throughout, so it counts too: order 6 with two rows held, one
  // of them with a zero diagonal, gives 6 - 2 + 1 = 5.
  return m.order() - m.covariance.rows() +
         static_cast<int>(zero_variance_rows(m.covariance).size());
}

linalg::Matrix principal(const JointMatrix& m, const linalg::Matrix& values,
                         std::span<const int> rows) {
  if (values.rows() == m.order()) return principal(values, rows);
  // With held rows 1 and 4, asking for rows 1, 2, 4 gives 0, -1, 1. The row and column of a -1 are
  // never written, so they keep the zeros that `sub` starts with.
  std::vector<int> at_held(rows.size(), -1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto found = std::lower_bound(m.held.begin(), m.held.end(), rows[k]);
    if (found != m.held.end() && *found == rows[k]) {
      at_held[k] = static_cast<int>(found - m.held.begin());
    }
  }
  const int n = static_cast<int>(rows.size());
  linalg::Matrix sub = linalg::Matrix::square(n);
  for (int j = 0; j < n; ++j) {
    if (at_held[at(j)] < 0) continue;
    for (int i = 0; i < n; ++i)
      if (at_held[at(i)] >= 0) sub(i, j) = values(at_held[at(i)], at_held[at(j)]);
  }
  return sub;
}

linalg::Matrix principal(const linalg::Matrix& c, std::span<const int> rows) {
  const int m = static_cast<int>(rows.size());
  linalg::Matrix sub = linalg::Matrix::square(m);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) sub(i, j) = c(rows[at(i)], rows[at(j)]);
  return sub;
}

// Elements of `full` outside these rows and columns keep their values, so the caller must have
// sized and filled it beforehand.
void put_principal(const linalg::Matrix& sub, std::span<const int> rows, linalg::Matrix& full) {
  const int m = static_cast<int>(rows.size());
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) full(rows[at(i)], rows[at(j)]) = sub(i, j);
}

}  // namespace cov::joint
