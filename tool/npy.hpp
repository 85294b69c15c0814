// The .npy format of numpy, version 1.0: the magic string, a header that
// states the element type ('<f8', little-endian 8-byte reals), the order and
// the shape, padded with blanks to a multiple of 64 bytes and ended by a line
// feed, then the elements, C order (row by row).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace cov::tool {

// The bytes of a .npy file of the values with this shape (one extent: a
// vector; two: a matrix of shape[0] rows).
std::string npy_bytes(std::span<const double> values, const std::vector<std::size_t>& shape);

}  // namespace cov::tool
