// The layout of covtool's HDF5 covariance files, read and written by the
// same types (reader.hpp, writer.hpp). One group per material, named as
// OpenMC names nuclides (U238; C0 for a natural element), or MAT9237 where
// the ZA is not known, only derived from MAT, or another material has the
// name already:
//
//   /                                  format = "covtools covariance",
//                                      format_version = 1, source_file,
//                                      source_kind, title, holds
//   /<name>                            MAT, ZA, AWR (ZA and AWR when known),
//                                      ZA_origin = "MAT" where ZA is only
//                                      derived from MAT
//     covariance/mf33/                 kind ("relative", "absolute" or
//                                      "correlation": what the blocks hold),
//                                      source_file, source_kind
//       energy                         float64 (G + 1): group boundaries, eV,
//                                      increasing
//       reactions                      int32: the MT numbers of the material
//                                      that the blocks name, increasing
//       <MT>/<MT1>                     float64 (G, G): the block of row reaction
//                                      MT and column reaction MT1 of the same
//                                      material; element (i, j) is group i of
//                                      MT with group j of MT1, groups in
//                                      increasing energy; attributes kind,
//                                      origin, case (its number in the source
//                                      file), title, mode
//       <MT>/<name1>/<MT1>             the same with reaction MT1 of material
//                                      <name1>
//       correlation/<MT>/<MT1>         float64 (G, G): the correlation matrix of
//       correlation/<MT>/<name1>/<MT1> the block (kind "correlation", origin)
//       deviation/<MT>                 float64 (G): relative standard
//                                      deviations of the reaction (origin)
//       case_deviation/<MT>/<MT1>/row  the deviations of a block's row or
//       .../column                     column reaction, only where they are not
//                                      those of deviation/<MT> (a block whose
//                                      deviations are absent says so by its
//                                      attribute row_deviation or
//                                      column_deviation = "absent")
//       cross_section/<MT>             float64 (G): group cross sections, barns
//       factor                         float64 (N, K): a factor F of the joint
//                                      matrix of the material, F F^T = C;
//                                      attributes method ("cholesky": zero
//                                      above the diagonal, K = N where C is
//                                      positive definite, its rank where it
//                                      is semi-definite; "eigen": V sqrt(L)
//                                      over the eigenvalues above zero),
//                                      repair, reactions (the MT numbers of
//                                      its rows, G rows each, in increasing
//                                      energy)
//
// Datasets of at least kChunkedValues values are stored in chunks of whole
// rows (at most kChunkBytes each) with the shuffle and deflate filters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cov::formats::hdf5 {

inline constexpr std::string_view kFormatName = "covtools covariance";
inline constexpr int kFormatVersion = 1;

// Chunked and compressed from 512 values (4 KiB: a matrix of 23 groups).
inline constexpr std::size_t kChunkedValues = 512;
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// What the file says of the file its data came from.
struct Source {
  std::string file;   // the name the user gave it
  std::string kind;   // "ENDF-6 tape", "BOXER", ...
  std::string title;  // may be empty
  std::string holds;  // what that file stores ("relative covariances")
};

// What the blocks of a material hold: the mf33 group's attribute kind.
enum class Values { Relative, Absolute, Correlation };
std::string_view values_name(Values v);  // "relative", "absolute", "correlation"

// A deviation vector's place: the reaction's (deviation/<MT>), one of the
// block's own (case_deviation/...), or none.
enum class DeviationSource { Reaction, Own, Absent };

// One stored block of a material's covariance matrix: row reaction MT of the
// material, column reaction MT1 of material MAT1 (group `other`, empty when
// it is the same material).
struct Block {
  int MT = 0, MAT1 = 0, MT1 = 0;
  std::string other;
  int number = 0;  // the case's number in the source file; 0: not given
  int mode = -1;   // covregrid's MODE of a library case; -1: none
  std::string title;
  bool has_covariance = false, has_correlation = false;
  std::string covariance_origin, correlation_origin;  // "stored", "from-correlation", ...
  DeviationSource row = DeviationSource::Reaction, column = DeviationSource::Reaction;
  std::string row_origin, column_origin;  // of the block's own deviations
};

// The factor of a material's joint matrix.
struct Factor {
  std::string method;  // "cholesky" or "eigen"
  std::string repair;  // "none", "none needed", "higham", "clip"
  std::vector<int> reactions;
  int rows = 0, columns = 0;
};

struct Material {
  std::string name;  // the group's name
  int MAT = 0;
  double ZA = 0, AWR = 0;  // 0 when not known
  // ZA is only what the ENDF-6 numbering gives for MAT (attribute ZA_origin
  // = "MAT"), which an older numbering contradicts: no name is made of it.
  bool ZA_from_MAT = false;
  Values values = Values::Relative;
  Source source;
  std::vector<double> energy;  // eV, increasing
  std::vector<int> reactions;
  std::vector<Block> blocks;
  std::vector<std::pair<int, std::string>> deviations;  // MT and origin, of deviation/<MT>
  std::vector<int> cross_sections;                      // the MTs of cross_section/<MT>
  std::optional<Factor> factor;

  int groups() const { return energy.empty() ? 0 : static_cast<int>(energy.size()) - 1; }
};

// A material's group where its ZA names no nuclide (endf/names.hpp,
// openmc_nuclide_name, names the others): "MAT9237".
std::string mat_name(int MAT);

// The paths of the layout, from the file's root.
std::string mf33_path(const Material& m);
std::string covariance_path(const Material& m, const Block& b);
std::string correlation_path(const Material& m, const Block& b);
std::string deviation_path(const Material& m, int MT);
enum class Side { Row, Column };
std::string block_deviation_path(const Material& m, const Block& b, Side side);
std::string cross_section_path(const Material& m, int MT);
std::string factor_path(const Material& m);

}  // namespace cov::formats::hdf5
