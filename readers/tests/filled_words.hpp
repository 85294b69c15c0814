// Pool words for a reader's output, filled first with a value no test file
// holds, so that what the reader leaves alone shows.
#pragma once

#include <cstddef>
#include <vector>

#include "records/words.hpp"

namespace cov::readers {

template <float Fill>
struct FilledWords {
  explicit FilledWords(std::size_t n) : words(n) { view().fill(Fill); }
  RealView view() { return RealView(words.data(), words.size()); }
  std::vector<float> values() {
    std::vector<float> v;
    for (std::size_t i = 0; i < words.size(); ++i) v.push_back(view().get(i));
    return v;
  }
  std::vector<Word> words;
};

}  // namespace cov::readers
