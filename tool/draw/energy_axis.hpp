// A logarithmic energy axis over a group structure: where each boundary
// falls, as a fraction of the axis from the lowest energy, and the decades
// that get a tick.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace cov::draw {

class EnergyAxis {
 public:
  // `energies` increasing, at least two, all positive but perhaps the first
  // (see picture.hpp); check_energies() says whether they are.
  explicit EnergyAxis(std::span<const double> energies);

  int groups() const { return static_cast<int>(edges_.size()) - 1; }
  // Boundary k (0 to groups()) as a fraction of the axis, 0 to 1.
  double edge(int k) const { return edges_[static_cast<std::size_t>(k)]; }
  // The fraction of an energy on the axis (may lie outside 0 to 1).
  double fraction(double energy) const;
  // The group whose span holds the fraction (clamped to the first and last).
  int group_at(double fraction) const;
  // The narrowest group's share of the axis.
  double narrowest() const;

  // The powers of ten on the axis, and every how many of them has a label
  // so that at most `max_labels` are labelled.
  std::vector<int> decades() const;
  int label_every(int max_labels) const;

 private:
  double log_low_ = 0, log_span_ = 1;
  std::vector<double> edges_;
};

// Why the boundaries cannot make an axis ("not increasing at boundary 4"),
// naming them as `what`; empty when they can.
std::string check_energies(std::span<const double> energies, const std::string& what);

}  // namespace cov::draw
