/*
 * Judges each material of a file by the eigenvalues of its joint matrix and of each
 * self-covariance block in it. check_materials builds the matrix together with its rounding
 * bounds, takes the spectrum of the whole, then passes the same joint result to check_self for one
 * reaction at a time. The bounds decide whether a negative eigenvalue can come from the digits of
 * the file alone.
 */
#include "tool/joint_check.hpp"

#include <algorithm>
#include <cmath>

#include "tool/joint_repair.hpp"

namespace cov::tool {

namespace {

// Cuts the G rows and columns of reaction r out of the matrix and out of its rounding bounds, so
// `j` has to come from joint_of with a precision.
SelfCheck check_self(const JointOfFile& j, std::size_t r) {
  const joint::JointMatrix& m = j.matrix;
  SelfCheck s;
  s.MT = m.reactions[r].MT;
  const int G = m.groups;
  std::vector<int> rows;
  for (int g = 0; g < G; ++g) rows.push_back(m.row(r, g));
  const linalg::Matrix block = joint::principal(m, m.covariance, rows);
  s.zero_variance_groups = static_cast<int>(joint::zero_variance_rows(block).size());
  const joint::Decomposition d = joint::decompose(block, joint::Eigenvectors::None);
  const double bound = joint::rounding_bound(joint::principal(m, j.rounding, rows));
  const joint::SpectrumReport report = joint::report_spectrum(G, d, G, bound);
  s.smallest = report.smallest;
  s.trace = report.trace;
  // The order of the tests matters: a block without positive or negative eigenvalues would
  // otherwise pass as semi-definite. Two positive and one zero give PositiveSemiDefinite; one
  // negative rules that out however many are positive.
  if (report.inertia.positive == 0 && report.inertia.negative == 0) {
    s.verdict = SelfVerdict::Null;
  } else if (report.inertia.negative > 0) {
    s.verdict = report.semi_definite_within_rounding() ? SelfVerdict::IndefiniteByRounding
                                                       : SelfVerdict::Indefinite;
  } else {
    s.verdict = report.inertia.zero == 0 ? SelfVerdict::PositiveDefinite
                                         : SelfVerdict::PositiveSemiDefinite;
  }
  return s;
}

}  // namespace

std::string_view verdict_name(SelfVerdict v) {
  switch (v) {
    case SelfVerdict::PositiveDefinite:
      return "positive definite";
    case SelfVerdict::PositiveSemiDefinite:
      return "positive semi-definite";
    case SelfVerdict::IndefiniteByRounding:
      return "indefinite within round-off";
    case SelfVerdict::Indefinite:
      return "indefinite";
    case SelfVerdict::Null:
      break;
  }
  return "null";
}

std::vector<MaterialCheck> check_materials(const CovarianceFile& file,
                                           const StoredPrecision& precision) {
  std::vector<MaterialCheck> checks;
  for (int MAT : joint_materials(file)) {
    MaterialCheck m;
    m.MAT = MAT;
    m.joint = joint_of(file, MAT, &precision, JointRows::Nonzero);
    const joint::JointMatrix& jm = m.joint.matrix;
    // Eigenvectors are asked for the negative eigenvalues, whose shares per reaction carriers()
    // lists.
    m.spectrum = spectrum_of(m.joint, joint::Eigenvectors::Negative);
    m.zero_variance_rows = joint::zero_variance_count(jm);
    for (const Case& c : file.cases) {
      if (!c.self() || c.MAT != MAT) continue;
      // A self case whose reaction has no rows in the matrix matches nothing here and gets no
      // entry.
      for (std::size_t r = 0; r < jm.reactions.size(); ++r)
        if (jm.reactions[r].MT == c.MT) m.selves.push_back(check_self(m.joint, r));
    }
    std::sort(m.selves.begin(), m.selves.end(),
              [](const SelfCheck& a, const SelfCheck& b) { return a.MT < b.MT; });
    checks.push_back(std::move(m));
  }
  return checks;
}

std::string carriers(const MaterialCheck& m, const joint::NegativeEigenvalue& n, int most) {
  std::string text;
  int listed = 0;
  for (const auto& [block, share] : n.shares) {
    // Shares are taken in the order they come, without sorting, and rounded to whole per cent:
    // 0.624 gives 62 %.
    if (listed++ == most) break;
    if (!text.empty()) text += ", ";
    text += "MT " + std::to_string(m.joint.matrix.reactions[static_cast<std::size_t>(block)].MT) +
            " " + std::to_string(static_cast<int>(std::lround(100 * share))) + " %";
  }
  return text;
}

}  // namespace cov::tool
