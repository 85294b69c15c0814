// covtool sample: correlated samples of relative perturbation factors from
// the joint matrix of the selected reactions, with the factor, the spectrum
// and a record of how they were made.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>

#include "joint/sampling.hpp"
#include "runtime/program.hpp"
#include "runtime/stop.hpp"
#include "tool/commands.hpp"
#include "tool/joint_input.hpp"
#include "tool/joint_repair.hpp"
#include "tool/npy.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

namespace {

// The most values samples.npy holds (16 GiB), and the most strata a Latin
// hypercube keeps in memory (1 GiB of 4-byte numbers).
constexpr std::uint64_t kMostValues = std::uint64_t{1} << 31;
constexpr std::uint64_t kMostStrata = std::uint64_t{1} << 28;

enum class Repair { Higham, Clip, None };

struct SampleOptions : FileOptions {
  std::string samples, seed;
  joint::Distribution distribution = joint::Distribution::Normal;
  bool lhs = false;
  Repair repair = Repair::None;
  int jobs = 0;
  std::string folder;
};

std::string_view repair_word(Repair r) {
  return r == Repair::Higham ? "higham" : r == Repair::Clip ? "clip" : "none";
}

std::uint64_t whole_number(const std::string& text, const char* option, std::uint64_t most) {
  std::uint64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v > most) {
    usage_error(std::string(option) + " " + text + ": a whole number from " +
                (std::string_view(option) == "-n" ? "1" : "0") + " to " + std::to_string(most) +
                " expected");
  }
  return v;
}

std::string gib(double bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
  return buf;
}

// The matrix sampled, after the repair that --repair names where it is not
// positive semi-definite beyond `bound`; what was done goes into `json`.
linalg::Matrix sampled_matrix(const JointOfFile& j, const SampleOptions& o, JsonWriter& json,
                              const std::string& key, const std::string& what) {
  const joint::SpectrumReport s = spectrum_of(j);
  json.key(key).begin_object();
  json.key("smallest_eigenvalue").value(s.smallest);
  json.key("rounding_bound").value(s.rounding_bound);
  if (s.semi_definite_within_rounding()) {
    json.key("repair").value("none needed");
    json.end_object();
    return j.matrix.covariance;
  }
  if (o.repair == Repair::None) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4E", s.smallest);
    stop(o.path + ": the " + what + " is not positive semi-definite beyond round-off " +
         "(smallest eigenvalue " + buf + "); covtool check shows where, and --repair higham " +
         "or --repair clip samples a repaired matrix");
  }
  joint::RepairOptions repair;
  repair.method =
      o.repair == Repair::Clip ? joint::RepairMethod::Clip : joint::RepairMethod::Higham;
  const RepairOutcome r = repair_joint(j, repair);
  repair_json(json, r, j.matrix);
  json.end_object();
  std::fputs(("covtool sample: the " + what + " repaired (" + std::string(repair_word(o.repair)) +
              ")\n" + repair_text(r, j.matrix))
                 .c_str(),
             stdout);
  return r.repaired.covariance;
}

void sample(const SampleOptions& o) {
  const std::uint64_t N = whole_number(o.samples, "-n", kMostValues);
  if (N == 0)
    usage_error("-n 0: a whole number from 1 to " + std::to_string(kMostValues) + " expected");
  const std::uint64_t seed = whole_number(o.seed, "--seed", UINT64_MAX);
  const int jobs = o.jobs > 0 ? o.jobs : usable_cores();
  const CovarianceFile file = load_for_joint(o);
  const StoredPrecision precision = stored_precision(file);
  JointOfFile j = joint_of(file, std::nullopt, &precision);
  const joint::JointMatrix& m = j.matrix;
  const auto rows = static_cast<std::uint64_t>(m.order());
  if (N > kMostValues / rows) {
    usage_error("-n " + o.samples + ": " + o.samples + " samples of " + std::to_string(rows) +
                " rows would take " +
                gib(8.0 * static_cast<double>(N) * static_cast<double>(rows)) +
                " in samples.npy; at most " + std::to_string(kMostValues) + " values (" +
                gib(8.0 * static_cast<double>(kMostValues)) + ") are sampled at once");
  }
  if (o.lhs && N > kMostStrata / rows) {
    usage_error("-n " + o.samples + " --lhs: the strata of " + o.samples + " samples in " +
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
  json.key("seed").value(seed);
  json.key("generator")
      .value("Philox4x64-10 (Random123), keyed by the seed, counted by sample and column");
  json.key("distribution")
      .value(o.distribution == joint::Distribution::Normal ? "normal" : "lognormal");
  json.key("latin_hypercube").value(o.lhs);
  json.key("factor").value(
      "eigenvectors scaled by the square roots of the eigenvalues above the zero tolerance");
  json.key("rows").value(m.order());

  linalg::Matrix sampled = sampled_matrix(j, o, json, "joint_matrix", "joint matrix");
  std::vector<double> mean(rows, 0.0);
  if (o.distribution == joint::Distribution::Lognormal) {
    linalg::Matrix logs;
    if (const auto bad = joint::log_covariance(sampled, logs)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.4E", bad->value);
      stop(o.path + ": the covariance of " + row_name(m, bad->row) + " with " +
           row_name(m, bad->column) + " is " + buf + ", at or below -1, which no lognormal " +
           "factors with mean 1 have; sample with --distribution normal");
    }
    // ln(1 + C) is rounded as C is, scaled by 1 / (1 + C).
    JointOfFile log_joint = j;
    log_joint.matrix.covariance = logs;
    for (int c = 0; c < m.order(); ++c)
      for (int i = 0; i < m.order(); ++i) log_joint.rounding(i, c) /= 1 + sampled(i, c);
    sampled =
        sampled_matrix(log_joint, o, json, "log_covariance", "log-covariance matrix ln(1 + C)");
    for (int i = 0; i < m.order(); ++i) mean[static_cast<std::size_t>(i)] = -sampled(i, i) / 2;
  }
  const joint::Decomposition d = joint::decompose(sampled);
  const double tolerance = joint::zero_tolerance(d);
  linalg::Matrix factor = joint::eigen_factor(d, tolerance);
  json.key("zero_tolerance").value(tolerance);
  json.key("rank").value(factor.cols());
  json.key("jobs").value(jobs);
  json.end_object();

  joint::SamplerSettings settings;
  settings.distribution = o.distribution;
  settings.seed = seed;
  settings.latin_hypercube = o.lhs;
  settings.samples = static_cast<std::int64_t>(N);
  settings.jobs = jobs;

  // The files, each through a temporary file put in place once all are written.
  make_folder(o.folder);
  OutputFiles out;
  std::FILE* stream = out.add_stream(o.folder + "/samples.npy");
  auto put = [&](const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
      io_failure(o.folder + "/samples.npy: cannot be written");
    }
  };
  put(npy_header({N, rows}));
  const std::size_t r = static_cast<std::size_t>(factor.cols());
  std::vector<double> factor_rows(rows * r);
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t k = 0; k < r; ++k)
      factor_rows[i * r + k] = factor(static_cast<int>(i), static_cast<int>(k));
  const joint::Sampler sampler(std::move(factor), std::move(mean), settings);
  std::string bytes;
  sampler.draw_all(static_cast<std::int64_t>(N), jobs,
                   [&](std::int64_t, std::span<const double> values) {
                     bytes.clear();
                     append_npy_values(bytes, values);
                     put(bytes);
                   });
  out.add(o.folder + "/index.csv", joint_rows_csv(file, m));
  out.add(o.folder + "/factor.npy", npy_bytes(factor_rows, {rows, r}));
  out.add(o.folder + "/eigenvalues.npy", npy_bytes(d.values, {d.values.size()}));
  out.add(o.folder + "/sampling.json", json.text());
  out.commit();
}

}  // namespace

Command add_sample_command(CLI::App& app) {
  auto options = std::make_shared<SampleOptions>();
  CLI::App* command = app.add_subcommand(
      "sample",
      "correlated samples of relative perturbation factors from the joint matrix, as "
      "samples.npy with index.csv, factor.npy, eigenvalues.npy and sampling.json");
  add_file_options(*command, *options);
  command->add_option("-n", options->samples, "the number of samples")->required();
  command->add_option("--seed", options->seed, "the seed, a whole number (0 included)")->required();
  add_choice(
      *command, "--distribution", options->distribution,
      {{"normal", joint::Distribution::Normal}, {"lognormal", joint::Distribution::Lognormal}},
      "normal (default) or lognormal");
  command->add_flag("--lhs", options->lhs, "Latin hypercube sampling of the standard normals");
  add_choice(*command, "--repair", options->repair,
             {{"higham", Repair::Higham}, {"clip", Repair::Clip}, {"none", Repair::None}},
             "what an indefinite matrix gets: higham, clip or none (default: it is refused)");
  add_int_option(*command, "--jobs", options->jobs, 1, 1024,
                 "threads that draw the samples (default: all cores)");
  command->add_option("-o,--output", options->folder, "the folder of the files (made when missing)")
      ->required();
  return {command, [options] { sample(*options); }};
}

}  // namespace cov::tool
