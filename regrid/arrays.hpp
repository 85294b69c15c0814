// The arrays of a regridding and their extents, worked out once from IGO,
// IGM and NU: a covregrid run reserves them in its pool in this order, and
// covtool and the tests give them the same extents without a pool.
#pragma once

#include <array>
#include <vector>

#include "regrid/state.hpp"

namespace cov::regrid {

// An array of the run: its name in the pool, its extent in words, and the
// storage it is given (reals or integers).
struct RunArray {
  const char* name;
  long long length;
  std::vector<float>* reals = nullptr;
  std::vector<int>* ints = nullptr;

  // The storage as `n` values, all zero.
  void assign(std::size_t n) const;
};

// The sixteen arrays that depend on IGO and IGM only (grid.IGO, grid.IGM):
// the boundaries of the three structures and their lethargies, the case on
// the input and on the output groups, and the maps IG and IC.
std::array<RunArray, 16> group_arrays(Grid& grid, InputCase& input, OutputCase& output);

// The three arrays of the union grid (grid.NU groups).
std::array<RunArray, 3> union_arrays(const Grid& grid, UnionCase& on_union);

// Each array of the batch at its extent, all zero.
template <std::size_t N>
void allocate(const std::array<RunArray, N>& batch) {
  for (const RunArray& a : batch) a.assign(static_cast<std::size_t>(a.length));
}

// A count of words for the pool: one beyond any pool stays too long (2E9),
// so the pool refuses it, but never overflows an int.
int pool_count(long long n);

// IGO and IGM of the grid, and its boundary counts IGO1 and IGM1.
void set_group_counts(Grid& grid, int IGO, int IGM);

}  // namespace cov::regrid
