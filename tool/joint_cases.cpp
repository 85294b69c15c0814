/*
 * Lays the cases of a covariance file out as blocks of one matrix over all their reactions and
 * energy groups, and cuts such a matrix back into cases. The reactions are sorted and each takes a
 * run of consecutive rows, one per group, which fixes where a block goes. stored_precision reads
 * the stored values first; its result, passed to joint_of, gives a second matrix of rounding
 * bounds with the same rows. A case with unknown reactions or without a covariance is noted and
 * skipped, so the rest still gives a matrix.
 */
#include "tool/joint_cases.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "joint/spectrum.hpp"

namespace cov::tool {

namespace {

// The significant digits of the shortest decimal that reads back as v (as a
// 4-byte real when `single`): 0.001234 has four, 1200 two.
int significant_digits(double v, bool single) {
  // The shortest scientific form is not padded: 1200 becomes 1.2e+03 and counts two digits. The
  // conversion has to be made in the type the value was stored in, because a 4-byte 0.1 widened to
  // a double would show a long binary tail instead of one digit.
  char buf[40];
  const std::to_chars_result r =
      single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v),
                             std::chars_format::scientific)
             : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  int digits = 0, trailing_zeros = 0;
  for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9') continue;
    ++digits;
    // A later digit resets the count, so the inner 0 of 1.02 stays significant. Zero itself,
    // written 0e+00, comes out as no digits.
    trailing_zeros = *p == '0' ? trailing_zeros + 1 : 0;
  }
  return digits - trailing_zeros;
}

// An HDF5 file holds doubles: those of its source, which were 4-byte reals
// where every stored value is one.
bool holds_single_precision(const CovarianceFile& file) {
  if (file.kind == FileKind::EndfTape) return false;
  if (file.kind != FileKind::Hdf5) return true;
  // One value that changes on its way through a 4-byte real, such as the double 0.1, proves a
  // source of doubles. A file without any values passes as single precision.
  for (const Case& c : file.cases) {
    for (const Matrix* m : {&c.covariance, &c.correlation}) {
      for (double v : m->values)
        if (static_cast<double>(static_cast<float>(v)) != v) return false;
    }
  }
  return true;
}

}  // namespace

// The set sorts the numbers and drops repeats. The row material MAT alone counts; MAT1 adds
// nothing.
std::vector<int> joint_materials(const CovarianceFile& file) {
  std::set<int> mats;
  for (const Case& c : file.cases)
    if (c.identified) mats.insert(c.MAT);
  return {mats.begin(), mats.end()};
}

namespace {

// The rows of the joint matrix of `reactions` (increasing) that the cases
// give a value other than zero: the rows and columns of their blocks.
std::vector<int> nonzero_rows_of(const CovarianceFile& file,
                                 const std::vector<joint::Reaction>& reactions, int groups,
                                 const std::vector<const Case*>& cases) {
  std::vector<bool> nonzero(reactions.size() * static_cast<std::size_t>(groups), false);
  auto first_row = [&](int MAT, int MT) {
    // The search does not test for a missing reaction, so both reactions of every case passed in
    // have to be in the sorted list; joint_of fills the two together.
    const auto at = std::lower_bound(reactions.begin(), reactions.end(), joint::Reaction{MAT, MT});
    return static_cast<std::size_t>(at - reactions.begin()) * static_cast<std::size_t>(groups);
  };
  std::optional<Case> held;
  for (const Case* each : cases) {
    const Case& c = with_matrices(file, *each, held, Quantity::Covariance);
    const auto G = static_cast<std::size_t>(groups);
    if (c.covariance.values.size() != G * G) continue;  // refused by the builder
    const std::size_t row = first_row(c.MAT, c.MT), column = first_row(c.MAT1, c.MT1);
    for (std::size_t i = 0; i < G; ++i) {
      for (std::size_t j = 0; j < G; ++j) {
        if (c.covariance.values[i * G + j] == 0) continue;
        // A block off the diagonal also stands transposed in the joint matrix, so a value marks
        // its column as well as its row. With three groups, row 0 and column 3, the value at i =
        // 1, j = 2 marks rows 1 and 5.
        nonzero[row + i] = true;
        nonzero[column + j] = true;
      }
    }
  }
  std::vector<int> rows;
  for (std::size_t r = 0; r < nonzero.size(); ++r)
    if (nonzero[r]) rows.push_back(static_cast<int>(r));
  return rows;
}

}  // namespace

JointOfFile joint_of(const CovarianceFile& file, std::optional<int> MAT,
                     const StoredPrecision* precision, JointRows rows_held) {
  JointOfFile out;
  std::set<joint::Reaction> reactions;
  std::vector<const Case*> taken;
  for (const Case& c : file.cases) {
    const std::string name = "case " + std::to_string(c.number);
    if (!c.identified) {
      out.notes.push_back(name + ": its reactions are not known; left out");
      continue;
    }
    // Both sides have to be the material asked for. A case that touches it on one side is noted;
    // one of other materials altogether is passed over silently.
    if (MAT && (c.MAT != *MAT || c.MAT1 != *MAT)) {
      if (c.MAT == *MAT || c.MAT1 == *MAT) {
        out.notes.push_back(name + ": MAT " + std::to_string(c.MAT) + " with MAT " +
                            std::to_string(c.MAT1) + ", another material; left out");
      }
      continue;
    }
    if (c.covariance_origin == Origin::Absent) {
      out.notes.push_back(name + ": no covariance; left out");
      continue;
    }
    // Both reactions get rows, so one that occurs only in a cross block has its place too, even
    // without a self-covariance.
    reactions.insert({c.MAT, c.MT});
    reactions.insert({c.MAT1, c.MT1});
    taken.push_back(&c);
  }
  const std::vector<joint::Reaction> rows(reactions.begin(), reactions.end());
  const int groups = std::max(file.groups(), 1);
  std::optional<std::vector<int>> nonzero;
  if (rows_held == JointRows::Nonzero) nonzero = nonzero_rows_of(file, rows, groups, taken);
  // The two builders share rows, groups and dropped rows, so that an element and its rounding
  // bound have the same indices.
  joint::JointBuilder builder(rows, groups, nonzero), errors(rows, groups, nonzero);
  std::optional<Case> held;
  for (const Case* each : taken) {
    const Case* c = &with_matrices(file, *each, held, Quantity::Covariance);
    if (precision) {
      // The errors are worked out on a copy, as the covariance itself is placed below unchanged.
      std::vector<double> error = c->covariance.values;
      const bool stored = c->covariance_origin == Origin::Stored;
      for (double& v : error) v = precision->error_of(v, stored);
      errors.place({c->MAT, c->MT}, {c->MAT1, c->MT1}, error);
    }
    if (!builder.place({c->MAT, c->MT}, {c->MAT1, c->MT1}, c->covariance.values)) {
      out.notes.push_back("case " + std::to_string(c->number) + ": MT " + std::to_string(c->MT) +
                          " with MT " + std::to_string(c->MT1) +
                          " is given by an earlier case; left out");
    }
  }
  out.matrix = std::move(builder).finish();
  if (precision) out.rounding = std::move(errors).finish().covariance;
  if (out.matrix.asymmetry > 0) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, out.matrix.asymmetry);
    out.notes.push_back("a self-covariance is not symmetric (largest difference " +
                        std::string(buf, r.ptr) + "); the average with its transpose is used");
  }
  return out;
}

StoredPrecision stored_precision(const CovarianceFile& file) {
  StoredPrecision p;
  p.single = holds_single_precision(file);
  // Binary reals have no decimal digits to count: `digits` stays 0, and error_of returns before
  // using it.
  if (file.kind == FileKind::CoverxBinary || file.kind == FileKind::Library) {
    p.binary = true;
    return p;
  }
  std::map<int, long> counts;  // how many values show so many digits
  bool quotients = false;
  std::optional<Case> held;
  for (const Case& each : file.cases) {
    const Case& c = with_matrices(file, each, held);
    // One matrix per case is counted, the covariance before the correlation, and only one that the
    // file stores: a derived value would show the digits of the arithmetic.
    const Matrix* stored = c.covariance_origin == Origin::Stored    ? &c.covariance
                           : c.correlation_origin == Origin::Stored ? &c.correlation
                                                                    : nullptr;
    if (!stored) {
      quotients = quotients || c.covariance_origin == Origin::FromAbsolute;
      continue;
    }
    for (double v : stored->values)
      if (v != 0) ++counts[significant_digits(v, p.single)];
  }
  long most = 0;
  // The map runs from few digits to many and only a strictly higher count wins, so a tie goes to
  // the smaller number and thus the larger error: ten values each of four and seven digits give 4.
  for (const auto& [digits, count] : counts) {
    if (count > most) {
      most = count;
      p.digits = digits;
    }
  }
  // The ENDF-6 fields of absolute covariances hold seven digits; the file
  // holds only their quotients by the cross sections.
  if (p.digits == 0 && quotients) p.digits = 7;
  return p;
}

double StoredPrecision::error_of(double v, bool stored) const {
  if (v == 0) return 0;  // a zero is exact however it is stored
  if (binary) return joint::single_rounding(v);
  // With `digits` at 7, a stored 0.5 is taken as written with seven digits, while a stored
  // 0.10237499 shows eight and gets the tighter bound. A derived value is given the common number,
  // whatever it shows.
  const int shown = stored ? std::max(digits, significant_digits(v, single)) : digits;
  return joint::decimal_rounding(v, shown) + (single ? joint::single_rounding(v) : 0.0);
}

std::string precision_name(const StoredPrecision& p) {
  if (p.binary) return "4-byte reals";
  return std::to_string(p.digits) + " significant digits" + (p.single ? " in 4-byte reals" : "");
}

CovarianceFile with_joint_cases(const CovarianceFile& file, const joint::JointMatrix& m) {
  CovarianceFile out;
  out.path = file.path;
  out.kind = file.kind;
  out.holds = "relative covariances";
  out.title = file.title;
  out.materials = file.materials;
  out.boundaries = file.boundaries;
  out.cross_sections = file.cross_sections;
  out.notes = file.notes;
  const int G = m.groups;
  for (std::size_t r = 0; r < m.reactions.size(); ++r) {
    // Starting at s = r visits each pair of reactions once; the transposed block is not written.
    for (std::size_t s = r; s < m.reactions.size(); ++s) {
      Case c;
      c.MAT = m.reactions[r].MAT;
      c.MT = m.reactions[r].MT;
      c.MAT1 = m.reactions[s].MAT;
      c.MT1 = m.reactions[s].MT;
      c.covariance = Matrix(G);
      for (int i = 0; i < G; ++i)
        for (int j = 0; j < G; ++j) c.covariance.at(i, j) = m.covariance(m.row(r, i), m.row(s, j));
      // A zero block on the diagonal stays, so no reaction of the matrix disappears. Numbers are
      // given after this test and so run from 1 without gaps.
      if (r != s && null_matrix(c.covariance)) continue;
      c.covariance_origin = Origin::Stored;
      c.number = static_cast<int>(out.cases.size()) + 1;
      out.cases.push_back(std::move(c));
    }
  }
  complete(out);
  return out;
}

std::string joint_rows_csv(const CovarianceFile& file, const joint::JointMatrix& m) {
  std::string out = "row,MAT,MT,group,lower_eV,upper_eV\n";
  char buf[160];
  for (int i = 0; i < m.order(); ++i) {
    const joint::Reaction& r = m.reaction_of(i);
    const auto g = static_cast<std::size_t>(m.group_of(i));
    // Group g lies between boundaries g and g + 1, so the file needs one boundary more than the
    // matrix has groups.
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%zu,%.9g,%.9g\n", i, r.MAT, r.MT, g + 1,
                  file.boundaries[g], file.boundaries[g + 1]);
    out += buf;
  }
  return out;
}

std::string row_name(const joint::JointMatrix& m, int row) {
  const joint::Reaction& r = m.reaction_of(row);
  return "MAT " + std::to_string(r.MAT) + " MT " + std::to_string(r.MT) + " group " +
         std::to_string(m.group_of(row) + 1);
}

}  // namespace cov::tool
