#include "bench/model.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace cov::bench {

namespace {

constexpr double kTop = 2.0e7;
constexpr double kBottom = 1.0e-5;

// Reaction numbers of a heavy nucleus: total, elastic, inelastic and its
// levels, (n,xn), fission, capture, charged-particle reactions. Read in this
// order, then sorted, so that the shorter lists are part of the longer ones.
constexpr int kReactionList[] = {
    1,   2,   4,   16,  18,  51,  52,  102, 103, 107,                      // 10
    17,  22,  28,  53,  54,  55,  56,  91,  104, 105,                      // 20
    5,   24,  32,  33,  34,  37,  41,  42,  44,  45,  57,  58,  59,  60,   //
    61,  62,  63,  64,  65,  66,  67,  68,  69,  70,                       // 44
    71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,   //
    85,  86,  87,  88,  89,  90,  106, 108, 109, 111, 112, 113, 114, 115,  //
    116, 117, 600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611,  //
    612, 613, 614, 615, 616, 617, 618, 619, 620, 621, 622, 623, 624, 625,  // 100
};

// Threshold energy in eV of a reaction; 0 for one open at all energies. The
// (n,xn) reactions have their thresholds; every other reaction is taken as
// open over the whole range, so that its matrices are full, as those of an
// evaluation on a fine grid are.
double threshold(int MT) {
  switch (MT) {
    case 16:
      return 5.3e6;
    case 17:
      return 1.2e7;
    case 37:
      return 1.5e7;
  }
  return 0;
}

}  // namespace

float four_digits(double value) {
  char buf[32];
  auto written = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                               std::chars_format::scientific, 3);
  float back = 0;
  std::from_chars(buf, written.ptr, back);
  return back;
}

std::vector<int> reactions(int count) {
  constexpr int kAvailable = static_cast<int>(std::size(kReactionList));
  if (count < 1 || count > kAvailable) throw std::invalid_argument("reaction count out of range");
  std::vector<int> MTs(kReactionList, kReactionList + count);
  std::sort(MTs.begin(), MTs.end());
  return MTs;
}

Model::Model(std::span<const int> MTs, int groups) : MTs_(MTs.begin(), MTs.end()), groups_(groups) {
  const double step = std::log(kTop / kBottom) / groups_;
  boundaries_.resize(groups_ + 1);
  for (int k = 0; k <= groups_; ++k) boundaries_[k] = four_digits(kTop * std::exp(-step * k));
  lethargy_.resize(groups_);
  for (int g = 0; g < groups_; ++g) {
    double middle = std::sqrt(static_cast<double>(boundaries_[g]) * boundaries_[g + 1]);
    lethargy_[g] = std::log(1.0e7 / middle);
  }
  const double u_first = lethargy_.front(), u_range = lethargy_.back() - lethargy_.front();
  for (int r = 0; r < size(); ++r) {
    const double E = threshold(MTs_[r]);
    int open = 0;
    while (open < groups_ && boundaries_[open] > E) ++open;
    if (open < 2) throw std::logic_error("a reaction with fewer than two open groups");
    nonzero_.push_back(open);
    // A few percent, growing toward low energies, with a gentle ripple, and
    // larger close to a threshold.
    const double base = 0.012 + 0.004 * (r % 7);
    std::vector<float> s(groups_, 0.0f);
    for (int g = 0; g < open; ++g) {
      double x = (lethargy_[g] - u_first) / u_range;
      double near_threshold = E > 0 ? 1.0 + 1.5 * std::exp(-(open - 1 - g) / 3.0) : 1.0;
      s[g] = four_digits(base * (1.0 + 0.8 * x) * (1.0 + 0.15 * std::sin(0.9 * lethargy_[g] + r)) *
                         near_threshold);
    }
    deviation_.push_back(std::move(s));
  }
}

float Model::cross_section(int r, int g) const {
  if (g >= nonzero_[r]) return 0.0f;
  double middle = std::sqrt(static_cast<double>(boundaries_[g]) * boundaries_[g + 1]);
  return four_digits((0.5 + 0.1 * (r % 5)) * (1.0 + 30.0 / std::sqrt(middle)));
}

float Model::covariance(int r, int g, int s, int h) const {
  const float sg = deviation_[r][g], sh = deviation_[s][h];
  if (sg == 0.0f || sh == 0.0f) return 0.0f;
  if (r == s && g == h) return four_digits(static_cast<double>(sg) * sg);
  // Correlation lengths in lethargy between 1.5 and 3.5, a long-range part of
  // 0.1 and, within a reaction, an uncorrelated part of 0.15 (on the
  // diagonal only). Between reactions the correlations are weaker the further
  // apart the reactions are in the list, and some are negative.
  auto length = [](int q) { return 1.5 + 0.5 * (q % 5); };
  double L = r == s ? length(r) : 0.5 * (length(r) + length(s));
  double rho = 0.1 + 0.75 * std::exp(-std::fabs(lethargy_[g] - lethargy_[h]) / L);
  if (r != s) {
    double k = 0.6 * std::pow(0.75, std::abs(r - s));
    if ((r + s) % 3 == 0) k = -k;
    rho *= k;
  }
  return four_digits(rho * sg * sh);
}

double Model::correlation(int r, int g, int s, int h) const {
  const double sg = deviation_[r][g], sh = deviation_[s][h];
  if (sg == 0 || sh == 0) return 0;
  return covariance(r, g, s, h) / (sg * sh);
}

std::vector<float> Model::matrix(int r, int s) const {
  const std::size_t n = static_cast<std::size_t>(groups_);
  std::vector<float> m(n * n);
  for (int h = 0; h < groups_; ++h)
    for (int g = 0; g < groups_; ++g)
      m[static_cast<std::size_t>(h) * n + g] = covariance(r, g, s, h);
  return m;
}

}  // namespace cov::bench
