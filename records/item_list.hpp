// The item lists of formatted and binary records: what a write takes (Out)
// and what a read fills (In), single items or arrays taken element by
// element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cov {

class OutCursor;
class InCursor;

// One item of a write, or a sequence of items taken element by element.
class Out {
 public:
  enum class Kind : std::uint8_t { Int, Real, Text, Ints, Reals4, Reals8, Pieces };

  Out(int v) : kind_(Kind::Int), i_(v) {}
  Out(float v) : kind_(Kind::Real), r_(v), real8_(false) {}
  Out(double v) : kind_(Kind::Real), r_(v), real8_(true) {}
  Out(std::string_view s) : kind_(Kind::Text), p_(s.data()), n_(s.size()) {}
  Out(const char* s) : Out(std::string_view(s)) {}
  Out(const std::string& s) : Out(std::string_view(s)) {}
  Out(std::span<const int> v) : kind_(Kind::Ints), p_(v.data()), n_(v.size()) {}
  Out(std::span<const float> v) : kind_(Kind::Reals4), p_(v.data()), n_(v.size()) {}
  Out(std::span<const double> v) : kind_(Kind::Reals8), p_(v.data()), n_(v.size()) {}
  // The text cut into consecutive items of `piece` characters (a title of 80
  // characters as 20 items of 4 for a 20A4 layout).
  static Out pieces(std::string_view s, std::size_t piece);

  Kind kind() const { return kind_; }
  // Number of single items this entry stands for.
  std::size_t count() const {
    switch (kind_) {
      case Kind::Int:
      case Kind::Real:
      case Kind::Text:
        return 1;
      case Kind::Pieces:
        return (n_ + piece_ - 1) / piece_;
      default:
        return n_;
    }
  }

 private:
  friend class OutCursor;
  Out() = default;
  Kind kind_ = Kind::Int;
  int i_ = 0;
  double r_ = 0;
  bool real8_ = false;
  const void* p_ = nullptr;
  std::size_t n_ = 0;
  std::size_t piece_ = 0;
};

// One item of a read, or a sequence of items filled element by element.
class In {
 public:
  enum class Kind : std::uint8_t {
    Int,
    Real4,
    Real8,
    Text,
    Ints,
    Reals4,
    Reals8,
    Pieces,
    DroppedInts,
    DroppedReals4
  };

  In(int& v) : kind_(Kind::Int), p_(&v), n_(1) {}
  In(float& v) : kind_(Kind::Real4), p_(&v), n_(1) {}
  In(double& v) : kind_(Kind::Real8), p_(&v), n_(1) {}
  // A character item as long as the string is (its size is kept).
  In(std::string& s) : kind_(Kind::Text), p_(s.data()), n_(s.size()) {}
  In(std::span<int> v) : kind_(Kind::Ints), p_(v.data()), n_(v.size()) {}
  In(std::span<float> v) : kind_(Kind::Reals4), p_(v.data()), n_(v.size()) {}
  In(std::span<double> v) : kind_(Kind::Reals8), p_(v.data()), n_(v.size()) {}
  // The string's characters as consecutive items of `piece` characters.
  static In pieces(std::string& s, std::size_t piece);
  // `n` integer items that are read and checked like any other and then
  // dropped: values a program must read but does not keep, however many.
  static In dropped_ints(std::size_t n);
  // `n` 4-byte real items that are checked as a read would convert them
  // (the same fields fail, with the same messages) and then dropped: values
  // passed over on the way to those a request returns.
  static In dropped_reals(std::size_t n);

  Kind kind() const { return kind_; }
  std::size_t count() const;

 private:
  friend class InCursor;
  In() = default;
  Kind kind_ = Kind::Int;
  void* p_ = nullptr;
  std::size_t n_ = 0;
  std::size_t piece_ = 0;
};

}  // namespace cov
