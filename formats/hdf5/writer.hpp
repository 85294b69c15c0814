// Writes a covariance file in the layout of layout.hpp, piece by piece: the
// caller maps its own model onto the layout's types and hands over each
// array once. Every failure of the library ends the run with one line naming
// the file (an input/output failure, status 2).
#pragma once

#include <span>
#include <string>

#include "formats/hdf5/layout.hpp"
#include "formats/hdf5/library.hpp"

namespace cov::formats::hdf5 {

struct WriteSettings {
  // The deflate level of the datasets of at least kChunkedValues values,
  // 1 to 9; 0 stores every dataset contiguous and uncompressed.
  int deflate = 4;
};

class Writer {
 public:
  // Creates (truncates) the file at `path`; messages call it `shown`. The
  // root's attributes name the source.
  Writer(const std::string& path, const std::string& shown, const Source& source,
         const WriteSettings& settings = {});

  // The material's group, its covariance/mf33 group with the energies and
  // the reactions, and their attributes (blocks and lists of `m` are not
  // written here).
  void material(const Material& m);
  // The block's relative (or absolute) covariance and its correlation,
  // groups() x groups() values row by row.
  void covariance(const Material& m, const Block& b, std::span<const double> values);
  void correlation(const Material& m, const Block& b, std::span<const double> values);
  void deviation(const Material& m, int MT, std::span<const double> values,
                 std::string_view origin);
  void block_deviation(const Material& m, const Block& b, Side side, std::span<const double> values,
                       std::string_view origin);
  void cross_section(const Material& m, int MT, std::span<const double> values);
  // `values`: rows x columns, row by row.
  void factor(const Material& m, const Factor& f, std::span<const double> values);

  // Writes what the library holds back and closes the file; a file that
  // cannot be completed ends the run.
  void close();

 private:
  Id dataset(const std::string& path, std::span<const double> values, std::size_t rows,
             std::size_t columns);
  Id dataset(const std::string& path, hid_t file_type, hid_t memory_type, const void* values,
             std::size_t rows, std::size_t columns);
  Id group(const std::string& path);
  [[noreturn]] void fail(const std::string& what) const;

  std::string shown_;
  WriteSettings settings_;
  Id file_;
};

}  // namespace cov::formats::hdf5
