// The records of a COVERX covariance file, in the order they come, with
// their layouts in the text form; the binary form holds the same items, one
// binary record per text record (records/binary.hpp).
//
//   0V  (A11,A6,1X,A12,1X,I6)  " 0V COVERX ", HNAME, HUSE, IVERS
//   1D  (A4,7I6)               ngroup, nngrup, n4d, (unused), nmmp, nmtrix, nholl
//   2D  (A4,1X,11A6/(12A6))    nholl description words of 6 characters (nholl > 0)
//   3D  reals                  the nngrup + 1 group boundaries, highest energy first
//   4D  reals                  n4d + 1 values (n4d > 0), not used
//   5D  integers               per pair: MAT, MT and a third integer (nmmp pairs)
//   6D  reals, one per pair    ngroup values (cross sections, or zeros), then the
//                              ngroup relative standard deviations
//   7D  (A4,5I6)               per matrix: MAT, MT, MAT1, MT1, nblock
//   8D  integers               per group g its band B(g) and the place D(g) of
//                              the diagonal in it, then per block its groups L(n)
//   9D  reals, one per block   the bands of the block's groups, column by column
//
//   reals     (A4,5E12.4/(6E12.4))
//   integers  (A4,11I6/(12I6))
//
// A matrix is stored column by column, group 1 the highest: column g holds
// rows g - D(g) + 1 to g - D(g) + B(g); the rest of it is zero. Labels are
// the first four characters of a record (the first 11 of 0V), in upper or
// lower case.
#pragma once

#include <limits>
#include <string_view>

#include "records/layout.hpp"

namespace cov::formats {

// The working storage of the reader; a file with more stops it (903).
inline constexpr int kCoverxMaxGroups = 200;
// A group count beyond any file's (covtool reads every file).
inline constexpr int kCoverxAnyGroups = std::numeric_limits<int>::max();
inline constexpr int kCoverxMaxPairs = 900;
inline constexpr int kCoverxMaxMatrices = 710;
inline constexpr int kCoverxMaxWords = 131;
inline constexpr int kCoverxMaxBlockValues = 35000;       // covregrid
inline constexpr int kCoverxMaxBlockValuesProbe = 30000;  // covprobe

// The counts of the 1D record.
struct CoverxSizes {
  int ngroup = 0, nngrup = 0, n4d = 0, unused = 0, nmmp = 0, nmtrix = 0, nholl = 0;
};

namespace coverx {

inline constexpr std::string_view kIdentificationLabel = " 0V COVERX ";

const Layout& identification_layout();  // 0V
const Layout& sizes_layout();           // 1D
const Layout& words_layout();           // 2D
const Layout& reals_layout();           // 3D, 4D, 6D, 9D
const Layout& integers_layout();        // 5D, 8D
const Layout& matrix_id_layout();       // 7D

}  // namespace coverx
}  // namespace cov::formats
