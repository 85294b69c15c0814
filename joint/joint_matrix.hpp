// The joint relative covariance matrix of several reactions on one group
// structure: reactions in (MAT, MT) order, groups in increasing energy within
// each reaction, so that row r * groups + g belongs to group g of reaction r.
// Blocks that no case gives are zero.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "linalg/matrix.hpp"

namespace cov::joint {

struct Reaction {
  int MAT = 0, MT = 0;
  auto operator<=>(const Reaction&) const = default;
};

struct JointMatrix {
  std::vector<Reaction> reactions;  // increasing
  int groups = 0;
  linalg::Matrix covariance;  // order reactions.size() * groups, symmetric
  // The largest difference between a self-covariance block and its transpose
  // (those blocks are used as the average of the two); 0 when all are symmetric.
  double asymmetry = 0;

  int order() const { return covariance.rows(); }
  int row(std::size_t reaction, int group) const {
    return static_cast<int>(reaction) * groups + group;
  }
  const Reaction& reaction_of(int row) const {
    return reactions[static_cast<std::size_t>(row / groups)];
  }
  int group_of(int row) const { return row % groups; }
};

// Places the blocks of the joint matrix one case after the other.
class JointBuilder {
 public:
  // The reactions in any order, each once; groups at least 1.
  JointBuilder(std::vector<Reaction> reactions, int groups);

  // The block of row reaction `row` and column reaction `column`, given row by
  // row (element (i, j) at i * groups + j: group i of `row` with group j of
  // `column`), and its transpose as the block of (column, row). Returns false,
  // and changes nothing, when a reaction is not of the matrix or the pair has
  // a block already.
  bool place(Reaction row, Reaction column, std::span<const double> block);

  JointMatrix finish() &&;

 private:
  std::ptrdiff_t index_of(Reaction r) const;

  JointMatrix m_;
  std::vector<bool> placed_;
};

// The rows that hold a value other than zero; a row (and its column) of zeros
// only adds an eigenvalue 0 and is set apart by the computations below.
std::vector<int> nonzero_rows(const linalg::Matrix& c);

// The rows `rows` (increasing) in independent blocks: two rows are in one
// block when a chain of elements other than zero joins them, so that the
// principal submatrix of `rows` is, reordered, block diagonal and its
// eigenvalues are those of the blocks together. Each block's rows increase;
// the blocks come in the order of their first rows.
std::vector<std::vector<int>> independent_blocks(const linalg::Matrix& c,
                                                 std::span<const int> rows);

// The rows whose diagonal element is 0: groups with zero variance.
std::vector<int> zero_variance_rows(const linalg::Matrix& c);

// The principal submatrix of the rows (and columns) `rows`, and the way back:
// `sub` written into those rows and columns of `full`.
linalg::Matrix principal(const linalg::Matrix& c, std::span<const int> rows);
void put_principal(const linalg::Matrix& sub, std::span<const int> rows, linalg::Matrix& full);

}  // namespace cov::joint
