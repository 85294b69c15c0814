#include "regrid/listing.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/column_major.hpp"
#include "records/layout.hpp"

namespace cov::regrid {

namespace {

// The label of every column and row reference in the matrix listing.
constexpr std::string_view kLabel = "Col.";
constexpr int kBlockColumns = 8;
constexpr int kSlots = 8;

using Matrix = ColumnMajor<const float>;

// Whether row i repeats row i - 1 in columns JS to JE. Exact comparison of the
// 4-byte values, so -0.0 equals 0.0.
bool same_as_above(const Matrix& matrix, int i, int JS, int JE) {
  for (int j = JS; j <= JE; ++j) {
    if (matrix(i, j) != matrix(i - 1, j)) return false;
  }
  return true;
}

void heading(int JS, int JE, TextOut& out) {
  static const Layout kHeading("('0 ',A4,3X,A4,I3,7(6X,A4,I3))");
  std::vector<Out> items;
  items.reserve(1 + 2 * kBlockColumns);
  items.emplace_back(kLabel);
  for (int j = JS; j <= JE; ++j) {
    items.emplace_back(kLabel);
    items.emplace_back(j);
  }
  write(out, kHeading, items);
}

void row(const Matrix& matrix, int i, int JS, int JE, TextOut& out) {
  static const Layout kRow("(I6,1P8E13.5)");
  std::array<float, kBlockColumns> values{};
  const int n = JE - JS + 1;
  for (int j = JS; j <= JE; ++j) values[static_cast<std::size_t>(j - JS)] = matrix(i, j);
  write(out, kRow, {i, std::span<const float>(values.data(), static_cast<std::size_t>(n))});
}

void same_as_above_line(int first, int last, TextOut& out) {
  static const Layout kSame("(8X,A4,I5,' THROUGH ',A4,I5,' SAME AS ABOVE')");
  write(out, kSame, {kLabel, first, kLabel, last});
}

// The rows of one block. A row that repeats the row above starts a run only
// when the row below repeats it too; a run of two or more rows is replaced by
// one line naming its first and last row.
void block_rows(const Matrix& matrix, int NR, int JS, int JE, TextOut& out) {
  int run_start = 0;  // first row of the open run, 0 when none is open
  for (int i = 1; i <= NR; ++i) {
    const bool same = i > 1 && same_as_above(matrix, i, JS, JE);
    if (same && run_start > 0) continue;
    if (same && i < NR && same_as_above(matrix, i + 1, JS, JE)) {
      run_start = i;
      continue;
    }
    if (run_start > 0) {
      same_as_above_line(run_start, i - 1, out);
      run_start = 0;
    }
    row(matrix, i, JS, JE, out);
  }
  if (run_start > 0) same_as_above_line(run_start, NR, out);
}

// The matrix holds NR x NC values; anything else is a fault of the caller.
void check_extent(std::span<const float> values, int NC, int NR) {
  const long long needed = NC > 0 && NR > 0 ? static_cast<long long>(NC) * NR : 0;
  if (static_cast<long long>(values.size()) < needed) {
    throw std::out_of_range("a matrix of " + std::to_string(NR) + " x " + std::to_string(NC) +
                            " listed from " + std::to_string(values.size()) + " values");
  }
}

template <class Slot>
void check_slots(std::span<const Slot> slots) {
  if (slots.size() > kSlots) {
    throw std::invalid_argument("a vector table has eight slots, " + std::to_string(slots.size()) +
                                " given");
  }
  for (const Slot& s : slots) {
    if (s.length > 0 && static_cast<std::size_t>(s.length) > s.vector.size()) {
      throw std::out_of_range("a vector of " + std::to_string(s.vector.size()) +
                              " values listed to element " + std::to_string(s.length));
    }
  }
}

// The layout of one line of a vector table: the line number, then one field
// per slot, the value's own field where the slot has an element i, thirteen
// blanks where it has none. Each distinct layout is parsed once.
template <class Slot>
const Layout& line_layout(std::span<const Slot> slots, int i, std::string_view value_field) {
  std::string text = "(I10,1P";
  for (int k = 0; k < kSlots; ++k) {
    const bool filled = static_cast<std::size_t>(k) < slots.size() &&
                        i <= slots[static_cast<std::size_t>(k)].length;
    text += ',';
    text += filled ? value_field : std::string_view("9X,A4");
  }
  text += ')';
  return layout(RuntimeLayout{text});
}

template <class Slot>
int line_count(std::span<const Slot> slots) {
  int lines = 0;
  for (const Slot& s : slots) lines = std::max(lines, s.length);
  return lines;
}

// Both vector tables: `value_field` is the field of a present element.
template <class Slot>
void vector_table(std::span<const Slot> slots, std::string_view value_field, TextOut& out) {
  check_slots(slots);
  constexpr std::string_view kBlank = "    ";
  const int lines = line_count(slots);
  std::vector<Out> items;
  for (int i = 1; i <= lines; ++i) {
    items.clear();
    items.emplace_back(i);
    for (int k = 0; k < kSlots; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      if (slot < slots.size() && i <= slots[slot].length) {
        items.emplace_back(slots[slot].vector[static_cast<std::size_t>(i - 1)]);
      } else {
        items.emplace_back(kBlank);
      }
    }
    write(out, line_layout(slots, i, value_field), items);
  }
}

}  // namespace

void wot(std::span<const float> values, int NC, int NR, TextOut& out) {
  check_extent(values, NC, NR);
  const Matrix matrix(values, NR);
  for (int JS = 1; JS <= NC; JS += kBlockColumns) {
    const int JE = std::min(JS + kBlockColumns - 1, NC);
    heading(JS, JE, out);
    block_rows(matrix, NR, JS, JE, out);
  }
}

void wot8(std::span<const RealSlot> slots, TextOut& out) { vector_table(slots, "E13.5", out); }

void wot8i(std::span<const IntSlot> slots, TextOut& out) { vector_table(slots, "I8,5X", out); }

}  // namespace cov::regrid
