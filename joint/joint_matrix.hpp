// The joint relative covariance matrix of several reactions on one group
// structure: reactions in (MAT, MT) order, groups in increasing energy within
// each reaction, so that row r * groups + g belongs to group g of reaction r.
// Blocks that no case gives are zero. A matrix may hold only some of its rows
// (and their columns), the others being zero throughout.
#pragma once

#include <optional>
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
  // The rows that `covariance` holds, increasing, where a builder was given
  // them; unused where `covariance` is of the whole order.
  std::vector<int> held;
  linalg::Matrix covariance;  // symmetric: of every row, or of the rows held
  // The largest difference between a self-covariance block and its transpose
  // (those blocks are used as the average of the two); 0 when all are symmetric.
  double asymmetry = 0;

  // The order of the whole matrix, held rows or not.
  int order() const { return static_cast<int>(reactions.size()) * groups; }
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
  // The reactions in any order, each once; groups at least 1. With `held`
  // (increasing rows of the whole matrix), a matrix of those rows alone: an
  // element of a block outside them is passed over (it must be zero for the
  // matrix to be the whole one's).
  JointBuilder(std::vector<Reaction> reactions, int groups,
               std::optional<std::vector<int>> held = std::nullopt);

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
  std::vector<int> position_;  // of each row of the whole matrix among the held, or -1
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

// The rows of the whole matrix `m` that hold a value other than zero, in a
// matrix `values` of the rows m holds (its covariance, or a matrix of the same
// rows); the rows of zero variance among them; and the principal submatrix of
// the whole matrix's rows `rows` (zero in a row m does not hold).
std::vector<int> nonzero_rows(const JointMatrix& m, const linalg::Matrix& values);
int zero_variance_count(const JointMatrix& m);
linalg::Matrix principal(const JointMatrix& m, const linalg::Matrix& values,
                         std::span<const int> rows);

// The principal submatrix of the rows (and columns) `rows`, and the way back:
// `sub` written into those rows and columns of `full`.
linalg::Matrix principal(const linalg::Matrix& c, std::span<const int> rows);
void put_principal(const linalg::Matrix& sub, std::span<const int> rows, linalg::Matrix& full);

}  // namespace cov::joint
