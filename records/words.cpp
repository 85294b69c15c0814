/*
 * Turns a failed WordView bounds check into std::out_of_range; sub() passes first + count as the
 * index.
 */
#include "records/words.hpp"

#include <stdexcept>

namespace cov {

void word_index_failure(std::size_t index, std::size_t size) {
  throw std::out_of_range("array index " + std::to_string(index) + " outside an array of " +
                          std::to_string(size) + " words");
}

}  // namespace cov
