/*
 * Keeps one grid and one case for a caller that regroups many. The constructor builds the grid
 * once; each regroup then reads the input case and overwrites the union and output cases.
 */
#include "regrid/regridding.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "regrid/arrays.hpp"
#include "regrid/cases.hpp"
#include "regrid/groups.hpp"
#include "regrid/mesa.hpp"
#include "regrid/output.hpp"

namespace cov::regrid {

namespace {

// The groups of a structure of boundaries: one fewer, at least one.
int boundary_groups(std::span<const float> boundaries) {
  // Two boundaries make the smallest structure, one group; the upper limit keeps the count and
  // small sums on it within int.
  if (boundaries.size() < 2 || boundaries.size() > std::numeric_limits<int>::max() / 2) {
    throw std::invalid_argument("Regridding: a group structure of " +
                                std::to_string(boundaries.size()) + " boundaries");
  }
  return static_cast<int>(boundaries.size()) - 1;
}

}  // namespace

Regridding::Regridding(std::span<const float> X, std::span<const float> XF, TextOut& listing,
                       std::string_view input_file) {
  set_group_counts(grid_, boundary_groups(X), boundary_groups(XF));
  // The counts must be set before this, and the copies below need the arrays to have their size.
  allocate(group_arrays(grid_, input_, output_));
  std::ranges::copy(X, grid_.X.begin());
  std::ranges::copy(XF, grid_.XF.begin());
  check_energy_boundaries(grid_, input_file);
  merge_structures(grid_, false, listing);
  allocate(union_arrays(grid_, union_));
}

const OutputCase& Regridding::regroup(TextOut& listing) {
  derive_correlations(input_, grid_.IGO);
  // A new trace per case is enough: IFL matters between cases only to the debug trace, off here.
  MesaListing trace{listing};
  mesa(grid_, input_, union_, output_, trace);
  return output_;
}

const OutputCase& Regridding::no_matrix() {
  clear_output(output_);
  return output_;
}

}  // namespace cov::regrid
