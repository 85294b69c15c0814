// Reads a covariance file in the layout of layout.hpp: on opening, the
// index (the materials with their energies, reactions, blocks and lists),
// then each array when it is asked for. A file that is not HDF5, is damaged,
// or does not follow the layout ends the run with one line: the file, the
// object (group, dataset or attribute) and what was expected (an
// input/output failure, status 2). The library's own error stack is never
// shown.
//
// What the file may do is bounded: no object outside the file is followed
// (external links, external storage and virtual datasets are refused), and a
// dataset is read only when its values could come from the bytes the file
// stores for it (deflate shrinks no more than about 1000 times), so that the
// memory a read takes follows the size of the file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/hdf5/layout.hpp"
#include "formats/hdf5/library.hpp"

namespace cov::formats::hdf5 {

class Reader {
 public:
  // The file at `path` (messages call it `shown`).
  Reader(const std::string& path, const std::string& shown);
  // A file image in memory, for the fuzz target.
  Reader(std::span<const char> image, const std::string& shown);

  const Source& source() const { return source_; }
  const std::vector<Material>& materials() const { return materials_; }

  // groups() x groups() values, row by row.
  std::vector<double> covariance(const Material& m, const Block& b) const;
  std::vector<double> correlation(const Material& m, const Block& b) const;
  // groups() values.
  std::vector<double> deviation(const Material& m, int MT) const;
  std::vector<double> block_deviation(const Material& m, const Block& b, Side side) const;
  std::vector<double> cross_section(const Material& m, int MT) const;
  // factor.rows x factor.columns values, row by row.
  std::vector<double> factor(const Material& m) const;

 private:
  void open();
  void read_index();
  Material read_material(const std::string& name);
  void read_blocks(Material& m, const std::string& tree, bool correlations);
  void read_lists(Material& m);
  std::vector<double> values(const std::string& path, std::size_t rows, std::size_t columns) const;
  [[noreturn]] void fail(const std::string& where, const std::string& what) const;

  std::string shown_;
  Id file_;
  Id links_;  // the link access of every open: external links refused
  Source source_;
  std::vector<Material> materials_;
};

}  // namespace cov::formats::hdf5
