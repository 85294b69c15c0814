/*
 * Turns increasing energy boundaries into positions from 0 to 1 on a logarithmic scale, and finds
 * groups and decades from them. check_energies() holds the conditions that the constructor relies
 * on without testing, so it has to come first. The constructor sets the low end and the span
 * before it calls fraction(), which reads both; the stored edges then serve the group lookups.
 */
#include "tool/draw/energy_axis.hpp"

#include <algorithm>
#include <cmath>

namespace cov::draw {

namespace {

// A lowest boundary at or below 0 eV sits a decade below the next one.
double axis_low(std::span<const double> energies) {
  // Boundaries 0, 0.1 and 10 start the axis at 0.01, so it spans three decades and 0.1 falls at
  // one third.
  return energies[0] > 0 ? energies[0] : energies[1] / 10;
}

}  // namespace

std::string check_energies(std::span<const double> energies, const std::string& what) {
  if (energies.size() < 2) return what + " need at least two boundaries";
  for (std::size_t k = 0; k < energies.size(); ++k) {
    if (!std::isfinite(energies[k])) {
      return what + ": boundary " + std::to_string(k + 1) + " is not a finite number";
    }
    if (k > 0 && !(energies[k] > energies[k - 1])) {
      return what + " are not increasing at boundary " + std::to_string(k + 1);
    }
    if (k > 0 && energies[k] <= 0) {
      return what + ": boundary " + std::to_string(k + 1) + " is not above 0 eV";
    }
  }
  return {};
}

EnergyAxis::EnergyAxis(std::span<const double> energies) {
  log_low_ = std::log10(axis_low(energies));
  log_span_ = std::log10(energies.back()) - log_low_;
  edges_.reserve(energies.size());
  // The ends are set outright: a first boundary of 0 has no logarithm, and the last comes out as
  // exactly 1 without rounding.
  edges_.push_back(0);
  for (std::size_t k = 1; k + 1 < energies.size(); ++k) edges_.push_back(fraction(energies[k]));
  edges_.push_back(1);
}

double EnergyAxis::fraction(double energy) const {
  return (std::log10(energy) - log_low_) / log_span_;
}

int EnergyAxis::group_at(double fraction) const {
  // A fraction on an edge belongs to the group above it: with edges 0, 0.25 and 1, 0.25 gives
  // group 1. The fraction 1 finds no edge above it and is clamped back to group 1.
  auto above = std::upper_bound(edges_.begin(), edges_.end(), fraction);
  int group = static_cast<int>(above - edges_.begin()) - 1;
  return std::clamp(group, 0, groups() - 1);
}

double EnergyAxis::narrowest() const {
  double least = 1;
  for (std::size_t k = 1; k < edges_.size(); ++k)
    least = std::min(least, edges_[k] - edges_[k - 1]);
  return least;
}

std::vector<int> EnergyAxis::decades() const {
  // A small allowance keeps a decade that a boundary meets exactly.
  constexpr double kSlack = 1e-9;
  std::vector<int> powers;
  int first = static_cast<int>(std::ceil(log_low_ - kSlack));
  int last = static_cast<int>(std::floor(log_low_ + log_span_ + kSlack));
  for (int p = first; p <= last; ++p) powers.push_back(p);
  return powers;
}

int EnergyAxis::label_every(int max_labels) const {
  int count = static_cast<int>(decades().size());
  // Nine decades and at most four labels give 9, then 5, then 3 labels, so every third is
  // labelled. `max_labels` must be at least 1, as the rounded-up count never drops below 1 once
  // there is a decade.
  int every = 1;
  while ((count + every - 1) / every > max_labels) ++every;
  return every;
}

}  // namespace cov::draw
