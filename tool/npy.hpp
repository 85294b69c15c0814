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

// The same in parts, for a file written as its values come: the header of
// the shape, then the values' bytes appended.
std::string npy_header(const std::vector<std::size_t>& shape);
void append_npy_values(std::string& bytes, std::span<const double> values);

// The bytes of the values as the file holds them: on a little-endian machine
// the values' own bytes, without a copy; else the values' bytes swapped into
// `scratch`.
std::span<const char> npy_data(std::span<const double> values, std::vector<char>& scratch);

}  // namespace cov::tool
