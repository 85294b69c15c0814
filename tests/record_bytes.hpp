// Bytes of binary record files as the tests write them out by hand: 4-byte
// words in little-endian order, reals by their bit patterns, and a record as
// its data between two copies of its length.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace cov::testing {

inline std::string le32(std::uint32_t w) {
  std::string b(4, '\0');
  for (int k = 0; k < 4; ++k)
    b[static_cast<std::size_t>(k)] = static_cast<char>((w >> (8 * k)) & 0xFF);
  return b;
}
inline std::string int_bytes(std::int32_t v) { return le32(static_cast<std::uint32_t>(v)); }
inline std::string real_bytes(float v) { return le32(std::bit_cast<std::uint32_t>(v)); }
inline std::string reals_bytes(std::span<const float> values) {
  std::string b;
  for (float v : values) b += real_bytes(v);
  return b;
}
inline std::string reals_bytes(std::initializer_list<float> values) {
  return reals_bytes(std::span<const float>(values.begin(), values.size()));
}

// One record on disk: the data between two copies of its length.
inline std::string record(const std::string& data) {
  return int_bytes(static_cast<std::int32_t>(data.size())) + data +
         int_bytes(static_cast<std::int32_t>(data.size()));
}

}  // namespace cov::testing
