/*
 * Makes the list entries that need more than a constructor's argument, and counts how many single
 * items a read entry stands for.
 */
#include "records/item_list.hpp"

namespace cov {

Out Out::pieces(std::string_view s, std::size_t piece) {
  Out o;
  o.kind_ = Kind::Pieces;
  o.p_ = s.data();
  o.n_ = s.size();
  // A piece of 0 becomes 1, since count() divides by it.
  o.piece_ = piece == 0 ? 1 : piece;
  return o;
}

In In::pieces(std::string& s, std::size_t piece) {
  In i;
  i.kind_ = Kind::Pieces;
  i.p_ = s.data();
  i.n_ = s.size();
  i.piece_ = piece == 0 ? 1 : piece;
  return i;
}

In In::dropped_ints(std::size_t n) {
  In i;
  i.kind_ = Kind::DroppedInts;
  i.n_ = n;
  return i;
}

In In::dropped_reals(std::size_t n) {
  In i;
  i.kind_ = Kind::DroppedReals4;
  i.n_ = n;
  return i;
}

std::size_t In::count() const {
  switch (kind_) {
    case Kind::Int:
    case Kind::Real4:
    case Kind::Real8:
    case Kind::Text:
      return 1;
    case Kind::Pieces:
      // Rounded up for a short last piece: 10 characters by 4 give 3 items.
      return (n_ + piece_ - 1) / piece_;
    default:
      return n_;
  }
}

}  // namespace cov
