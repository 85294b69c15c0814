// covregrid's regridding for a caller that holds its cases itself (covtool):
// the union grid of two group structures and, case by case, the correlations
// derived, carried onto the union grid, clipped and collapsed with lethargy
// weights. Every step is the routine a covregrid run calls (groups.hpp,
// cases.hpp, mesa.hpp); only the pool is left out, and with it covregrid's
// limits on the numbers of groups: the arrays follow the structures. The
// records of the outputs are written by the functions of output.hpp.
#pragma once

#include <span>
#include <string_view>

#include "records/text_io.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

class Regridding {
 public:
  // X: the IGO + 1 input boundaries, XF: the IGM + 1 output boundaries, both
  // in eV from the highest energy down, 4-byte reals as covregrid holds them.
  // What a run lists of them (union groups outside the input range) goes to
  // `listing`. Boundaries that covregrid refuses end with its stop;
  // `input_file` names the file of X in it.
  Regridding(std::span<const float> X, std::span<const float> XF, TextOut& listing,
             std::string_view input_file);

  const Grid& grid() const { return grid_; }
  int input_groups() const { return grid_.IGO; }
  int output_groups() const { return grid_.IGM; }

  // The case to regroup, as covregrid's file readers leave it: MT and MT1,
  // COV (IGO x IGO, column by column, group 1 the highest), STD1 and STD2.
  InputCase& input() { return input_; }
  const InputCase& input() const { return input_; }

  // Regroups input(): its correlations derived (the last step of readit),
  // then carried onto the union grid, clipped and collapsed (mesa). What a
  // run lists of the correlations clipped goes to `listing`.
  const OutputCase& regroup(TextOut& listing);
  // The result of a case without a matrix: zeros, as covregrid writes it.
  const OutputCase& no_matrix();

  const OutputCase& output() const { return output_; }
  const UnionCase& on_union() const { return union_; }

 private:
  Grid grid_;
  InputCase input_;
  UnionCase union_;
  OutputCase output_;
};

}  // namespace cov::regrid
