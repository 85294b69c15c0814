/*
 * Steps through item lists, turning each entry, single or array, into one value to write or one
 * place to fill. Both cursors hold an entry index and an element index, and settle() keeps these
 * on an item still to come or at the list's end. A reader tests done(), takes a target from
 * next(), parses the field and hands the result to the store functions, which write through the
 * target's pointer.
 */
#include "records/items.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace cov {

OutCursor::Item OutCursor::next() {
  // Requires done() to be false, as the index is not checked.
  const Out& o = items_[entry_];
  std::size_t e = element_++;
  Item it;
  using T = Item::Type;
  switch (o.kind_) {
    case Out::Kind::Int:
      it.type = T::Int;
      it.i = o.i_;
      break;
    case Out::Kind::Real:
      it.type = T::Real;
      it.r = o.r_;
      it.real8 = o.real8_;
      break;
    case Out::Kind::Text:
      it.type = T::Text;
      it.s = std::string_view(static_cast<const char*>(o.p_), o.n_);
      break;
    case Out::Kind::Ints:
      it.type = T::Int;
      it.i = static_cast<const int*>(o.p_)[e];
      break;
    case Out::Kind::Reals4:
      it.type = T::Real;
      // Widening to double is exact; real8 stays false, so the writer still formats a 4-byte real.
      it.r = static_cast<const float*>(o.p_)[e];
      break;
    case Out::Kind::Reals8:
      it.type = T::Real;
      it.r = static_cast<const double*>(o.p_)[e];
      it.real8 = true;
      break;
    case Out::Kind::Pieces: {
      it.type = T::Text;
      std::size_t first = e * o.piece_;
      // For 10 characters by 4, element 2 starts at 8 and has 2 left. A settled cursor keeps first
      // below n_, so the subtraction cannot wrap.
      std::size_t len = std::min(o.piece_, o.n_ - first);
      it.s = std::string_view(static_cast<const char*>(o.p_) + first, len);
      break;
    }
  }
  settle();
  return it;
}

void InCursor::settle() {
  // A loop, because several empty entries may follow one another.
  while (entry_ < items_.size() && element_ >= items_[entry_].count()) {
    ++entry_;
    element_ = 0;
  }
}

std::size_t InCursor::remaining() const {
  if (done()) return 0;
  // Only the current entry can be partly used; later ones count in full.
  std::size_t n = items_[entry_].count() - element_;
  for (std::size_t k = entry_ + 1; k < items_.size(); ++k) n += items_[k].count();
  return n;
}

InCursor::Target InCursor::next() {
  const In& in = items_[entry_];
  std::size_t e = element_++;
  Target t;
  using T = Target::Type;
  switch (in.kind_) {
    case In::Kind::Int:
      t = {T::Int, in.p_, 1};
      break;
    case In::Kind::Real4:
      t = {T::Real4, in.p_, 1};
      break;
    case In::Kind::Real8:
      t = {T::Real8, in.p_, 1};
      break;
    case In::Kind::Text:
      // The length goes along so that the reader can cut or blank-fill to fit the string.
      t = {T::Text, in.p_, in.n_};
      break;
    case In::Kind::Ints:
      t = {T::Int, static_cast<int*>(in.p_) + e, 1};
      break;
    case In::Kind::Reals4:
      t = {T::Real4, static_cast<float*>(in.p_) + e, 1};
      break;
    case In::Kind::Reals8:
      t = {T::Real8, static_cast<double*>(in.p_) + e, 1};
      break;
    case In::Kind::Pieces: {
      std::size_t first = e * in.piece_;
      t = {T::Text, static_cast<char*>(in.p_) + first, std::min(in.piece_, in.n_ - first)};
      break;
    }
    case In::Kind::DroppedInts:
      // No address: store_int tells by the type that there is nothing to write.
      t = {T::DroppedInt, nullptr, 1};
      break;
    case In::Kind::DroppedReals4:
      t = {T::DroppedReal4, nullptr, 1};
      break;
  }
  settle();
  return t;
}

std::size_t InCursor::pass_dropped(std::size_t most) {
  // Dropped reals pass here as well as integers. done() comes first because entry_ is then past
  // the last entry.
  if (done() || (items_[entry_].kind_ != In::Kind::DroppedInts &&
                 items_[entry_].kind_ != In::Kind::DroppedReals4)) {
    return 0;
  }
  // Stops at this entry's end: with 4 left and most 10, it returns 4, even if another dropped
  // entry follows.
  std::size_t n = std::min(most, items_[entry_].count() - element_);
  element_ += n;
  settle();
  return n;
}

bool is_int_target(const InCursor::Target& t) {
  using T = InCursor::Target::Type;
  return t.type == T::Int || t.type == T::DroppedInt;
}

bool is_real_target(const InCursor::Target& t) {
  using T = InCursor::Target::Type;
  return t.type == T::Real4 || t.type == T::Real8 || t.type == T::DroppedReal4;
}

void store_int(const InCursor::Target& t, std::int32_t v) {
  if (t.type == InCursor::Target::Type::Int) {
    *static_cast<int*>(t.p) = v;
  } else if (t.type == InCursor::Target::Type::DroppedInt) {
    // Checked by the caller's parse, kept nowhere.
  } else {
    throw std::logic_error("integer value for a non-integer item");
  }
}

// Takes the value in both precisions, so that an 8-byte item is not rounded through a float.
void store_real(const InCursor::Target& t, float v4, double v8) {
  using T = InCursor::Target::Type;
  switch (t.type) {
    case T::Real4:
      *static_cast<float*>(t.p) = v4;
      break;
    case T::Real8:
      *static_cast<double*>(t.p) = v8;
      break;
    case T::DroppedReal4:
      break;  // checked by the caller's parse, kept nowhere
    default:
      throw std::logic_error("real value for a non-real item");
  }
}

}  // namespace cov
