#include "flux/spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cov::flux {

namespace {

// NJOY's tables go on at their last value up to this factor of the last energy.
constexpr double kNjoyTail = 1.00001;

class InverseEnergy : public Spectrum {
 public:
  double at(double E) const override { return 1.0 / E; }
  double integral(double a, double b) const override { return std::log(b / a); }
  std::string name() const override { return "1/E"; }
};

// The integral of y1 (E / E1)^p over [a, b]: y1 a (a/E1)^p (exp((p + 1) L) - 1)
// / (p + 1) with L = ln(b/a), which keeps its digits where p is near -1.
double power_integral(double y1, double E1, double p, double a, double b) {
  const double q = p + 1, L = std::log(b / a);
  return y1 * a * std::pow(a / E1, p) * (q == 0 ? L : std::expm1(q * L) / q);
}

}  // namespace

std::unique_ptr<Spectrum> inverse_energy() { return std::make_unique<InverseEnergy>(); }

Table::Table(std::string name, std::vector<Point> points, Law law, TableEnd end)
    : name_(std::move(name)), points_(std::move(points)), law_(law), end_(end) {
  if (points_.size() < 2)
    throw std::invalid_argument("flux table " + name_ + ": fewer than 2 points");
  for (std::size_t k = 1; k < points_.size(); ++k) {
    if (!(points_[k].E >= points_[k - 1].E)) {
      throw std::invalid_argument("flux table " + name_ + ": energies not increasing");
    }
  }
}

double Table::at(double E) const {
  const Point& last = points_.back();
  if (E < points_.front().E) return 0;
  if (E >= last.E)
    return E == last.E || (end_ == TableEnd::NjoyTail && E <= kNjoyTail * last.E) ? last.phi : 0;
  // The interval [E(k), E(k+1)) that holds E; at a jump, the right value.
  const auto above = std::upper_bound(points_.begin(), points_.end(), E,
                                      [](double e, const Point& p) { return e < p.E; });
  const Point& p2 = *above;
  const Point& p1 = *(above - 1);
  if (E == p1.E) return p1.phi;
  if (law_ == Law::LogLog && p1.phi > 0 && p2.phi > 0) {
    return p1.phi *
           std::exp(std::log(E / p1.E) * std::log(p2.phi / p1.phi) / std::log(p2.E / p1.E));
  }
  return p1.phi + (p2.phi - p1.phi) * (E - p1.E) / (p2.E - p1.E);
}

double Table::piece(std::size_t k, double a, double b) const {
  const Point& p1 = points_[k];
  const Point& p2 = points_[k + 1];
  if (!(b > a)) return 0;
  if (law_ == Law::LogLog && p1.phi > 0 && p2.phi > 0) {
    const double p = std::log(p2.phi / p1.phi) / std::log(p2.E / p1.E);
    return power_integral(p1.phi, p1.E, p, a, b);
  }
  // Linear: the trapezoid of the values at a and b is exact.
  const double slope = (p2.phi - p1.phi) / (p2.E - p1.E);
  const double ya = p1.phi + slope * (a - p1.E), yb = p1.phi + slope * (b - p1.E);
  return 0.5 * (b - a) * (ya + yb);
}

double Table::integral(double a, double b) const {
  double sum = 0;
  // From the last point at or below a (or the first point) on.
  const auto first = std::upper_bound(points_.begin(), points_.end(), a,
                                      [](double e, const Point& p) { return e < p.E; });
  std::size_t k =
      first == points_.begin() ? 0 : static_cast<std::size_t>(first - points_.begin()) - 1;
  for (; k + 1 < points_.size() && points_[k].E < b; ++k) {
    const double lo = std::max(a, points_[k].E), hi = std::min(b, points_[k + 1].E);
    if (hi > lo) sum += piece(k, lo, hi);
  }
  if (end_ == TableEnd::NjoyTail) {
    const Point& last = points_.back();
    const double lo = std::max(a, last.E), hi = std::min(b, kNjoyTail * last.E);
    if (hi > lo) sum += last.phi * (hi - lo);
  }
  return sum;
}

}  // namespace cov::flux
