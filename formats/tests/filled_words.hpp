// Single-precision storage for a reader's output, filled first with a value
// no test file holds, so that what the reader leaves alone shows.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace cov::formats {

template <float Fill>
struct FilledWords {
  explicit FilledWords(std::size_t n) : words(n, Fill) {}
  std::span<float> view() { return words; }
  std::vector<float> values() const { return words; }
  std::vector<float> words;
};

}  // namespace cov::formats
