/*
 * Collapses a relative covariance matrix from input groups to output groups, weighting each piece
 * by cross section times flux. The constructor walks the union groups of a Grid once, so IST, IC
 * and IG must already be set, and it leaves each output group a compact list of input groups with
 * their fractions of its weight. The two collapse functions work from those lists and the matrix
 * alone.
 */
#include "regrid/cross_section_weights.hpp"

#include <cstdlib>
#include <stdexcept>

namespace cov::regrid {

std::vector<double> union_group_fluxes(const Grid& grid,
                                       const std::function<double(double, double)>& integral) {
  std::vector<double> flux(static_cast<std::size_t>(grid.NU));
  for (std::size_t m = 0; m < flux.size(); ++m) {
    // XU falls with the index, so XU[m + 1] is the lower end and the bounds reach the integral in
    // ascending order.
    flux[m] = integral(static_cast<double>(grid.XU[m + 1]), static_cast<double>(grid.XU[m]));
  }
  return flux;
}

CrossSectionWeights::CrossSectionWeights(const Grid& grid, std::span<const double> sigma,
                                         std::span<const double> flux) {
  const std::size_t igm = static_cast<std::size_t>(grid.IGM);
  if (sigma.size() != static_cast<std::size_t>(grid.IGO) ||
      flux.size() != static_cast<std::size_t>(grid.NU)) {
    throw std::invalid_argument("CrossSectionWeights: sigma or flux not of the grid's groups");
  }
  weight_.assign(igm, 0.0);
  flux_.assign(igm, 0.0);
  first_.reserve(igm + 1);
  // The union groups of output group K, from IST on (from 1: IL to IL + IC(K) - 1).
  int IL = grid.IST;
  for (std::size_t K = 0; K < igm; ++K) {
    first_.push_back(shares_.size());
    // With IST = 3 and IC = 2, 1 the first output group takes union groups 3 to 4 and the second
    // takes 5 alone.
    const int IFL = IL + grid.IC[K] - 1;
    for (int m = IL; m <= IFL; ++m) {
      const std::size_t u = static_cast<std::size_t>(m) - 1;
      // IG counts from 1 and may carry a minus sign as a marker, so -4 gives g = 3.
      const int g = std::abs(grid.IG[u]) - 1;
      const double w = sigma[static_cast<std::size_t>(g)] * flux[u];
      flux_[K] += flux[u];
      weight_[K] += w;
      // Neighbouring union groups of one input group make one share; a
      // piece without weight makes none.
      if (w == 0) continue;
      // The size test keeps a share from growing across output groups: an input group that spans K
      // and K + 1 needs one in each.
      if (shares_.size() > first_.back() && shares_.back().g == g) {
        shares_.back().part += w;
      } else {
        shares_.push_back({g, w});
      }
    }
    // Pieces of opposite sign can cancel, as 2 and -2 do; their shares are dropped because there
    // is no sum to divide by.
    if (weight_[K] == 0) {
      shares_.resize(first_.back());
    } else {
      for (std::size_t s = first_.back(); s < shares_.size(); ++s) shares_[s].part /= weight_[K];
    }
    IL = IFL + 1;
  }
  // The closing entry lets shares() read first_[k + 1] for the last group too.
  first_.push_back(shares_.size());
}

std::span<const CrossSectionWeights::Share> CrossSectionWeights::shares(int K) const {
  const std::size_t k = static_cast<std::size_t>(K);
  return std::span(shares_).subspan(first_[k], first_[k + 1] - first_[k]);
}

double CrossSectionWeights::cross_section(int K) const {
  return flux(K) == 0 ? 0.0 : weight(K) / flux(K);
}

namespace {

bool symmetric(std::span<const double> C, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = j + 1; i < n; ++i)
      if (C[j * n + i] != C[i * n + j]) return false;
  return true;
}

}  // namespace

void collapse_covariance(const CrossSectionWeights& rows, const CrossSectionWeights& columns,
                         std::span<const double> C, int IGO, std::span<double> out) {
  const int IGM = rows.output_groups();
  const std::size_t igo = static_cast<std::size_t>(IGO), igm = static_cast<std::size_t>(IGM);
  if (columns.output_groups() != IGM || C.size() < igo * igo || out.size() < igm * igm) {
    throw std::invalid_argument("collapse_covariance: arrays not of the grid's groups");
  }
  for (int J = 0; J < IGM; ++J) {
    double* column = out.data() + static_cast<std::size_t>(J) * igm;
    for (std::size_t K = 0; K < igm; ++K) column[K] = 0;
    for (const CrossSectionWeights::Share& b : columns.shares(J)) {
      const double* Ch = C.data() + static_cast<std::size_t>(b.g) * igo;
      for (int K = 0; K < IGM; ++K) {
        double sum = 0;
        for (const CrossSectionWeights::Share& a : rows.shares(K))
          sum += a.part * Ch[static_cast<std::size_t>(a.g)];
        column[static_cast<std::size_t>(K)] += b.part * sum;
      }
    }
  }
  // The test compares addresses, so equal weights held in two objects skip this step. Copying the
  // elements below the diagonal onto their mirrors removes the rounding differences between the
  // two summation orders.
  if (&rows == &columns && symmetric(C, igo)) {
    for (std::size_t J = 0; J < igm; ++J)
      for (std::size_t K = J + 1; K < igm; ++K) out[K * igm + J] = out[J * igm + K];
  }
}

std::vector<double> collapse_variances(const CrossSectionWeights& weights,
                                       std::span<const double> C, int IGO) {
  const std::size_t igo = static_cast<std::size_t>(IGO);
  std::vector<double> variances(static_cast<std::size_t>(weights.output_groups()));
  for (std::size_t K = 0; K < variances.size(); ++K) {
    // Parts 0.75 and 0.25 on two uncorrelated input groups of variance 0.04 give 0.5625 * 0.04 +
    // 0.0625 * 0.04 = 0.025; a group without shares gives 0.
    double sum = 0;
    for (const CrossSectionWeights::Share& a : weights.shares(static_cast<int>(K))) {
      for (const CrossSectionWeights::Share& b : weights.shares(static_cast<int>(K)))
        sum += a.part * b.part *
               C[static_cast<std::size_t>(b.g) * igo + static_cast<std::size_t>(a.g)];
    }
    variances[K] = sum;
  }
  return variances;
}

}  // namespace cov::regrid
