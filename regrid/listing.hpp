// The numeric tables of the covregrid listing: a matrix in blocks of eight
// columns with runs of repeated rows compressed (wot), and up to eight real or
// integer vectors side by side (wot8, wot8i). They print the body only; titles
// and headings belong to the caller.
#pragma once

#include <span>

#include "records/text_io.hpp"

namespace cov::regrid {

// One column of a vector table: the vector and how many of its elements are
// listed. A length of 0 leaves the slot blank.
struct RealSlot {
  std::span<const float> vector;
  int length = 0;
};
struct IntSlot {
  std::span<const int> vector;
  int length = 0;
};

// Matrix of NR rows (the leading dimension) and NC columns, column by column.
void wot(std::span<const float> matrix, int NC, int NR, TextOut& out);
// Slot k of the table is slots[k - 1]; slots after the last one given are blank.
// At most eight slots.
void wot8(std::span<const RealSlot> slots, TextOut& out);
void wot8i(std::span<const IntSlot> slots, TextOut& out);

}  // namespace cov::regrid
