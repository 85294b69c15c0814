// The collapse with cross-section weights, beside covregrid's lethargy
// weights (mesa.hpp) on the same union grid: each piece of an input group g
// inside an output group K (a union group m, from IST on) weighs the input
// group's cross section times the flux over the piece, w(m) = sigma(g) Phi(m),
// as the group average of the cross section itself is formed. The relative
// covariance of the collapsed cross sections of two reactions is
//
//   cov(K, J) = sum_{m in K} sum_{n in J} w1(m) w2(n) C(g(m), g(n)) / (W1(K) W2(J)),
//
// W(K) the sum of the weights of K, each reaction's own cross sections on its
// side. An output group inside one input group keeps that group's values; a
// union group outside the input range takes those of the input group IG
// names for it (the nearest), as in covregrid's collapse. Groups are counted
// from 0, from the highest energy down, as covregrid stores them.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "regrid/state.hpp"

namespace cov::regrid {

// The flux over each union group m, between its boundaries XU(m + 1) and
// XU(m): `integral(a, b)` is the flux's integral over [a, b].
std::vector<double> union_group_fluxes(const Grid& grid,
                                       const std::function<double(double, double)>& integral);

class CrossSectionWeights {
 public:
  // The weights of one reaction: `sigma` its cross sections on the IGO input
  // groups, `flux` the union groups' fluxes.
  CrossSectionWeights(const Grid& grid, std::span<const double> sigma,
                      std::span<const double> flux);

  // Input group g of output group K and the part w / W(K) of its weight.
  struct Share {
    int g = 0;
    double part = 0;
  };
  // The shares of output group K; none where its weight is zero.
  std::span<const Share> shares(int K) const;
  // W(K) and the flux of K.
  double weight(int K) const { return weight_[static_cast<std::size_t>(K)]; }
  double flux(int K) const { return flux_[static_cast<std::size_t>(K)]; }
  // The collapsed cross section W(K) / Phi(K); 0 where the flux is 0.
  double cross_section(int K) const;
  int output_groups() const { return static_cast<int>(weight_.size()); }

 private:
  std::vector<Share> shares_;
  std::vector<std::size_t> first_;  // the first share of each output group, and the end
  std::vector<double> weight_, flux_;
};

// cov(K, J) of a case into `out` (IGM x IGM, column by column): `C` its
// relative covariance on the input groups (IGO x IGO, column by column), the
// rows of the row reaction's weights, the columns of the column reaction's.
// A symmetric C collapsed with the same weights on both sides (a
// self-covariance) gives an exactly symmetric `out`: the two sums of an
// element and its mirror hold the same terms in another order.
void collapse_covariance(const CrossSectionWeights& rows, const CrossSectionWeights& columns,
                         std::span<const double> C, int IGO, std::span<double> out);

// cov(K, K) of a self-covariance alone: the variances of the collapsed
// cross sections.
std::vector<double> collapse_variances(const CrossSectionWeights& weights,
                                       std::span<const double> C, int IGO);

}  // namespace cov::regrid
