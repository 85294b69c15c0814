// The joint check of a material: its joint relative covariance matrix, the
// spectrum of that matrix and the verdict on each self-covariance, as
// covtool check lists them and covtool report sums them up.
#pragma once

#include <string>
#include <vector>

#include "joint/spectrum.hpp"
#include "tool/joint_cases.hpp"
#include "tool/model.hpp"

namespace cov::tool {

enum class SelfVerdict {
  PositiveDefinite,
  PositiveSemiDefinite,
  IndefiniteByRounding,  // negative eigenvalues, all within the rounding bound
  Indefinite,            // a negative eigenvalue beyond it
  Null,
};
// "positive definite", "positive semi-definite", "indefinite within round-off",
// "indefinite", "null".
std::string_view verdict_name(SelfVerdict v);

struct SelfCheck {
  int MT = 0;
  SelfVerdict verdict = SelfVerdict::Null;
  double smallest = 0, trace = 0;  // eigenvalues of the block
  int zero_variance_groups = 0;
};

struct MaterialCheck {
  int MAT = 0;
  JointOfFile joint;
  joint::SpectrumReport spectrum;
  std::vector<SelfCheck> selves;  // in MT order
  int zero_variance_rows = 0;
};

// The checks of every material of the file, in MAT order.
std::vector<MaterialCheck> check_materials(const CovarianceFile& file,
                                           const StoredPrecision& precision);

// "MT 2 62 %, MT 4 30 %": the reactions that carry most of a negative
// eigenvector, at most `most` of them.
std::string carriers(const MaterialCheck& m, const joint::NegativeEigenvalue& n, int most = 3);

}  // namespace cov::tool
