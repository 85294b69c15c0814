// Between the model's order (groups in increasing energy, a matrix row by
// row) and covregrid's arrays (from the highest group down, column by
// column), for the regridding of a file's cases; and an energy as the
// regridding's notes show it.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

#include "tool/model.hpp"

namespace cov::tool {

// Element (i, j) of the model at its place in covregrid's array `into`
// (made n x n), as T.
template <class T>
void to_columns(const Matrix& m, std::vector<T>& into) {
  const auto n = static_cast<std::size_t>(m.n);
  into.resize(n * n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      into[j * n + i] =
          static_cast<T>(m.at(static_cast<int>(n - 1 - i), static_cast<int>(n - 1 - j)));
    }
  }
}

// The model's matrix of covregrid's array of `groups` x `groups` values.
template <class T>
Matrix from_columns(const std::vector<T>& values, int groups) {
  const auto n = static_cast<std::size_t>(groups);
  Matrix m(groups);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      m.at(static_cast<int>(n - 1 - i), static_cast<int>(n - 1 - j)) = values[j * n + i];
    }
  }
  return m;
}

// "1.70E+07"
inline std::string energy_text(double E) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, E, std::chars_format::scientific, 2);
  std::string s(text, end.ptr);
  std::ranges::replace(s, 'e', 'E');
  return s;
}

}  // namespace cov::tool
