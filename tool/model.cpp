/*
 * Completes the covariance cases of a file with the quantities that can be derived from those it
 * holds, and answers questions about the result. complete() settles the origin of each quantity
 * and derives the matrices whose sources are in memory. For cases read without matrices, loaded()
 * later fetches the stored ones through `file.stored` and derives the rest by those origins, so
 * complete() has to run first. The remaining functions narrow a file to a selection, list its
 * reactions with their deviations and cases, and test matrix values.
 */
#include "tool/model.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>

namespace cov::tool {

std::string_view origin_name(Origin origin) {
  switch (origin) {
    case Origin::Absent:
      return "absent";
    case Origin::Stored:
      return "stored";
    case Origin::Diagonal:
      return "diagonal";
    case Origin::SelfCovariance:
      return "self-covariance";
    case Origin::FromCovariance:
      return "from-covariance";
    case Origin::FromCorrelation:
      return "from-correlation";
    case Origin::FromAbsolute:
      return "from-absolute";
  }
  return "absent";
}

// The first entry with this MAT, or null. The pointer leads into `materials` and does not survive
// a change of that vector, such as select() makes.
const Material* CovarianceFile::material(int MAT) const {
  for (const Material& m : materials) {
    if (m.MAT == MAT) return &m;
  }
  return nullptr;
}

const CrossSections* CovarianceFile::cross_section(int MAT, int MT) const {
  for (const CrossSections& x : cross_sections) {
    if (x.MAT == MAT && x.MT == MT) return &x;
  }
  return nullptr;
}

namespace {

// Goes by the origin, not by the matrix, so it also holds for a case whose matrix is not in
// memory.
bool has_covariance(const Case& c) { return c.covariance_origin != Origin::Absent; }

// Square roots of a diagonal; a negative element (possible only in a
// cross-covariance) gives 0.
std::vector<double> roots(std::span<const double> diagonal) {
  std::vector<double> d(diagonal.size());
  // An element of 0.0004 gives 0.02. A NaN stays NaN, because std::max returns its first argument
  // when the comparison fails, so first_non_finite() can still find it.
  for (std::size_t g = 0; g < d.size(); ++g) d[g] = std::sqrt(std::max(diagonal[g], 0.0));
  return d;
}

// The diagonal of the case's covariance, from the matrix when it is in
// memory, else as the reader kept it.
std::vector<double> covariance_diagonal(const Case& c) {
  const Matrix& m = c.covariance;
  if (m.empty()) return c.diagonal;
  std::vector<double> d(static_cast<std::size_t>(m.n));
  for (int g = 0; g < m.n; ++g) d[static_cast<std::size_t>(g)] = m.at(g, g);
  return d;
}

// The roots of the diagonal of the first self-covariance case of each
// reaction that holds a covariance.
using SelfCovariances = std::map<Reaction, std::vector<double>>;

SelfCovariances self_covariances(const std::vector<Case>& cases) {
  SelfCovariances found;
  for (const Case& c : cases) {
    // Looking for the reaction first means that a later self-covariance of it neither replaces the
    // first nor costs any roots.
    if (c.self() && has_covariance(c) && !found.contains({c.MAT, c.MT})) {
      found.emplace(Reaction{c.MAT, c.MT}, roots(covariance_diagonal(c)));
    }
  }
  return found;
}

// Deviations that are present stay as they are. Otherwise the case's own diagonal comes first and
// the reaction's self-covariance in another case second; where neither serves, the origin remains
// Absent.
void complete_deviations(Deviations& d, const Case& c, Reaction r, const SelfCovariances& selves) {
  if (d.origin != Origin::Absent) return;
  // In an identified cross-covariance the diagonal belongs to two different reactions and gives
  // the deviations of neither, so such a case goes on to the lookup below.
  if (has_covariance(c) && (c.self() || !c.identified)) {
    d.values = roots(covariance_diagonal(c));
    d.origin = Origin::Diagonal;
    return;
  }
  if (!c.identified) return;
  if (auto s = selves.find(r); s != selves.end()) {
    d.values = s->second;
    d.origin = Origin::SelfCovariance;
  }
}

bool both_deviations(const Case& c) {
  return c.row.origin != Origin::Absent && c.column.origin != Origin::Absent;
}

// The covariance from the correlation and the deviations.
Matrix from_correlation(const Case& c) {
  // Element by element: deviations of 0.02 and 0.03 with a correlation of 0.5 give a covariance of
  // 0.0003.
  const int n = c.correlation.n;
  Matrix m(n);
  for (int i = 0; i < n; ++i) {
    const double si = c.row.values[static_cast<std::size_t>(i)];
    for (int j = 0; j < n; ++j) {
      m.at(i, j) = si * c.correlation.at(i, j) * c.column.values[static_cast<std::size_t>(j)];
    }
  }
  return m;
}

// The correlation from the covariance and the deviations.
Matrix from_covariance(const Case& c) {
  Matrix m(c.covariance.n);
  correlation_of(c.covariance.values, c.row.values, c.column.values, m.values);
  return m;
}

// FromAbsolute does not count as derived here: such a covariance comes from StoredMatrices::read,
// not from another matrix of the case.
bool derived(Origin o) { return o == Origin::FromCovariance || o == Origin::FromCorrelation; }

// The derived matrices of a case whose stored ones are in memory.
void derive(Case& c, std::optional<Quantity> which) {
  const bool covariance = !which || *which == Quantity::Covariance;
  const bool correlation = !which || *which == Quantity::Correlation;
  // The emptiness tests make this harmless to repeat: a matrix already made is kept, and one whose
  // source is not in memory is left for loaded().
  if (c.covariance_origin == Origin::FromCorrelation && covariance && c.covariance.empty() &&
      !c.correlation.empty()) {
    c.covariance = from_correlation(c);
  }
  if (c.correlation_origin == Origin::FromCovariance && correlation && c.correlation.empty() &&
      !c.covariance.empty()) {
    c.correlation = from_covariance(c);
  }
}

Case loaded_case(const CovarianceFile& file, const Case& c, std::optional<Quantity> which) {
  Case out = c;
  // A wanted correlation may need the covariance as its source, so that is read too, and the other
  // way round below.
  const bool covariance =
      !which || *which == Quantity::Covariance || c.correlation_origin == Origin::FromCovariance;
  const bool correlation =
      !which || *which == Quantity::Correlation || c.covariance_origin == Origin::FromCorrelation;
  if (file.stored) {
    if (covariance && out.covariance.empty() && has_covariance(c) &&
        !derived(c.covariance_origin)) {
      out.covariance = file.stored->read(c, Quantity::Covariance);
    }
    if (correlation && out.correlation.empty() && c.correlation_origin == Origin::Stored) {
      out.correlation = file.stored->read(c, Quantity::Correlation);
    }
  }
  derive(out, which);
  // A matrix brought in only as a source is dropped again. The test looks at `c`, not `out`, so a
  // matrix that the case held before the call stays.
  if (which == Quantity::Covariance && c.correlation.empty()) out.correlation = Matrix();
  if (which == Quantity::Correlation && c.covariance.empty()) out.covariance = Matrix();
  return out;
}

}  // namespace

void complete(CovarianceFile& file) {
  // Deviations first, from covariances as the file holds them (or as they
  // were made relative), never from a covariance derived here.
  std::vector<Case>& cases = file.cases;
  const SelfCovariances selves = self_covariances(cases);
  for (Case& c : cases) {
    complete_deviations(c.row, c, {c.MAT, c.MT}, selves);
    complete_deviations(c.column, c, {c.MAT1, c.MT1}, selves);
  }
  for (Case& c : cases) {
    // The two conditions exclude each other: this one needs a correlation to be there and the next
    // needs it to be absent. A case therefore never has both matrices derived from each other.
    if (!has_covariance(c) && c.correlation_origin != Origin::Absent && both_deviations(c)) {
      c.covariance_origin = Origin::FromCorrelation;
    }
    if (c.correlation_origin == Origin::Absent && has_covariance(c) && both_deviations(c)) {
      c.correlation_origin = Origin::FromCovariance;
    }
    derive(c, std::nullopt);
  }
}

Case loaded(const CovarianceFile& file, const Case& c) {
  return loaded_case(file, c, std::nullopt);
}

Case loaded(const CovarianceFile& file, const Case& c, Quantity which) {
  return loaded_case(file, c, which);
}

const Case& with_matrices(const CovarianceFile& file, const Case& c, std::optional<Case>& held,
                          std::optional<Quantity> which) {
  // Releasing the previous copy before the next is loaded keeps a pass over the cases to one
  // loaded copy at a time. It also ends the life of the reference returned by the previous call
  // with the same `held`.
  held.reset();
  // A case in memory is returned whole, whatever `which` asks for.
  if (c.loaded()) return c;
  held = loaded_case(file, c, which);
  return *held;
}

// The stored matrices are released last, since loaded() reads through them. The kept diagonals can
// go because covariance_diagonal() takes them from the matrix once that is in memory.
void load_cases(CovarianceFile& file) {
  for (Case& c : file.cases) {
    if (!c.loaded()) c = loaded(file, c);
    c.diagonal = {};
  }
  file.stored.reset();
}

bool Selection::selects(int MAT, int MT) const {
  auto named = [](const std::vector<int>& list, int v) {
    // An empty list places no restriction, so --mt alone selects its reactions in all materials.
    return list.empty() || std::find(list.begin(), list.end(), v) != list.end();
  };
  return named(mats, MAT) && named(mts, MT);
}

bool Selection::selects(const Case& c) const {
  if (!c.identified) return empty();
  // With only MT 2 selected, a case of MT 2 with MT 102 is dropped.
  return selects(c.MAT, c.MT) && selects(c.MAT1, c.MT1);
}

void select(CovarianceFile& file, const Selection& selection) {
  if (selection.empty()) return;
  // A kept case has both its reactions selected, so the self-covariance cases of both are kept as
  // well.
  std::erase_if(file.cases, [&](const Case& c) { return !selection.selects(c); });
  std::erase_if(file.cross_sections,
                [&](const CrossSections& x) { return !selection.selects(x.MAT, x.MT); });
  std::erase_if(file.listed, [&](Reaction r) { return !selection.selects(r.MAT, r.MT); });
  // A material has no MT, so a selection by MT alone leaves the materials as they are, even those
  // that no longer have a case.
  if (!selection.mats.empty()) {
    std::erase_if(file.materials, [&](const Material& m) {
      return std::find(selection.mats.begin(), selection.mats.end(), m.MAT) == selection.mats.end();
    });
  }
}

std::vector<Reaction> reactions(const CovarianceFile& file) {
  std::vector<Reaction> named;
  std::set<Reaction> seen;
  for (const Case& c : file.cases) {
    for (Reaction r : {Reaction{c.MAT, c.MT}, Reaction{c.MAT1, c.MT1}}) {
      if (seen.insert(r).second) named.push_back(r);
    }
  }
  std::vector<Reaction> list;
  for (Reaction r : file.listed) {
    // Erasing while listing does two things: a reaction repeated in the file's list is taken once,
    // and `seen` is left with those that the list lacks. If the list has MT 1, 2, 18 and the cases
    // name 2, 102, 1, the result is 1, 2, 102.
    if (seen.erase(r) == 1) list.push_back(r);
  }
  for (Reaction r : named) {
    if (seen.contains(r)) list.push_back(r);
  }
  return list;
}

std::vector<const Deviations*> deviations_of(const CovarianceFile& file,
                                             const std::vector<Reaction>& list) {
  // try_emplace keeps the first entry for each reaction, so file order decides within both maps.
  // The pointers lead into `file.cases` and hold only while that vector is unchanged.
  std::map<Reaction, const Deviations*> self, first;
  for (const Case& c : file.cases) {
    if (c.row.origin != Origin::Absent) {
      if (c.self()) self.try_emplace({c.MAT, c.MT}, &c.row);
      first.try_emplace({c.MAT, c.MT}, &c.row);
    }
    if (c.column.origin != Origin::Absent) first.try_emplace({c.MAT1, c.MT1}, &c.column);
  }
  std::vector<const Deviations*> found;
  for (const Reaction& r : list) {
    auto s = self.find(r);
    auto f = first.find(r);
    // A reaction without deviations still gets an entry, a null one, so the result runs parallel
    // to `list`.
    found.push_back(s != self.end() ? s->second : f != first.end() ? f->second : nullptr);
  }
  return found;
}

const Deviations* deviations_of(const CovarianceFile& file, Reaction r) {
  // The one-element list is temporary, but the pointer leads into the file and outlives it.
  return deviations_of(file, std::vector<Reaction>{r}).front();
}

std::vector<std::vector<const Case*>> cases_by_row(const CovarianceFile& file,
                                                   const std::vector<Reaction>& list) {
  std::map<Reaction, std::size_t> index;
  // A reaction that stands twice in the list keeps its first index, and its second row stays
  // empty.
  for (std::size_t k = 0; k < list.size(); ++k) index.emplace(list[k], k);
  std::vector<std::vector<const Case*>> rows(list.size());
  for (const Case& c : file.cases) {
    // Cases whose row reaction is not in the list are left out.
    if (auto at = index.find({c.MAT, c.MT}); at != index.end()) rows[at->second].push_back(&c);
  }
  return rows;
}

std::string first_non_finite(const CovarianceFile& file) {
  auto finite = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  if (!finite(file.boundaries)) return "the group boundaries";
  for (const CrossSections& x : file.cross_sections) {
    if (!finite(x.values)) {
      return "the cross sections of MAT " + std::to_string(x.MAT) + ", MT " + std::to_string(x.MT);
    }
  }
  std::optional<Case> held;
  for (const Case& each : file.cases) {
    const Case& c = with_matrices(file, each, held);
    const std::string name = "case " + std::to_string(c.number) + ", ";
    // The deviations are looked at before the matrices, so a bad value in them is named there
    // rather than in a matrix derived from them.
    if (!finite(c.row.values)) return name + "row deviations";
    if (!finite(c.column.values)) return name + "column deviations";
    if (!finite(c.covariance.values)) return name + "covariance";
    if (!finite(c.correlation.values)) return name + "correlation";
  }
  return {};
}

bool symmetric(const Matrix& m) {
  for (int i = 0; i < m.n; ++i) {
    for (int j = i + 1; j < m.n; ++j) {
      // The comparison has no tolerance, and a NaN off the diagonal counts as asymmetric because
      // it differs from itself. The diagonal is not looked at.
      if (m.at(i, j) != m.at(j, i)) return false;
    }
  }
  return true;
}

double largest_magnitude(const Matrix& m) {
  double largest = 0;
  // A NaN is passed over, since std::max keeps `largest` when the comparison fails.
  for (double v : m.values) largest = std::max(largest, std::fabs(v));
  return largest;
}

bool null_matrix(const Matrix& m) {
  // An empty matrix counts as null, and so does one with elements of -0.0.
  return std::all_of(m.values.begin(), m.values.end(), [](double v) { return v == 0; });
}

void correlation_of(std::span<const double> covariance, std::span<const double> row,
                    std::span<const double> column, std::span<double> correlation) {
  // The size comes from `row` alone: `column` must have as many values and both matrices the
  // square of that number.
  const std::size_t n = row.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double si = row[i];
    for (std::size_t j = 0; j < n; ++j) {
      const double sj = column[j];
      // A covariance of 0.0003 with deviations of 0.02 and 0.03 gives 0.5. The quotient is not
      // limited to the range from -1 to 1, so inconsistent input shows in the result.
      correlation[i * n + j] = si == 0 || sj == 0 ? 0.0 : covariance[i * n + j] / (si * sj);
    }
  }
}

}  // namespace cov::tool
