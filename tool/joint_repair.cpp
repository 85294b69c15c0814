/*
 * Measures the spectrum of a joint matrix, repairs the matrix and reports what the repair changed.
 * spectrum_of comes first, and its report is handed to repair_joint as the state before; the
 * outcome then holds both spectra, the repaired matrix and the change of each deviation.
 * repair_text and repair_json only format that outcome and need the same joint matrix, whose
 * reactions and rows give the changes their places.
 */
#include "tool/joint_repair.hpp"

#include <cmath>
#include <cstdio>
#include <future>
#include <limits>
#include <system_error>

#include "linalg/matrix.hpp"
#include "linalg/threads.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

std::string inertia_text(const joint::SpectrumReport& s) {
  return std::to_string(s.inertia.positive) + " positive, " + std::to_string(s.inertia.negative) +
         " negative, " + std::to_string(s.inertia.zero) + " zero; smallest eigenvalue " +
         scientific4(s.smallest);
}

// Writes a whole object as a value, so the caller has to write its key first.
void inertia_json(JsonWriter& j, const joint::SpectrumReport& s) {
  j.begin_object();
  j.key("positive").value(s.inertia.positive);
  j.key("negative").value(s.inertia.negative);
  j.key("zero").value(s.inertia.zero);
  j.key("tolerance").value(s.tolerance);
  j.key("smallest").value(s.smallest);
  j.key("largest").value(s.largest);
  j.key("genuine_negative").value(s.genuine_negatives());
  j.end_object();
}

}  // namespace

std::string_view method_name(joint::RepairMethod m) {
  switch (m) {
    case joint::RepairMethod::Clip:
      return "clip";
    case joint::RepairMethod::Jitter:
      return "jitter";
    case joint::RepairMethod::Higham:
      break;
  }
  return "higham";
}

joint::SpectrumReport spectrum_of(const JointOfFile& j, joint::Eigenvectors vectors) {
  const joint::JointMatrix& m = j.matrix;
  // The rounding bound, a decomposition of its own, in a thread of its own
  // while a large matrix is decomposed (here for a small one, or when no
  // thread can be started).
  auto rounding = [&j] { return j.rounding.empty() ? 0.0 : joint::rounding_bound(j.rounding); };
  constexpr int kOrderWorthAThread = 256;
  std::future<double> bound;
  try {
    if (m.order() >= kOrderWorthAThread && linalg::thread_limit() > 1)
      bound = std::async(std::launch::async, rounding);
  } catch (const std::system_error&) {
  }
  const joint::Decomposition d = joint::decompose(m, vectors);
  return joint::report_spectrum(m.order(), d, m.groups, bound.valid() ? bound.get() : rounding());
}

RepairOutcome repair_joint(const JointOfFile& j, const joint::SpectrumReport& before,
                           const joint::RepairOptions& options) {
  const joint::JointMatrix& m = j.matrix;
  RepairOutcome r;
  r.method = options.method;
  r.before = before;
  r.repaired = joint::repair(m.covariance, options);
  const linalg::Matrix& after = r.repaired.covariance;
  // The repaired matrix is computed, not read from decimals, so its spectrum is reported with a
  // rounding bound of 0. Its eigenvalues are enough, hence no eigenvectors.
  r.after = joint::report_spectrum(after.rows(), joint::decompose(after, joint::Eigenvectors::None),
                                   m.groups, 0.0);
  linalg::Matrix change = after;
  for (std::size_t i = 0; i < change.values().size(); ++i)
    change.values()[i] -= m.covariance.values()[i];
  const double norm = linalg::frobenius_norm(m.covariance);
  // A matrix of zeros has no norm to divide by; its change is reported as 0.
  r.relative_change = norm > 0 ? linalg::frobenius_norm(change) / norm : 0.0;
  for (int i = 0; i < m.order(); ++i) {
    const double was = m.covariance(i, i), is = after(i, i);
    // Deviations are square roots of variances: a variance going from 0.04 to 0.0484 gives
    // sqrt(1.21) - 1 = 0.1, a rise of 10 %. From a zero variance there is no ratio, so the change
    // is 0 if it stayed and infinite if it did not. The loop reads the diagonal directly, so both
    // matrices have to hold all order() rows.
    r.deviation_change.push_back(was > 0     ? std::sqrt(is / was) - 1
                                 : is == was ? 0.0
                                             : std::numeric_limits<double>::infinity());
  }
  return r;
}

std::string repair_text(const RepairOutcome& r, const joint::JointMatrix& m) {
  char buf[160];
  std::string out = "  method: " + std::string(method_name(r.method));
  if (r.method == joint::RepairMethod::Higham) {
    out += ", " + std::to_string(r.repaired.iterations) + " iterations" +
           (r.repaired.converged ? "" : " (did not converge within the tolerance)");
  }
  if (r.method == joint::RepairMethod::Jitter)
    out += ", " + scientific4(r.repaired.shift) + " added";
  out += "\n";
  std::snprintf(buf, sizeof buf, "  ||dC|| / ||C|| (Frobenius): %.4E\n", r.relative_change);
  out += buf;
  out += "  before: " + inertia_text(r.before) + "\n";
  out += "  after:  " + inertia_text(r.after) + "\n";
  out += "  relative change of the standard deviations, largest per reaction:\n";
  for (std::size_t k = 0; k < m.reactions.size(); ++k) {
    double largest = 0;
    int at_group = 0;
    for (int g = 0; g < m.groups; ++g) {
      const double c = r.deviation_change[static_cast<std::size_t>(m.row(k, g))];
      // Compares sizes but keeps the sign: of -0.03 and +0.02 the first wins and prints as -3.0000
      // %. Equal sizes keep the earlier group, and at_group stays 0 when no group changed.
      if (std::fabs(c) > std::fabs(largest)) {
        largest = c;
        at_group = g + 1;
      }
    }
    if (at_group == 0) {
      std::snprintf(buf, sizeof buf, "    MAT %d MT %4d  unchanged\n", m.reactions[k].MAT,
                    m.reactions[k].MT);
    } else {
      std::snprintf(buf, sizeof buf, "    MAT %d MT %4d  %+.4f %% in group %d\n",
                    m.reactions[k].MAT, m.reactions[k].MT, 100 * largest, at_group);
    }
    out += buf;
  }
  return out;
}

// Writes keys into an object that the caller has opened and will close.
void repair_json(JsonWriter& j, const RepairOutcome& r, const joint::JointMatrix& m) {
  j.key("method").value(method_name(r.method));
  j.key("iterations").value(r.repaired.iterations);
  j.key("converged").value(r.repaired.converged);
  j.key("shift").value(r.repaired.shift);
  j.key("relative_change_frobenius").value(r.relative_change);
  j.key("inertia_before");
  inertia_json(j, r.before);
  j.key("inertia_after");
  inertia_json(j, r.after);
  j.key("deviation_change").begin_array();
  for (std::size_t k = 0; k < m.reactions.size(); ++k) {
    j.begin_object();
    j.key("MAT").value(m.reactions[k].MAT);
    j.key("MT").value(m.reactions[k].MT);
    // The changes are stored by row of the joint matrix, so a reaction's groups are the run of
    // m.groups values from its first row; with 3 groups and a first row of 3, these are rows 3 to
    // 5.
    const auto first = r.deviation_change.begin() + m.row(k, 0);
    j.key("relative").numbers(std::vector<double>(first, first + m.groups));
    j.end_object();
  }
  j.end_array();
}

}  // namespace cov::tool
