// A matrix stored column by column, the way every matrix of the system is
// kept: element (i, j), both counted from 1 as groups are numbered, is value
// (j - 1) * rows + (i - 1) of its storage. And element k of a vector, counted
// from 1 in the same way.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace cov {

template <class T>
class ColumnMajor {
 public:
  ColumnMajor(std::span<T> values, int rows)
      : values_(values), rows_(rows > 0 ? static_cast<std::size_t>(rows) : 0) {}

  // Element (i, j), both from 1.
  T& operator()(int i, int j) const { return values_[index(i, j)]; }
  std::size_t index(int i, int j) const {
    return (static_cast<std::size_t>(j) - 1) * rows_ + (static_cast<std::size_t>(i) - 1);
  }

  std::size_t rows() const { return rows_; }
  std::span<T> values() const { return values_; }

 private:
  std::span<T> values_;
  std::size_t rows_;
};

// Element k, from 1, of a vector or a span.
template <class Vector>
constexpr decltype(auto) at(Vector&& v, int k) {
  return v[static_cast<std::size_t>(k) - 1];
}

template <class T>
ColumnMajor(std::vector<T>&, int) -> ColumnMajor<T>;
template <class T>
ColumnMajor(const std::vector<T>&, int) -> ColumnMajor<const T>;

}  // namespace cov
