// Four-byte words that hold either a 4-byte real or a 32-bit integer, and typed
// views of a run of such words. The work-array pool of covregrid is an array of
// words; its users see each array as reals or as integers through these views.
// The bits travel through std::bit_cast, so no object is ever read through a
// pointer of another type.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cov {

using Word = std::uint32_t;

static_assert(sizeof(float) == sizeof(Word) && sizeof(std::int32_t) == sizeof(Word));

[[noreturn]] void word_index_failure(std::size_t index, std::size_t size);

// A view of `size` words as elements of type T (float or std::int32_t),
// indexed from 0. Every access is checked against the view's size: an index
// outside it is a program error that ends the run, never a stray access.
template <class T>
class WordView {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>);

 public:
  class Ref {
   public:
    explicit Ref(Word* word) : word_(word) {}
    operator T() const { return std::bit_cast<T>(*word_); }
    Ref& operator=(T value) {
      *word_ = std::bit_cast<Word>(value);
      return *this;
    }
    Ref& operator=(const Ref& other) { return *this = static_cast<T>(other); }
    Ref& operator+=(T value) { return *this = static_cast<T>(*this) + value; }

   private:
    Word* word_;
  };

  WordView() = default;
  WordView(Word* words, std::size_t size) : words_(words), size_(size) {}

  std::size_t size() const { return size_; }
  Word* words() const { return words_; }

  Ref operator[](std::size_t i) const { return Ref(&words_[checked(i)]); }
  T get(std::size_t i) const { return std::bit_cast<T>(words_[checked(i)]); }
  void set(std::size_t i, T value) const { words_[checked(i)] = std::bit_cast<Word>(value); }
  void fill(T value) const {
    for (std::size_t i = 0; i < size_; ++i) words_[i] = std::bit_cast<Word>(value);
  }
  // The view from element `first` on, `count` elements long.
  WordView sub(std::size_t first, std::size_t count) const {
    if (first > size_ || count > size_ - first) word_index_failure(first + count, size_);
    return WordView(words_ + first, count);
  }

 private:
  std::size_t checked(std::size_t i) const {
    if (i >= size_) word_index_failure(i, size_);
    return i;
  }

  Word* words_ = nullptr;
  std::size_t size_ = 0;
};

using RealView = WordView<float>;
using IntView = WordView<std::int32_t>;

}  // namespace cov
