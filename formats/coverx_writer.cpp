/*
 * Turns covariance data held in memory into COVERX records, sent to a text or a binary unit
 * through one common function. The records carry no index, so their order is the call order:
 * head() once, then matrix() for each matrix, as many times as the nmtrix that head() wrote. Each
 * matrix is reduced to one band per column before anything of it is written.
 */
#include "formats/coverx_writer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cov::formats {

using namespace coverx;

void CoverxWriter::record(const Layout& layout, std::initializer_list<Out> items) {
  if (text_) {
    write(*text_, layout, items);
  } else {
    binary_->write_record(items);
  }
}

void CoverxWriter::reals(std::string_view label, std::span<const float> values) {
  record(reals_layout(), {label, values});
}

void CoverxWriter::integers(std::string_view label, std::span<const int> values) {
  record(integers_layout(), {label, values});
}

void CoverxWriter::head(const CoverxIdentification& id, const CoverxContents& contents) {
  const CoverxSizes& s = contents.sizes;
  record(identification_layout(), {kIdentificationLabel, id.HNAME, id.HUSE, id.IVERS});
  const int nholl = static_cast<int>(contents.words.size() / 6);
  record(sizes_layout(), {" 1D ", s.ngroup, s.nngrup, 0, 0, static_cast<int>(contents.pairs.size()),
                          s.nmtrix, nholl});
  if (nholl > 0) record(words_layout(), {" 2D ", Out::pieces(contents.words, 6)});
  reals(" 3D ", contents.boundaries);
  std::vector<int> triples;
  for (const CoverxPair& p : contents.pairs) triples.insert(triples.end(), {p.MAT, p.MT, p.third});
  integers(" 5D ", triples);
  const std::size_t n = static_cast<std::size_t>(std::max(s.ngroup, 0));
  std::vector<float> values;
  for (const CoverxPair& p : contents.pairs) {
    // Refilled with zeros for each pair, so a short half stays padded; values beyond ngroup are
    // dropped. With ngroup 3, an empty `first` and three deviations give 0 0 0 d1 d2 d3.
    values.assign(2 * n, 0.0f);
    std::copy_n(p.first.begin(), std::min(n, p.first.size()), values.begin());
    std::copy_n(p.deviations.begin(), std::min(n, p.deviations.size()),
                values.begin() + static_cast<std::ptrdiff_t>(n));
    reals(" 6D ", values);
  }
}

void CoverxWriter::matrix(const CoverxMatrix& m, int block_values) {
  const int G = m.ngroup;
  const auto n = static_cast<std::size_t>(std::max(G, 0));
  // Element (r, g) from 1, as the file holds it.
  auto at = [&](int r, int g) {
    return static_cast<float>(
        m.values[static_cast<std::size_t>(g - 1) * n + static_cast<std::size_t>(r - 1)]);
  };
  std::vector<int> band(n), diagonal(n), blocks;
  int in_block = 0, values_in_block = 0;
  for (int g = 1; g <= G; ++g) {
    // Starting at the diagonal keeps it inside the band. For g = 3 with values in rows 2 to 5, the
    // band is 4 and the diagonal 3 - 2 + 1 = 2. An all-zero column gets band 0, diagonal 1.
    int top = g, bottom = g;
    bool any = false;
    for (int r = 1; r <= G; ++r) {
      // A -0 the file is to hold is a value, inside the band.
      if (at(r, g) == 0.0f && !std::signbit(at(r, g))) continue;
      top = std::min(top, r);
      bottom = std::max(bottom, r);
      any = true;
    }
    const auto k = static_cast<std::size_t>(g - 1);
    band[k] = any ? bottom - top + 1 : 0;
    diagonal[k] = g - top + 1;
    // A column is never split: with a limit of 10 and bands 4, 4, 4, the third column opens a new
    // block.
    if (values_in_block + band[k] > block_values) {
      blocks.push_back(in_block);
      in_block = values_in_block = 0;
    }
    ++in_block;
    values_in_block += band[k];
  }
  blocks.push_back(in_block);
  // The 7D record holds the block count, so the columns must be divided before it is written.
  record(matrix_id_layout(), {" 7D ", m.MAT, m.MT, m.MAT1, m.MT1, static_cast<int>(blocks.size())});
  std::vector<int> bands;
  for (std::size_t k = 0; k < n; ++k) bands.insert(bands.end(), {band[k], diagonal[k]});
  bands.insert(bands.end(), blocks.begin(), blocks.end());
  integers(" 8D ", bands);
  // Runs on across the blocks, so columns come out in the order of their 8D bands.
  int g = 1;
  std::vector<float> values;
  for (int groups : blocks) {
    values.clear();
    for (int i = 0; i < groups; ++i, ++g) {
      const auto k = static_cast<std::size_t>(g - 1);
      const int top = g - diagonal[k] + 1;
      for (int r = top; r < top + band[k]; ++r) values.push_back(at(r, g));
    }
    reals(" 9D ", values);
  }
}

}  // namespace cov::formats
