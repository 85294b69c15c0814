#include "tool/write_boxer.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "formats/boxer_cards.hpp"
#include "formats/boxer_writer.hpp"
#include "records/formatted.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"
#include "tool/writable.hpp"

namespace cov::tool {

namespace {

// The value layout: code digits + 6, or (11F7.4) for 4-digit correlations.
int value_code(const BoxerOptions& options, int ITYPE) {
  if (ITYPE == 4 && options.digits == 4) return 7;
  return options.digits + 6;
}

class BoxerWriter {
 public:
  BoxerWriter(TextOut& out, const BoxerOptions& options, std::string label, std::string path)
      : out_(out), options_(options), label_(std::move(label)), path_(std::move(path)) {}

  struct Keys {
    int ITYPE, MAT, MT, MAT1, MT1;
  };

  // ITYPE 0, 1, 2: NROW values, NCOL = 1.
  void vector(Keys k, const std::vector<double>& v) { write(k, static_cast<int>(v.size()), 1, v); }

  // ITYPE 3 or 4: a symmetric box (NCOL = 0) holds the upper triangle.
  void matrix(Keys k, const Matrix& m, bool symmetric) {
    write(k, m.n, symmetric ? 0 : m.n, m.values);
  }

 private:
  void write(Keys k, int NROW, int NCOL, std::span<const double> elements) {
    formats::BoxerHeader h;
    h.ITYPE = k.ITYPE;
    h.label = label_;
    h.MAT = k.MAT;
    h.MT = k.MT;
    h.MAT1 = k.MAT1;
    h.MT1 = k.MT1;
    h.NVF = value_code(options_, k.ITYPE);
    h.NROW = NROW;
    h.NCOL = NCOL;
    formats::write_boxer_item(out_, h, elements, path_);
  }

  TextOut& out_;
  const BoxerOptions& options_;
  std::string label_;
  std::string path_;
};

void check_writable(const CovarianceFile& file, const BoxerOptions& options) {
  if (options.digits < 3 || options.digits > 8) {
    usage_error("--digits " + std::to_string(options.digits) + ": 3 to 8 expected");
  }
  if (file.groups() + 1 > formats::kBoxerMostRows) {
    cannot_write(file, "BOXER",
                 "a box holds at most " + std::to_string(formats::kBoxerMostRows) +
                     " rows, and the " + std::to_string(file.groups()) + " groups have " +
                     std::to_string(file.groups() + 1) + " boundaries");
  }
  require_writable(file, "BOXER", options.correlations ? Written::Correlation : Written::Covariance,
                   options.correlations ? "" : "--correlation-boxes writes the correlations");
  require_fitting_numbers(file, "BOXER",
                          {{-9999, 99999}, {-999, 9999}, "COVERX holds it (--to coverx)"});
}

// Equal to its transpose element by element, signs of zeros included: only
// then does the upper triangle give the whole matrix back.
bool mirrors_exactly(const Matrix& m) {
  for (int i = 0; i < m.n; ++i) {
    for (int j = i + 1; j < m.n; ++j) {
      const double a = m.at(i, j), b = m.at(j, i);
      if (a != b || std::signbit(a) != std::signbit(b)) return false;
    }
  }
  return true;
}

// Every element +0: a box that a reader can do without.
bool all_plus_zero(const Matrix& m) {
  return std::all_of(m.values.begin(), m.values.end(),
                     [](double v) { return v == 0 && !std::signbit(v); });
}

}  // namespace

void write_boxer(const CovarianceFile& file, const BoxerOptions& options, TextOut& out) {
  check_writable(file, options);
  // The label begins with a blank, as BOXER files of other codes have it.
  BoxerWriter w(out, options, " " + (file.title.empty() ? std::string("covtool") : file.title),
                file.path);
  const int ITYPE = options.correlations ? 4 : 3;
  const Quantity written = options.correlations ? Quantity::Correlation : Quantity::Covariance;
  // One case in memory at a time.
  auto matrix_of = [&](const Case& c) {
    Case in_memory = loaded(file, c, written);
    return std::move(options.correlations ? in_memory.correlation : in_memory.covariance);
  };
  const std::vector<Reaction> all = reactions(file);
  const std::vector<const Deviations*> deviations = deviations_of(file, all);
  const std::vector<std::vector<const Case*>> rows = cases_by_row(file, all);
  std::vector<int> materials;
  for (const Reaction& r : all) {
    if (std::find(materials.begin(), materials.end(), r.MAT) == materials.end()) {
      materials.push_back(r.MAT);
    }
  }
  for (int MAT : materials) {
    // The boundary box carries the keys of the material's first case; a
    // material that is only the partner of another's cases has none.
    auto first = std::find_if(file.cases.begin(), file.cases.end(),
                              [&](const Case& c) { return c.MAT == MAT; });
    if (first == file.cases.end()) {
      w.vector({0, MAT, 0, 0, 0}, file.boundaries);
    } else {
      w.vector({0, MAT, first->MT, first->MAT1, first->MT1}, file.boundaries);
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Reaction& r = all[k];
      if (r.MAT != MAT) continue;
      if (const CrossSections* x = file.cross_section(r.MAT, r.MT)) {
        w.vector({1, r.MAT, r.MT, r.MAT, r.MT}, x->values);
      }
      const Deviations* d = deviations[k];
      if (d && (d->origin == Origin::Stored || options.derived_deviations)) {
        w.vector({2, r.MAT, r.MT, r.MAT, r.MT}, d->values);
      }
      // The self-covariance first, then the others in file order.
      for (int self = 1; self >= 0; --self) {
        for (const Case* c : rows[k]) {
          if (c->self() != (self == 1)) continue;
          const Matrix m = matrix_of(*c);
          if (all_plus_zero(m)) continue;
          w.matrix({ITYPE, c->MAT, c->MT, c->MAT1, c->MT1}, m, c->self() && mirrors_exactly(m));
        }
      }
    }
  }
}

double boxer_value_as_read(double v, const BoxerOptions& options) {
  const Layout& layout = formats::boxer_layout(value_code(options, options.correlations ? 4 : 3));
  return read_back(formatted_field(layout, {v}), true);
}

std::string boxer_text(const CovarianceFile& file, const BoxerOptions& options) {
  TextOut out("BOXER", 30);
  write_boxer(file, options, out);
  return out.text();
}

}  // namespace cov::tool
