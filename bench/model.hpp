// The covariance data of the benchmark inputs: one material (MAT 9228) on 200
// (or another number of) groups of equal lethargy width from 2.0E+07 eV down
// to 1.0E-05 eV, with
// smooth standard deviations of a few percent, smooth correlations within
// and between reactions, and threshold reactions whose lowest groups are all
// zero. Every value is held as the 4-byte real that a field of four
// significant digits reads back, so that the files written from it read back
// exactly these values. Groups run from the highest energy (group 0) down.
#pragma once

#include <span>
#include <vector>

namespace cov::bench {

inline constexpr int kGroups = 200;
inline constexpr int kMaterial = 9228;

// A value as a field of four significant digits holds it (1.234E-03, 0.1234E-02).
float four_digits(double value);

// The reaction numbers of the benchmark files: the first 10, 20, 44 or 100 of
// one list, each taken in increasing order.
std::vector<int> reactions(int count);

class Model {
 public:
  explicit Model(std::span<const int> MTs, int groups = kGroups);

  std::span<const int> MTs() const { return MTs_; }
  int size() const { return static_cast<int>(MTs_.size()); }
  int groups() const { return groups_; }

  // groups() + 1 boundaries in eV, decreasing.
  const std::vector<float>& boundaries() const { return boundaries_; }
  // Groups 0 .. nonzero(r) - 1 carry data; the ones below the threshold are zero.
  int nonzero(int r) const { return nonzero_[r]; }
  // Relative standard deviation of reaction r (index into MTs) in group g.
  float deviation(int r, int g) const { return deviation_[r][g]; }
  // A cross section (barns), for the records that carry one beside the deviations.
  float cross_section(int r, int g) const;
  // Relative covariance of reaction r in group g with reaction s in group h.
  float covariance(int r, int g, int s, int h) const;
  // Correlation of the two: the covariance over both deviations, 0 where one is 0.
  double correlation(int r, int g, int s, int h) const;
  // The covariances as a column-major groups() x groups() matrix, rows of reaction r.
  std::vector<float> matrix(int r, int s) const;

 private:
  std::vector<int> MTs_;
  int groups_;
  std::vector<float> boundaries_;
  std::vector<double> lethargy_;  // of the group middles
  std::vector<int> nonzero_;
  std::vector<std::vector<float>> deviation_;
};

}  // namespace cov::bench
