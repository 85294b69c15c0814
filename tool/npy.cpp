#include "tool/npy.hpp"

#include <bit>
#include <cstdint>
#include <stdexcept>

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
  header.append((64 - unpadded % 64) % 64, ' ');
  header.push_back('\n');

  std::string bytes("\x93NUMPY\x01\x00", 8);
  bytes.push_back(static_cast<char>(header.size() & 0xFF));
  bytes.push_back(static_cast<char>(header.size() >> 8));
  return bytes + header;
}

void append_npy_values(std::string& bytes, std::span<const double> values) {
  bytes.reserve(bytes.size() + 8 * values.size());
  for (double v : values) {
    std::uint64_t u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  }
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
