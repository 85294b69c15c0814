#include "tool/joint_factor.hpp"

#include "joint/joint_matrix.hpp"
#include "joint/sampling.hpp"
#include "joint/spectrum.hpp"
#include "linalg/factor.hpp"
#include "runtime/stop.hpp"
#include "tool/joint_cases.hpp"
#include "tool/joint_repair.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// Cholesky's factor of the rows that are not zero throughout, in their
// places of the whole matrix (a zero row of C is a zero row of L, which
// stays lower triangular).
std::optional<linalg::Matrix> cholesky_of_nonzero(const linalg::Matrix& c) {
  const std::vector<int> rows = joint::nonzero_rows(c);
  const std::optional<linalg::Matrix> L = linalg::cholesky(joint::principal(c, rows));
  if (!L) return std::nullopt;
  linalg::Matrix full = linalg::Matrix::square(c.rows());
  for (std::size_t j = 0; j < rows.size(); ++j)
    for (std::size_t i = j; i < rows.size(); ++i)
      full(rows[i], rows[j]) = (*L)(static_cast<int>(i), static_cast<int>(j));
  return full;
}

}  // namespace

std::string_view factor_method_name(FactorMethod m) {
  return m == FactorMethod::Cholesky ? "cholesky" : "eigen";
}

JointFactor factor_joint(const CovarianceFile& file, int MAT, const FactorRequest& request) {
  const StoredPrecision precision = stored_precision(file);
  const JointOfFile j = joint_of(file, MAT, &precision);
  const joint::JointMatrix& m = j.matrix;
  const std::string what = file.path + ": the joint matrix of MAT " + std::to_string(MAT);
  JointFactor out;
  for (const joint::Reaction& r : m.reactions) out.MTs.push_back(r.MT);
  out.groups = m.groups;

  linalg::Matrix c = m.covariance;
  const joint::SpectrumReport s = spectrum_of(j);
  if (s.semi_definite_within_rounding()) {
    out.repair = "none needed";
  } else if (!request.repair) {
    stop(what + " is not positive semi-definite beyond round-off (smallest eigenvalue " +
         scientific4(s.smallest) +
         "); covtool check shows where, and --repair higham or --repair " +
         "clip factors a repaired matrix");
  } else {
    joint::RepairOptions options;
    options.method = *request.repair;
    const RepairOutcome r = repair_joint(j, s, options);
    out.repair = std::string(method_name(*request.repair));
    out.report = "the joint matrix of MAT " + std::to_string(MAT) + " repaired (" + out.repair +
                 ") for its factor\n" + repair_text(r, m);
    c = r.repaired.covariance;
  }

  if (request.method == FactorMethod::Eigen) {
    const joint::Decomposition d = joint::decompose(c);
    out.factor = joint::eigen_factor(d, joint::zero_tolerance(d));
    return out;
  }
  // Cholesky's factor where the matrix is positive definite but for its zero
  // rows; a semi-definite one (as a repair leaves it) has a triangular factor
  // of its rank all the same, from its eigen factor.
  if (std::optional<linalg::Matrix> L = cholesky_of_nonzero(c)) {
    out.factor = std::move(*L);
  } else {
    const joint::Decomposition d = joint::decompose(c);
    out.factor = linalg::lower_factor(joint::eigen_factor(d, joint::zero_tolerance(d)));
  }
  return out;
}

}  // namespace cov::tool
