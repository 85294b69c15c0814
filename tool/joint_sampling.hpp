// What covtool sample draws from: the joint matrix of the selected cases,
// repaired where the request says so, its lognormal transform, the factor
// and the sampler, with the record of how (sampling.json) and the report of
// the repair. covtool sample writes the samples as files; the Python module
// hands them over as an array.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "joint/repair.hpp"
#include "joint/sampling.hpp"
#include "joint/spectrum.hpp"
#include "tool/joint_cases.hpp"
#include "tool/model.hpp"

namespace cov::tool {

// The most values a run samples at once (16 GiB), and the most strata a
// Latin hypercube keeps in memory (1 GiB of 4-byte numbers).
inline constexpr std::uint64_t kMostSampledValues = std::uint64_t{1} << 31;
inline constexpr std::uint64_t kMostStrata = std::uint64_t{1} << 28;

struct SampleRequest {
  std::uint64_t samples = 0;  // N, at least 1
  std::uint64_t seed = 0;
  joint::Distribution distribution = joint::Distribution::Normal;
  bool latin_hypercube = false;
  std::optional<joint::RepairMethod> repair;  // none: an indefinite matrix is refused
  int jobs = 1;
  Selection selection;  // as given, for the record
  // How messages name the number of samples: "-n " (covtool sample).
  std::string samples_word = "-n ";
};

struct PreparedSamples {
  JointOfFile joint;
  joint::Decomposition decomposition;  // of the matrix sampled
  double tolerance = 0;                // the zero tolerance of its eigenvalues
  std::size_t rank = 0;                // the factor's columns
  std::vector<double> factor_rows;     // rows x rank, row by row
  std::unique_ptr<joint::Sampler> sampler;
  std::string record;                // sampling.json
  std::vector<std::string> repairs;  // what each repair changed (of the matrix, of ln(1 + C))
};

// Refuses (usage errors) N samples that would take more than the limits
// above, an indefinite matrix without a repair and a lognormal covariance at
// or below -1 (status 1, naming covtool check and --repair), each with the
// file's name.
PreparedSamples prepare_samples(const CovarianceFile& file, const SampleRequest& request);

}  // namespace cov::tool
