// Walking an item list one single item at a time, for the formatted and the
// binary record code. Internal to records/.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "records/item_list.hpp"

namespace cov {

class OutCursor {
 public:
  struct Item {
    enum class Type { Int, Real, Text } type = Type::Int;
    long long i = 0;
    double r = 0;
    bool real8 = false;  // the item is an 8-byte real (binary records)
    std::string_view s;
  };

  explicit OutCursor(std::span<const Out> items) : items_(items) { settle(); }
  bool done() const { return entry_ == items_.size(); }
  Item next();
  // When the next items are the rest of an array of 4-byte reals: where they
  // are and how many are left. Null otherwise.
  const float* reals4(std::size_t& left) const {
    if (done() || items_[entry_].kind_ != Out::Kind::Reals4) return nullptr;
    left = items_[entry_].n_ - element_;
    return static_cast<const float*>(items_[entry_].p_) + element_;
  }
  // Passes over n of those items (of the array that reals4 gave).
  void skip(std::size_t n) {
    element_ += n;
    if (element_ >= items_[entry_].n_) settle();
  }
  // The next item when it is an integer, taken; false otherwise (and
  // nothing is taken).
  bool next_int(long long& v) {
    if (done()) return false;
    const Out& o = items_[entry_];
    if (o.kind_ == Out::Kind::Int) {
      v = o.i_;
      ++element_;
      settle();
      return true;
    }
    if (o.kind_ != Out::Kind::Ints) return false;
    v = static_cast<const int*>(o.p_)[element_];
    if (++element_ >= o.n_) settle();
    return true;
  }

 private:
  // Moves past the entries used up (and the empty ones).
  void settle() {
    while (entry_ < items_.size() && element_ >= items_[entry_].count()) {
      ++entry_;
      element_ = 0;
    }
  }
  std::span<const Out> items_;
  std::size_t entry_ = 0;
  std::size_t element_ = 0;
};

class InCursor {
 public:
  struct Target {
    enum class Type { Int, Real4, Real8, Text, DroppedInt, DroppedReal4 } type = Type::Int;
    void* p = nullptr;
    std::size_t len = 0;  // Text: number of characters
  };

  explicit InCursor(std::span<const In> items) : items_(items) { settle(); }
  bool done() const { return entry_ == items_.size(); }
  Target next();
  // The next item when it is an element of an array of 4-byte reals, taken;
  // null otherwise (and nothing is taken).
  float* next_real4() {
    if (done() || items_[entry_].kind() != In::Kind::Reals4) return nullptr;
    const In& in = items_[entry_];
    float* p = static_cast<float*>(in.p_) + element_;
    if (++element_ >= in.n_) settle();
    return p;
  }
  // When the next items are the rest of an array of 4-byte reals (or of
  // integers): where they are and how many are left; null otherwise.
  float* reals4(std::size_t& left) const {
    if (done() || items_[entry_].kind() != In::Kind::Reals4) return nullptr;
    left = items_[entry_].n_ - element_;
    return static_cast<float*>(items_[entry_].p_) + element_;
  }
  int* ints(std::size_t& left) const {
    if (done() || items_[entry_].kind() != In::Kind::Ints) return nullptr;
    left = items_[entry_].n_ - element_;
    return static_cast<int*>(items_[entry_].p_) + element_;
  }
  // When the next items are dropped items of this kind (DroppedInts or
  // DroppedReals4): how many are left; 0 otherwise.
  std::size_t dropped(In::Kind kind) const {
    if (done() || items_[entry_].kind() != kind) return 0;
    return items_[entry_].n_ - element_;
  }
  // Passes over n of those items (of the array that reals4 or ints gave, or
  // of the dropped ones that dropped counted).
  void skip(std::size_t n) {
    element_ += n;
    if (element_ >= items_[entry_].n_) settle();
  }
  // Single items still to come.
  std::size_t remaining() const;
  // When the next item is one of dropped integers, passes up to `most` of
  // them at once and returns how many; 0 otherwise.
  std::size_t pass_dropped(std::size_t most);

 private:
  void settle();
  std::span<const In> items_;
  std::size_t entry_ = 0;
  std::size_t element_ = 0;
};

void store_int(const InCursor::Target& t, std::int32_t v);
void store_real(const InCursor::Target& t, float v4, double v8);
bool is_int_target(const InCursor::Target& t);
bool is_real_target(const InCursor::Target& t);

}  // namespace cov
