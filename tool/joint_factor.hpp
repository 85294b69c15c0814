// A factor F of the joint matrix C of one material, F F^T = C, for files
// that carry it beside the matrix (HDF5): a lower triangular factor
// (Cholesky's where C is positive definite but for its zero rows; of C's
// rank, lower trapezoidal, where C is only semi-definite), or the
// eigenvectors scaled by the square roots of the eigenvalues above the zero
// tolerance (the factor covtool sample draws with). A matrix
// that is not positive semi-definite beyond round-off is repaired first, as
// the caller says, or refused; the matrix itself is never changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "joint/repair.hpp"
#include "linalg/matrix.hpp"
#include "tool/model.hpp"

namespace cov::tool {

enum class FactorMethod { Cholesky, Eigen };
std::string_view factor_method_name(FactorMethod m);  // "cholesky", "eigen"

struct FactorRequest {
  FactorMethod method = FactorMethod::Cholesky;
  std::optional<joint::RepairMethod> repair;  // none: an indefinite matrix is refused
};

struct JointFactor {
  std::vector<int> MTs;  // the reactions of its rows, `groups` rows each
  int groups = 0;
  linalg::Matrix factor;  // order x order (Cholesky), order x rank otherwise
  std::string repair;     // "none needed", "higham" or "clip"
  std::string report;     // what the repair changed (repair_text); empty without one
};

// The factor of the joint matrix of material MAT of the file. A matrix
// indefinite beyond round-off without a repair is refused (status 1, naming
// covtool check and --repair).
JointFactor factor_joint(const CovarianceFile& file, int MAT, const FactorRequest& request);

}  // namespace cov::tool
