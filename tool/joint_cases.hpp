// covtool's model and the joint matrix (joint/): the joint relative
// covariance matrix of the cases of a file, the digits its values were
// stored with, and a file whose cases are the blocks of a joint matrix.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "joint/joint_matrix.hpp"
#include "tool/model.hpp"

namespace cov::tool {

// The joint matrix of one material (MAT) or, without one, of every material
// of the file together (its cases loaded one at a time where they are not in
// memory); the cases that it cannot take are named in `notes`
// (a case of unknown reactions, without a covariance, of two materials when
// one is asked for, or a pair that an earlier case gave already).
//
// With `precision`, also the bound on the rounding error of each element
// (StoredPrecision::error_of), in the rows and columns of the matrix.
//
// JointRows::Nonzero: the matrix holds only the rows of the whole that hold
// a value other than zero (JointMatrix::held), as its decompositions take
// it, in memory that follows them rather than the whole order; the cases
// not in memory are then loaded twice.
struct StoredPrecision;
struct JointOfFile {
  joint::JointMatrix matrix;
  linalg::Matrix rounding;  // empty without `precision`; of the rows the matrix holds
  std::vector<std::string> notes;
};
enum class JointRows { All, Nonzero };
JointOfFile joint_of(const CovarianceFile& file, std::optional<int> MAT = std::nullopt,
                     const StoredPrecision* precision = nullptr, JointRows rows = JointRows::All);

// The materials of the file's identified cases, in increasing MAT.
std::vector<int> joint_materials(const CovarianceFile& file);

// How the file stores its values: as 4-byte binary reals (COVERX binary,
// the library), or as decimals read into 4-byte reals (BOXER, COVERX text)
// or into doubles (ENDF-6). `digits` is the number of significant digits that
// most stored covariance or correlation values show; a value that shows more
// was written with more (ERRORR writes 0.10237499 beside 4.949954-6).
struct StoredPrecision {
  bool binary = false;
  bool single = true;
  int digits = 0;

  // The largest error of an element as the file gave it: half a unit in its
  // last digit (at least `digits` of them; a value the file stores itself
  // shows its own), plus half a unit in the last place of a 4-byte real.
  double error_of(double v, bool stored) const;
};
StoredPrecision stored_precision(const CovarianceFile& file);
// "7 significant digits", "4-byte reals".
std::string precision_name(const StoredPrecision& p);

// The file with its cases replaced by the blocks of `m` (relative
// covariances): every self-covariance, and every cross block (row reaction
// before column reaction) that is not zero throughout; deviations and
// correlations are derived from them.
CovarianceFile with_joint_cases(const CovarianceFile& file, const joint::JointMatrix& m);

// "MAT 9237 MT 2" of a row of the joint matrix, with its group from 1.
std::string row_name(const joint::JointMatrix& m, int row);

// What each row of the joint matrix is, as CSV: "row,MAT,MT,group,lower_eV,
// upper_eV", then one line per row (row and group from 0 and 1).
std::string joint_rows_csv(const CovarianceFile& file, const joint::JointMatrix& m);

}  // namespace cov::tool
