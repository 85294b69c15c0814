/*
 * Turns a covariance file and a sampling request into a ready sampler and the JSON record of how
 * it was prepared. prepare_samples first holds the request against the size limits, then passes
 * the joint matrix through sampled_matrix, which accepts, repairs or refuses it. A lognormal
 * request takes the logarithm of the result and passes that through the same gate. The matrix that
 * comes out is factored for the sampler. Both functions write to one JsonWriter as they go, so the
 * order of the steps is also the order of the record's members.
 */
#include "tool/joint_sampling.hpp"

#include <cstdio>

#include "runtime/stop.hpp"
#include "tool/joint_repair.hpp"
#include "tool/json.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// 2^31 values of 8 bytes come out as "16.0 GiB".
std::string gib(double bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
  return buf;
}

// The matrix sampled, after the repair that the request names where it is
// not positive semi-definite beyond round-off; what was done goes into
// `json`, and the report of a repair into `repairs`.
linalg::Matrix sampled_matrix(const CovarianceFile& file, const JointOfFile& j,
                              const SampleRequest& o, JsonWriter& json, const std::string& key,
                              const std::string& what, std::vector<std::string>& repairs) {
  const joint::SpectrumReport s = spectrum_of(j);
  json.key(key).begin_object();
  json.key("smallest_eigenvalue").value(s.smallest);
  json.key("rounding_bound").value(s.rounding_bound);
  if (s.semi_definite_within_rounding()) {
    json.key("repair").value("none needed");
    json.end_object();
    // The caller gets a copy, so `j` keeps the matrix as the file gave it.
    return j.matrix.covariance;
  }
  // Nothing after this branch may run without a repair method: `o.repair` is dereferenced below,
  // and the JSON object opened above is still open here.
  if (!o.repair) {
    stop(file.path + ": the " + what + " is not positive semi-definite beyond round-off " +
         "(smallest eigenvalue " + scientific4(s.smallest) +
         "); covtool check shows where, and --repair higham " +
         "or --repair clip samples a repaired matrix");
  }
  joint::RepairOptions repair;
  repair.method = *o.repair;
  const RepairOutcome r = repair_joint(j, s, repair);
  // The members go into the object opened above, so this has to come before end_object().
  repair_json(json, r, j.matrix);
  json.end_object();
  repairs.push_back("the " + what + " repaired (" + std::string(method_name(*o.repair)) + ")\n" +
                    repair_text(r, j.matrix));
  return r.repaired.covariance;
}

}  // namespace

PreparedSamples prepare_samples(const CovarianceFile& file, const SampleRequest& o) {
  const std::uint64_t N = o.samples;
  const StoredPrecision precision = stored_precision(file);
  PreparedSamples p;
  p.joint = joint_of(file, std::nullopt, &precision);
  const JointOfFile& j = p.joint;
  const joint::JointMatrix& m = j.matrix;
  const auto rows = static_cast<std::uint64_t>(m.order());
  const std::string n = o.samples_word + std::to_string(N);
  // Dividing the limit avoids the product N * rows, which could wrap around in 64 bits and pass
  // the test. With 1000 rows the quotient is 2147483, so that many samples are accepted and one
  // more is refused. The division needs at least one row.
  if (N > kMostSampledValues / rows) {
    usage_error(n + ": " + std::to_string(N) + " samples of " + std::to_string(rows) +
                " rows would take " +
                gib(8.0 * static_cast<double>(N) * static_cast<double>(rows)) +
                " in samples.npy; at most " + std::to_string(kMostSampledValues) + " values (" +
                gib(8.0 * static_cast<double>(kMostSampledValues)) + ") are sampled at once");
  }
  // The strata limit is an eighth of the one above: with 1000 rows a Latin hypercube stops at
  // 268435 samples.
  if (o.latin_hypercube && N > kMostStrata / rows) {
    usage_error(n + " --lhs: the strata of " + std::to_string(N) + " samples in " +
                std::to_string(rows) + " columns would take " +
                gib(4.0 * static_cast<double>(N) * static_cast<double>(rows)) +
                " of memory; at most " + std::to_string(kMostStrata) + " (" +
                gib(4.0 * static_cast<double>(kMostStrata)) + ") are kept");
  }

  JsonWriter json;
  json.begin_object();
  json.key("file").value(file.path);
  json.key("kind").value(kind_name(file.kind));
  json.key("selection").begin_object();
  json.key("mat").numbers(o.selection.mats);
  json.key("mt").numbers(o.selection.mts);
  json.end_object();
  json.key("samples").value(N);
  json.key("seed").value(o.seed);
  json.key("generator")
      .value("Philox4x64-10 (Random123), keyed by the seed, counted by sample and column");
  json.key("distribution")
      .value(o.distribution == joint::Distribution::Normal ? "normal" : "lognormal");
  json.key("latin_hypercube").value(o.latin_hypercube);
  json.key("factor").value(
      "eigenvectors scaled by the square roots of the eigenvalues above the zero tolerance");
  json.key("rows").value(m.order());

  linalg::Matrix sampled =
      sampled_matrix(file, j, o, json, "joint_matrix", "joint matrix", p.repairs);
  // A normal request keeps these zeros; a lognormal one replaces them below.
  std::vector<double> mean(rows, 0.0);
  if (o.distribution == joint::Distribution::Lognormal) {
    linalg::Matrix logs;
    // The logarithm is taken of the matrix after any repair, because a repair can change the
    // elements that are tested here.
    if (const auto bad = joint::log_covariance(sampled, logs)) {
      stop(file.path + ": the covariance of " + row_name(m, bad->row) + " with " +
           row_name(m, bad->column) + " is " + scientific4(bad->value) +
           ", at or below -1, which no lognormal " +
           "factors with mean 1 have; sample with --distribution normal");
    }
    // ln(1 + C) is rounded as C is, scaled by 1 / (1 + C).
    JointOfFile log_joint = j;
    // The copy keeps everything else of `j`, so a repair of the logarithms is reported against the
    // same rows.
    log_joint.matrix.covariance = logs;
    // `sampled` must still hold C here, not its logarithm. An element of 0.25 divides its rounding
    // by 1.25, and one of -0.5 doubles it.
    for (int c = 0; c < m.order(); ++c)
      for (int i = 0; i < m.order(); ++i) log_joint.rounding(i, c) /= 1 + sampled(i, c);
    // Taking the logarithm element by element can make a semi-definite matrix indefinite, so the
    // result is checked, and repaired where needed, a second time.
    sampled = sampled_matrix(file, log_joint, o, json, "log_covariance",
                             "log-covariance matrix ln(1 + C)", p.repairs);
    // exp(x) has mean 1 when x has mean -s/2 for a variance s. A C_ii of 0.04 gives s = ln(1.04) =
    // 0.0392 and a mean of -0.0196. The diagonal is read after the repair, so it is the variance
    // really drawn.
    for (int i = 0; i < m.order(); ++i) mean[static_cast<std::size_t>(i)] = -sampled(i, i) / 2;
  }
  p.decomposition = joint::decompose(sampled);
  p.tolerance = joint::zero_tolerance(p.decomposition);
  linalg::Matrix factor = joint::eigen_factor(p.decomposition, p.tolerance);
  json.key("zero_tolerance").value(p.tolerance);
  json.key("rank").value(factor.cols());
  json.key("jobs").value(o.jobs);
  json.end_object();
  p.record = json.text();

  joint::SamplerSettings settings;
  settings.distribution = o.distribution;
  settings.seed = o.seed;
  settings.latin_hypercube = o.latin_hypercube;
  settings.samples = static_cast<std::int64_t>(N);
  settings.jobs = o.jobs;
  p.rank = static_cast<std::size_t>(factor.cols());
  p.factor_rows.resize(rows * p.rank);
  // This copy has to be made before the factor is moved into the sampler below. With a rank of 3,
  // element (2, 1) lands at index 7.
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t k = 0; k < p.rank; ++k)
      p.factor_rows[i * p.rank + k] = factor(static_cast<int>(i), static_cast<int>(k));
  p.sampler = std::make_unique<joint::Sampler>(std::move(factor), std::move(mean), settings);
  return p;
}

}  // namespace cov::tool
