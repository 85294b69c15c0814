#include "formats/boxer_writer.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/stop.hpp"

namespace cov::formats {

namespace {

// The value and control lists of one box.
struct Lists {
  std::vector<double> values;
  std::vector<int> controls;
};

// Two elements code alike when they are the same value of the same sign: a
// -0 the file stored is written as such, not as the 0 before or above it.
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Codes a stretch of elements (one row, or part of one). `above` is empty in
// the first row of a box, where a positive word gives zeros: then a run of
// zeros takes a positive word.
void code_stretch(std::span<const double> e, std::span<const double> above, Lists& into) {
  constexpr std::size_t kLongestRun = 99999;  // a control field of 6 columns
  std::size_t k = 0;
  auto above_of = [&](std::size_t m) { return above.empty() ? 0.0 : above[m]; };
  while (k < e.size()) {
    // A negative word covers at least its own element.
    std::size_t copied = k, equal = k + 1;
    while (copied < e.size() && same(e[copied], above_of(copied)) && copied - k < kLongestRun) {
      ++copied;
    }
    while (equal < e.size() && same(e[equal], e[k]) && equal - k < kLongestRun) ++equal;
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

bool fits_one_box(std::size_t values, std::size_t controls) {
  return values <= static_cast<std::size_t>(kBoxerMaxValues) &&
         controls <= static_cast<std::size_t>(kBoxerMaxControls);
}

// The narrowest control layout, (26I3) to (13I6), that leaves a blank
// before every word.
int control_code(const std::vector<int>& controls) {
  int widest = 1;
  for (int w : controls) widest = std::max(widest, static_cast<int>(std::to_string(w).size()));
  return std::clamp(widest + 1, 3, 6);
}

class Boxes {
 public:
  Boxes(TextOut& out, const BoxerHeader& header, std::string_view file)
      : out_(out), header_(header), file_(file) {}

  // Within a vector the element above is the one before.
  void vector(std::span<const double> v) {
    std::size_t start = 0;
    do {
      const std::span<const double> rest = v.subspan(start);
      std::vector<double> above(rest.size(), 0.0);
      if (!rest.empty()) std::copy(rest.begin(), rest.end() - 1, above.begin() + 1);
      Lists coded;
      code_stretch(rest, above, coded);
      // The words that fit one box, and the elements they cover.
      Lists in_box;
      std::size_t covered = 0;
      for (int w : coded.controls) {
        const bool value = w < 0;
        if (!fits_one_box(in_box.values.size() + value, in_box.controls.size() + 1)) break;
        if (value) in_box.values.push_back(coded.values[in_box.values.size()]);
        in_box.controls.push_back(w);
        covered += static_cast<std::size_t>(w < 0 ? -w : w);
      }
      start += covered;
      box(in_box, start < v.size() ? 1 : 0);
    } while (start < v.size());
  }

  // Rows in file order; a symmetric box codes row a from its diagonal on.
  // Rows go into one box as long as its lists fit.
  void matrix(std::span<const double> elements, std::size_t rows, std::size_t columns,
              bool symmetric) {
    Lists in_box;
    int boxes = 0;
    bool first_row_of_box = true;
    for (std::size_t a = 0; a < rows; ++a) {
      const std::size_t from = symmetric ? a : 0;
      const std::span<const double> row = elements.subspan(a * columns + from, columns - from);
      const std::span<const double> above =
          a == 0 ? row.first(0) : elements.subspan((a - 1) * columns + from, columns - from);
      Lists coded;
      code_stretch(row, first_row_of_box ? std::span<const double>() : above, coded);
      if (!in_box.controls.empty() &&
          !fits_one_box(in_box.values.size() + coded.values.size(),
                        in_box.controls.size() + coded.controls.size())) {
        box(in_box, ++boxes);
        in_box = {};
        coded = {};
        code_stretch(row, {}, coded);
      }
      // A box ends at the end of a row: a row needs a box of its own at most.
      if (!fits_one_box(coded.values.size(), coded.controls.size())) row_too_long(a + 1, coded);
      in_box.values.insert(in_box.values.end(), coded.values.begin(), coded.values.end());
      in_box.controls.insert(in_box.controls.end(), coded.controls.begin(), coded.controls.end());
      first_row_of_box = false;
    }
    box(in_box, 0);
  }

 private:
  void box(const Lists& lists, int LCONT) {
    BoxerHeader h = header_;
    h.NVAL = static_cast<int>(lists.values.size());
    h.NCTL = static_cast<int>(lists.controls.size());
    h.NCF = control_code(lists.controls);
    h.LCONT = LCONT;
    write_boxer_header(out_, h);
    if (h.NVAL > 0) write(out_, boxer_layout(h.NVF), {std::span<const double>(lists.values)});
    if (h.NCTL > 0) write(out_, boxer_layout(h.NCF), {std::span<const int>(lists.controls)});
  }

  [[noreturn]] void row_too_long(std::size_t row, const Lists& coded) const {
    const BoxerHeader& k = header_;
    stop(std::string(file_) + ": cannot be written as BOXER: row " + std::to_string(row) +
         " of the matrix " + std::to_string(k.MAT) + "/" + std::to_string(k.MT) + " " +
         std::to_string(k.MAT1) + "/" + std::to_string(k.MT1) + " takes " +
         std::to_string(coded.values.size()) + " values and " +
         std::to_string(coded.controls.size()) + " control words; a box holds at most " +
         std::to_string(kBoxerMaxValues) + " and " + std::to_string(kBoxerMaxControls) +
         ", and a row does not continue in the next");
  }

  TextOut& out_;
  const BoxerHeader& header_;
  std::string_view file_;
};

}  // namespace

void write_boxer_item(TextOut& out, const BoxerHeader& header, std::span<const double> elements,
                      std::string_view file) {
  Boxes boxes(out, header, file);
  const auto rows = static_cast<std::size_t>(std::max(header.NROW, 0));
  if (header.NCOL == 1) {
    boxes.vector(elements.first(rows));
    return;
  }
  const bool symmetric = header.NCOL == 0;
  const std::size_t columns = symmetric ? rows : static_cast<std::size_t>(header.NCOL);
  boxes.matrix(elements, rows, columns, symmetric);
}

}  // namespace cov::formats
