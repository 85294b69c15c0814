#include "tool/written_definiteness.hpp"

#include <optional>

#include "joint/joint_matrix.hpp"
#include "joint/spectrum.hpp"

namespace cov::tool {

namespace {

struct Smallest {
  bool negative = false;  // beyond the solver's accuracy
  double over_trace = 0;
};

// The smallest eigenvalue of the rows and columns that are not zero
// throughout (each of the others adds an eigenvalue 0 exactly, which says
// nothing of the rest).
Smallest smallest_eigenvalue(const linalg::Matrix& m) {
  const joint::Decomposition d =
      joint::decompose(joint::principal(m, joint::nonzero_rows(m)), joint::Eigenvectors::None);
  Smallest s;
  if (d.values.empty()) return s;
  double trace = 0;
  for (int g = 0; g < m.rows(); ++g) trace += m(g, g);
  s.negative = d.values.front() < -joint::zero_tolerance(d);
  s.over_trace = trace == 0 ? 0 : d.values.front() / trace;
  return s;
}

}  // namespace

std::vector<LostDefiniteness> definiteness_lost(const CovarianceFile& file, bool correlations,
                                                const std::function<double(double)>& as_written) {
  std::vector<LostDefiniteness> lost;
  std::optional<Case> held;
  for (const Case& each : file.cases) {
    if (!each.self()) continue;
    const Case& c = with_matrices(file, each, held,
                                  correlations ? Quantity::Correlation : Quantity::Covariance);
    const Matrix& m = correlations ? c.correlation : c.covariance;
    if (m.empty() || null_matrix(m)) continue;
    // Row by row is column by column for the solver, which reads one triangle.
    linalg::Matrix read = linalg::Matrix::square(m.n), written = linalg::Matrix::square(m.n);
    bool changed = false;
    for (int i = 0; i < m.n; ++i) {
      for (int j = 0; j < m.n; ++j) {
        read(i, j) = m.at(i, j);
        written(i, j) = as_written(m.at(i, j));
        changed = changed || written(i, j) != read(i, j);
      }
    }
    if (!changed) continue;
    const Smallest after = smallest_eigenvalue(written);
    if (!after.negative) continue;
    const Smallest before = smallest_eigenvalue(read);
    if (!before.negative) lost.push_back({&each, before.over_trace, after.over_trace});
  }
  return lost;
}

}  // namespace cov::tool
