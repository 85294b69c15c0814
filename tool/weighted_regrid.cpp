#include "tool/weighted_regrid.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tool/covregrid_order.hpp"

namespace cov::tool {

namespace {

// The model's values (increasing energy) from the highest group down.
std::vector<double> downward(const std::vector<double>& v) { return {v.rbegin(), v.rend()}; }

std::string reaction_name(const Reaction& r) {
  return "MAT " + std::to_string(r.MAT) + " MT " + std::to_string(r.MT);
}

// Output group K (from 0, the highest first) as its energies.
std::string output_group(const regrid::Grid& g, int K) {
  const std::size_t k = static_cast<std::size_t>(K);
  return energy_text(g.XF[k + 1]) + " to " + energy_text(g.XF[k]) + " eV";
}
std::string input_group(const regrid::Grid& g, int k) {
  const std::size_t i = static_cast<std::size_t>(k);
  return energy_text(g.X[i + 1]) + " to " + energy_text(g.X[i]) + " eV";
}

// Where a reaction's output groups have no weight ("below 2.48E+04 eV", "in
// 28 groups between 1.00E-05 and 1.96E+07 eV"); empty where all have.
std::string zero_groups(const regrid::Grid& grid, const regrid::CrossSectionWeights& w) {
  int count = 0, lowest = -1, highest = -1;
  for (int K = 0; K < w.output_groups(); ++K) {
    if (w.weight(K) != 0) continue;
    ++count;
    if (highest < 0) highest = K;
    lowest = K;
  }
  if (count == 0) return {};
  const double top = grid.XF[static_cast<std::size_t>(highest)];
  if (count == w.output_groups()) return "in every group";
  if (lowest == w.output_groups() - 1 && highest == lowest - count + 1) {
    return "below " + energy_text(top) + " eV";
  }
  return "in " + std::to_string(count) + " groups between " +
         energy_text(grid.XF[static_cast<std::size_t>(lowest) + 1]) + " and " + energy_text(top) +
         " eV";
}

// The input group that holds a reaction's threshold: the lowest one with a
// cross section, all those below it without; -1 when there is none.
int threshold_group(std::span<const double> sigma) {
  int g = static_cast<int>(sigma.size()) - 1;
  while (g >= 0 && sigma[static_cast<std::size_t>(g)] == 0) --g;
  return g >= 0 && g + 1 < static_cast<int>(sigma.size()) ? g : -1;
}

// An output group whose cross section comes only from the threshold group
// and that reaches beyond it, into the groups without cross section below:
// the flat cross section of the piece of the threshold group weighs in for
// the whole output group, where the reaction may have none. (An output group
// inside the threshold group takes its relative values, as any refined
// group does.)
void note_threshold(const regrid::Grid& grid, const regrid::CrossSectionWeights& w,
                    std::span<const double> sigma, const Reaction& r,
                    std::vector<std::string>& notes) {
  const int t = threshold_group(sigma);
  if (t < 0) return;
  const std::size_t i = static_cast<std::size_t>(t);
  for (int K = 0; K < w.output_groups(); ++K) {
    const auto shares = w.shares(K);
    if (shares.size() != 1 || shares[0].g != t) continue;
    const std::size_t k = static_cast<std::size_t>(K);
    if (grid.XF[k] <= grid.X[i] && grid.XF[k + 1] >= grid.X[i + 1]) continue;  // K inside it
    notes.push_back(reaction_name(r) + ": the output group " + output_group(grid, K) +
                    " has its cross section only from the input group " + input_group(grid, t) +
                    ", which holds the threshold and straddles the output group's boundary: "
                    "the input group's flat cross section weighs in below the threshold");
  }
}

}  // namespace

bool has_cross_sections(const CovarianceFile& file, std::string* missing) {
  for (const Case& c : file.cases) {
    if (!c.identified) {
      if (missing) *missing = "the reactions of its cases (a library without its case file)";
      return false;
    }
    // A reaction whose cases are all null needs none.
    if (c.covariance_origin == Origin::Absent || null_matrix(c.covariance)) continue;
    for (const Reaction& r : {Reaction{c.MAT, c.MT}, Reaction{c.MAT1, c.MT1}}) {
      if (!file.cross_section(r.MAT, r.MT)) {
        if (missing) *missing = "the cross sections of " + reaction_name(r);
        return false;
      }
    }
  }
  return true;
}

WeightedCollapse::WeightedCollapse(const CovarianceFile& file, const regrid::Grid& grid,
                                   const flux::Spectrum& flux, std::vector<std::string>& notes)
    : grid_(grid) {
  const std::vector<double> fluxes =
      regrid::union_group_fluxes(grid, [&](double a, double b) { return flux.integral(a, b); });
  std::string zero;  // the output groups without weight, reaction by reaction
  for (const Reaction& r : reactions(file)) {
    // Without cross sections (its cases are null): 0 in every group.
    const CrossSections* x = file.cross_section(r.MAT, r.MT);
    const std::vector<double> sigma =
        x ? downward(x->values) : std::vector<double>(static_cast<std::size_t>(grid.IGO), 0.0);
    regrid::CrossSectionWeights w(grid, sigma, fluxes);
    if (const std::string where = zero_groups(grid, w); !where.empty()) {
      zero += (zero.empty() ? "" : ", ") + reaction_name(r) + " " + where;
    }
    note_threshold(grid, w, sigma, r, notes);
    reactions_.emplace(r, Weighted{std::move(w), {}});
  }
  if (!zero.empty()) {
    notes.push_back("no cross section (or no flux), so covariances of 0: " + zero);
  }
  // Each reaction's deviations: the roots of its collapsed self-covariance.
  for (const Case& c : file.cases) {
    if (!c.self() || c.covariance_origin == Origin::Absent) continue;
    Weighted& r = reactions_.at({c.MAT, c.MT});
    if (!r.deviations.empty()) continue;
    to_columns(c.covariance, C_);
    for (double v : regrid::collapse_variances(r.weights, C_, grid.IGO))
      r.deviations.push_back(std::sqrt(std::max(v, 0.0)));
  }
  for (const auto& [id, r] : reactions_) {
    if (r.deviations.empty()) {
      notes.push_back(reaction_name(id) +
                      ": no self-covariance in the file, so no deviations: the correlations of "
                      "its cases are not known (0 where a record holds them)");
    }
  }
}

const WeightedCollapse::Weighted& WeightedCollapse::reaction(int MAT, int MT) const {
  return reactions_.at({MAT, MT});
}

void WeightedCollapse::collapse(const Case& c, regrid::OutputCase& out) {
  const Weighted& row = reaction(c.MAT, c.MT);
  const Weighted& column = reaction(c.MAT1, c.MT1);
  const std::size_t n = static_cast<std::size_t>(grid_.IGM);
  to_columns(c.covariance, C_);
  cov_.resize(n * n);
  regrid::collapse_covariance(row.weights, column.weights, C_, grid_.IGO, cov_);
  const std::vector<double>& s1 = row.deviations;
  const std::vector<double>& s2 = column.deviations;
  const bool deviations = !s1.empty() && !s2.empty();
  for (std::size_t J = 0; J < n; ++J) {
    const double* v = cov_.data() + J * n;
    float* ncov = out.NCOV.data() + J * n;
    float* ncor = out.NCOR.data() + J * n;
    for (std::size_t K = 0; K < n; ++K) {
      ncov[K] = static_cast<float>(v[K]);
      ncor[K] = deviations && s1[K] != 0 && s2[J] != 0 ? static_cast<float>(v[K] / (s1[K] * s2[J]))
                                                       : 0.0f;
    }
    out.NST1[J] = s1.empty() ? 0.0f : static_cast<float>(s1[J]);
    out.NST2[J] = s2.empty() ? 0.0f : static_cast<float>(s2[J]);
  }
  last_ = &c;
}

Case WeightedCollapse::last() const {
  if (!last_) throw std::logic_error("WeightedCollapse::last: no case collapsed yet");
  const Case& c = *last_;
  const std::vector<double>& s1 = reaction(c.MAT, c.MT).deviations;
  const std::vector<double>& s2 = reaction(c.MAT1, c.MT1).deviations;
  const int IGM = grid_.IGM;
  Case out = c;
  out.covariance = from_columns(cov_, IGM);
  out.covariance_origin = Origin::Stored;
  out.row = s1.empty() ? Deviations{} : Deviations{downward(s1), Origin::Stored};
  out.column = s2.empty() ? Deviations{} : Deviations{downward(s2), Origin::Stored};
  out.correlation = Matrix();
  out.correlation_origin = Origin::Absent;
  if (!s1.empty() && !s2.empty()) {
    out.correlation = Matrix(IGM);
    correlation_of(out.covariance.values, out.row.values, out.column.values,
                   out.correlation.values);
    out.correlation_origin = Origin::FromCovariance;
  }
  return out;
}

std::vector<CrossSections> WeightedCollapse::cross_sections() const {
  std::vector<CrossSections> out;
  for (const auto& [id, r] : reactions_) {
    CrossSections x{id.MAT, id.MT, {}};
    for (int K = r.weights.output_groups(); K-- > 0;)
      x.values.push_back(r.weights.cross_section(K));
    out.push_back(std::move(x));
  }
  return out;
}

}  // namespace cov::tool
