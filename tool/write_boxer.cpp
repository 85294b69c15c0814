#include "tool/write_boxer.hpp"

#include <algorithm>
#include <span>

#include "formats/boxer.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"
#include "tool/writable.hpp"

namespace cov::tool {

namespace {

// The value and control lists of one box.
struct Lists {
  std::vector<double> values;
  std::vector<int> controls;
};

// Codes a stretch of elements (one row, or part of one): a positive word n
// for n elements that equal the element above each, a negative word -n with
// one value for n equal elements, whichever covers more. `above` is empty in
// the first row of a box, where a positive word gives zeros: then a run of
// zeros takes a positive word.
void code_stretch(std::span<const double> e, std::span<const double> above, Lists& into) {
  constexpr std::size_t kLongestRun = 99999;  // a control field of 6 columns
  std::size_t k = 0;
  auto above_of = [&](std::size_t m) { return above.empty() ? 0.0 : above[m]; };
  while (k < e.size()) {
    // A negative word covers at least its own element.
    std::size_t copied = k, equal = k + 1;
    while (copied < e.size() && e[copied] == above_of(copied) && copied - k < kLongestRun) ++copied;
    while (equal < e.size() && e[equal] == e[k] && equal - k < kLongestRun) ++equal;
    if (copied > k && copied >= equal) {
      into.controls.push_back(static_cast<int>(copied - k));
      k = copied;
    } else {
      into.controls.push_back(-static_cast<int>(equal - k));
      into.values.push_back(e[k]);
      k = equal;
    }
  }
}

bool fits_one_box(const Lists& lists) {
  return lists.values.size() <= static_cast<std::size_t>(formats::kBoxerMaxValues) &&
         lists.controls.size() <= static_cast<std::size_t>(formats::kBoxerMaxControls);
}

class BoxerWriter {
 public:
  BoxerWriter(TextOut& out, const BoxerOptions& options, std::string label, std::string path)
      : out_(out), options_(options), label_(std::move(label)), path_(std::move(path)) {
    label_.resize(35, ' ');
  }

  struct Keys {
    int ITYPE, MAT, MT, MAT1, MT1;
  };

  // ITYPE 0, 1, 2: NROW values, NCOL = 1. Within a vector the element above
  // is the one before; above the first element of a box there is 0, as in
  // the first row of any box. A vector whose lists do not fit one box goes on
  // in continuation boxes, each as many elements as its lists hold.
  void vector(Keys k, const std::vector<double>& v) {
    const int NROW = static_cast<int>(v.size());
    std::size_t start = 0;
    do {
      const std::span<const double> rest = std::span<const double>(v).subspan(start);
      std::vector<double> above(rest.size(), 0.0);
      if (!rest.empty()) std::copy(rest.begin(), rest.end() - 1, above.begin() + 1);
      Lists coded;
      code_stretch(rest, above, coded);
      // The words that fit one box, and the elements they cover.
      Lists in_box;
      std::size_t covered = 0;
      for (int w : coded.controls) {
        const bool value = w < 0;
        if (in_box.controls.size() + 1 > static_cast<std::size_t>(formats::kBoxerMaxControls) ||
            in_box.values.size() + value > static_cast<std::size_t>(formats::kBoxerMaxValues)) {
          break;
        }
        if (value) in_box.values.push_back(coded.values[in_box.values.size()]);
        in_box.controls.push_back(w);
        covered += static_cast<std::size_t>(w < 0 ? -w : w);
      }
      start += covered;
      box(k, in_box, start < v.size() ? 1 : 0, NROW, 1);
    } while (start < v.size());
  }

  // ITYPE 3 or 4, rows in file order; a symmetric box codes row a from its
  // diagonal on. Rows go into one box as long as its lists fit.
  void matrix(Keys k, const Matrix& m, bool symmetric) {
    const int G = m.n;
    Lists in_box;
    int boxes = 0;
    bool first_row_of_box = true;
    std::vector<double> row, above;
    for (int a = 0; a < G; ++a) {
      const int from = symmetric ? a : 0;
      row.clear();
      above.clear();
      for (int b = from; b < G; ++b) {
        row.push_back(m.at(a, b));
        if (a > 0) above.push_back(m.at(a - 1, b));
      }
      Lists coded;
      code_stretch(row,
                   first_row_of_box ? std::span<const double>() : std::span<const double>(above),
                   coded);
      if (!in_box.controls.empty() &&
          (in_box.values.size() + coded.values.size() > formats::kBoxerMaxValues ||
           in_box.controls.size() + coded.controls.size() > formats::kBoxerMaxControls)) {
        box(k, in_box, ++boxes, G, symmetric ? 0 : G);
        in_box = {};
        coded = {};
        code_stretch(row, {}, coded);
      }
      // A box ends at the end of a row: a row needs a box of its own at most.
      if (!fits_one_box(coded)) row_too_long(k, a + 1, coded);
      in_box.values.insert(in_box.values.end(), coded.values.begin(), coded.values.end());
      in_box.controls.insert(in_box.controls.end(), coded.controls.begin(), coded.controls.end());
      first_row_of_box = false;
    }
    box(k, in_box, 0, G, symmetric ? 0 : G);
  }

 private:
  // The value layout: code digits + 6, or (11F7.4) for 4-digit correlations.
  int value_code(int ITYPE) const {
    if (ITYPE == 4 && options_.digits == 4) return 7;
    return options_.digits + 6;
  }

  // The narrowest control layout, (26I3) to (13I6), that leaves a blank
  // before every word.
  static int control_code(const std::vector<int>& controls) {
    int widest = 1;
    for (int w : controls) widest = std::max(widest, static_cast<int>(std::to_string(w).size()));
    return std::clamp(widest + 1, 3, 6);
  }

  void box(Keys k, const Lists& lists, int LCONT, int NROW, int NCOL) {
    static const Layout kHeader("(I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)");
    static constexpr std::string_view kLayouts[] = {
        "(80I1)",     "(40I2)",     "(26I3)",     "(20I4)",    "(16I5)",
        "(13I6)",     "(11F7.4)",   "(10F8.5)",   "(1P8E9.2)", "(1P8E10.3)",
        "(1P7E11.4)", "(1P6E12.5)", "(1P6E13.6)", "(1P5E14.7)"};
    const int NVF = value_code(k.ITYPE);
    const int NCF = control_code(lists.controls);
    const int NVAL = static_cast<int>(lists.values.size());
    const int NCTL = static_cast<int>(lists.controls.size());
    const std::string_view label = label_;
    write(out_, kHeader,
          {k.ITYPE, label.substr(0, 3), Out::pieces(label.substr(3, 32), 4), k.MAT, k.MT, k.MAT1,
           k.MT1, NVAL, NVF, NCTL, NCF, LCONT, NROW, NCOL});
    if (NVAL > 0) write(out_, layout(kLayouts[NVF - 1]), {std::span<const double>(lists.values)});
    if (NCTL > 0) write(out_, layout(kLayouts[NCF - 1]), {std::span<const int>(lists.controls)});
  }

  [[noreturn]] void row_too_long(Keys k, int row, const Lists& coded) const {
    stop(path_ + ": cannot be written as BOXER: row " + std::to_string(row) + " of the matrix " +
         std::to_string(k.MAT) + "/" + std::to_string(k.MT) + " " + std::to_string(k.MAT1) + "/" +
         std::to_string(k.MT1) + " takes " + std::to_string(coded.values.size()) + " values and " +
         std::to_string(coded.controls.size()) + " control words; a box holds at most " +
         std::to_string(formats::kBoxerMaxValues) + " and " +
         std::to_string(formats::kBoxerMaxControls) + ", and a row does not continue in the next");
  }

  TextOut& out_;
  const BoxerOptions& options_;
  std::string label_;
  std::string path_;
};

// The row count of a header card, I4.
constexpr int kMostRows = 9999;

void check_writable(const CovarianceFile& file, const BoxerOptions& options) {
  if (options.digits < 3 || options.digits > 8) {
    io_failure("--digits " + std::to_string(options.digits) + ": 3 to 8 expected");
  }
  if (file.groups() + 1 > kMostRows) {
    cannot_write(file, "BOXER",
                 "a box holds at most " + std::to_string(kMostRows) + " rows, and the " +
                     std::to_string(file.groups()) + " groups have " +
                     std::to_string(file.groups() + 1) + " boundaries");
  }
  require_writable(file, "BOXER", options.correlations ? Written::Correlation : Written::Covariance,
                   options.correlations ? "" : "--correlation-boxes writes the correlations");
}

}  // namespace

void write_boxer(const CovarianceFile& file, const BoxerOptions& options, TextOut& out) {
  check_writable(file, options);
  // The label begins with a blank, as BOXER files of other codes have it.
  BoxerWriter w(out, options, " " + (file.title.empty() ? std::string("covtool") : file.title),
                file.path);
  const int ITYPE = options.correlations ? 4 : 3;
  auto matrix_of = [&](const Case& c) -> const Matrix& {
    return options.correlations ? c.correlation : c.covariance;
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
      if (deviations[k]) w.vector({2, r.MAT, r.MT, r.MAT, r.MT}, deviations[k]->values);
      // The self-covariance first, then the others in file order.
      for (int self = 1; self >= 0; --self) {
        for (const Case* c : rows[k]) {
          if (c->self() != (self == 1)) continue;
          const Matrix& m = matrix_of(*c);
          if (null_matrix(m)) continue;
          w.matrix({ITYPE, c->MAT, c->MT, c->MAT1, c->MT1}, m, c->self() && symmetric(m));
        }
      }
    }
  }
}

std::string boxer_text(const CovarianceFile& file, const BoxerOptions& options) {
  TextOut out("BOXER", 30);
  write_boxer(file, options, out);
  return out.text();
}

}  // namespace cov::tool
