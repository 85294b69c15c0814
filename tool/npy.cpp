/*
 * Builds a .npy array in memory. npy_bytes checks the shape against the number of values, then
 * joins the header from npy_header with the data from append_npy_values. Byte order is settled in
 * npy_data alone, and no state is kept between calls.
 */
#include "tool/npy.hpp"

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace cov::tool {

std::string npy_header(const std::vector<std::size_t>& shape) {
  std::string extents;
  for (std::size_t n : shape) extents += std::to_string(n) + ", ";
  if (shape.size() > 1)
    extents.resize(extents.size() - 2);  // (3, 3), but (3,)
  else
    extents.pop_back();
  std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + extents + "), }";
  // Magic (6), version (2), header length (2), header, line feed: a multiple of 64.
  const std::size_t unpadded = 10 + header.size() + 1;
  // The outer % 64 adds no blanks to a header that already fits. For shape (3, 3) the text has 59
  // characters, so unpadded is 70, 58 blanks follow and the data starts at byte 128.
  header.append((64 - unpadded % 64) % 64, ' ');
  header.push_back('\n');

  // The length 8 is given because the literal holds a zero byte, at which a plain string
  // constructor would stop.
  std::string bytes("\x93NUMPY\x01\x00", 8);
  bytes.push_back(static_cast<char>(header.size() & 0xFF));
  bytes.push_back(static_cast<char>(header.size() >> 8));
  return bytes + header;
}

std::span<const char> npy_data(std::span<const double> values, std::vector<char>& scratch) {
  // The view returned here is valid only while the caller's values live; the one below only while
  // scratch is unchanged.
  if constexpr (std::endian::native == std::endian::little) {
    return {reinterpret_cast<const char*>(values.data()), values.size_bytes()};
  }
  scratch.resize(values.size_bytes());
  std::size_t at = 0;
  for (double v : values) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) scratch[at++] = static_cast<char>((u >> (8 * k)) & 0xFF);
  }
  return scratch;
}

void append_npy_values(std::string& bytes, std::span<const double> values) {
  std::vector<char> scratch;
  const std::span<const char> data = npy_data(values, scratch);
  bytes.append(data.data(), data.size());
}

std::string npy_bytes(std::span<const double> values, const std::vector<std::size_t>& shape) {
  std::size_t count = 1;
  for (std::size_t n : shape) count *= n;
  if (count != values.size()) throw std::logic_error("npy: the shape does not fit the values");
  std::string bytes = npy_header(shape);
  append_npy_values(bytes, values);
  return bytes;
}

}  // namespace cov::tool
