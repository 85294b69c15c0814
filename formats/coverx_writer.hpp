// Writing a COVERX file (formats/coverx_records.hpp) in the text or the
// binary form, from the types the reader hands out (formats/coverx.hpp).
#pragma once

#include <string_view>

#include "formats/coverx.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

// The 0V record's fields after its label.
struct CoverxIdentification {
  std::string_view HNAME;  // 6 characters
  std::string_view HUSE;   // 12 characters
  int IVERS = 0;
};

class CoverxWriter {
 public:
  explicit CoverxWriter(TextOut& text) : text_(&text) {}
  explicit CoverxWriter(BinaryOut& binary) : binary_(&binary) {}

  // 0V to 6D. The 1D counts: ngroup, nngrup and nmtrix as `contents.sizes`
  // gives them, nmmp and nholl from its pairs and words (a multiple of 6
  // characters; a 2D record when there are any); no 4D record (n4d 0). A
  // pair's 6D record holds its `first` and its `deviations`, ngroup values
  // each, zeros where they are shorter.
  void head(const CoverxIdentification& id, const CoverxContents& contents);

  // 7D, 8D and 9D of a matrix, ngroup x ngroup column by column: each column
  // as a band from its first to its last row that is not +0 (as 4-byte
  // reals; a -0 is kept), the
  // diagonal always inside it, and the columns in blocks of at most
  // `block_values` values (covprobe holds 30000), which must be at least
  // ngroup.
  void matrix(const CoverxMatrix& m, int block_values = kCoverxMaxBlockValuesProbe);

 private:
  void record(const Layout& layout, std::initializer_list<Out> items);
  void reals(std::string_view label, std::span<const float> values);
  void integers(std::string_view label, std::span<const int> values);

  TextOut* text_ = nullptr;
  BinaryOut* binary_ = nullptr;
};

}  // namespace cov::formats
