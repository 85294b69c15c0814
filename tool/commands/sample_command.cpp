// covtool sample: correlated samples of relative perturbation factors from
// the joint matrix of the selected reactions, with the factor, the spectrum
// and a record of how they were made.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>

#include "joint/sampling.hpp"
#include "linalg/threads.hpp"
#include "runtime/program.hpp"
#include "runtime/stop.hpp"
#include "tool/commands/commands.hpp"
#include "tool/commands/joint_input.hpp"
#include "tool/joint_sampling.hpp"
#include "tool/npy.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

namespace {

// Parses the options' text into a SampleRequest, loads the file for its joint matrix, prepares a
// sampler and streams the draws to disk with the tables that describe them. Registration only
// binds the command line to a shared SampleOptions, and the work runs when the returned function
// is called. Control then goes through prepare_samples, whose result supplies the sampler, the
// factor, the eigenvalues and the record. The thread limit has to be set before that step, and the
// commit has to be the last one.
enum class Repair { Higham, Clip, None };

struct SampleOptions : FileOptions {
  // Kept as text until sample() parses them, so a seed can use the full 64 bits and a bad value
  // gets the message of whole_number.
  std::string samples, seed;
  joint::Distribution distribution = joint::Distribution::Normal;
  bool lhs = false;
  Repair repair = Repair::None;
  int jobs = 0;
  std::string folder;
};

// The whole text has to be digits: "12x" stops the parse before the end, "-5" and an empty text
// fail at the start, and a number beyond 64 bits sets r.ec. The limit `most` itself is accepted.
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

void sample(const SampleOptions& o) {
  const std::uint64_t N = whole_number(o.samples, "-n", kMostSampledValues);
  // whole_number lets 0 through because a seed may be 0, so the lower bound of -n is checked here.
  if (N == 0)
    usage_error("-n 0: a whole number from 1 to " + std::to_string(kMostSampledValues) +
                " expected");
  SampleRequest request;
  request.samples = N;
  request.seed = whole_number(o.seed, "--seed", UINT64_MAX);
  request.distribution = o.distribution;
  request.latin_hypercube = o.lhs;
  // With Repair::None the request's repair is left unset, which is how an indefinite matrix comes
  // to be refused.
  if (o.repair != Repair::None) {
    request.repair =
        o.repair == Repair::Clip ? joint::RepairMethod::Clip : joint::RepairMethod::Higham;
  }
  request.jobs = o.jobs > 0 ? o.jobs : usable_cores();
  linalg::set_thread_limit(request.jobs);  // the check and repair before the draws too
  request.selection = o.selection;
  const CovarianceFile file = load_for_joint(o);
  const PreparedSamples p = prepare_samples(file, request);
  for (const std::string& repair : p.repairs) print_report("covtool sample: " + repair);
  const auto rows = static_cast<std::uint64_t>(p.joint.matrix.order());

  // The files, each through a temporary file put in place once all are written.
  make_folder(o.folder);
  OutputFiles out;
  std::FILE* stream = out.add_stream(o.folder + "/samples.npy");
  auto put = [&](const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
      io_failure(o.folder + "/samples.npy: cannot be written");
    }
  };
  // The header states the shape before any value exists, so the draws must add up to it: 1000
  // samples of 3 rows need exactly 3000 values after it.
  put(npy_header({N, rows}));
  std::string bytes;
  // The batch's position is ignored and its values are appended as they come, so the file's order
  // is the order of these calls. The one buffer is reused between them, which also means that
  // calls must not overlap.
  p.sampler->draw_all(static_cast<std::int64_t>(N), request.jobs,
                      [&](std::int64_t, std::span<const double> values) {
                        bytes.clear();
                        append_npy_values(bytes, values);
                        put(bytes);
                      });
  out.add(o.folder + "/index.csv", joint_rows_csv(file, p.joint.matrix));
  out.add(o.folder + "/factor.npy", npy_bytes(p.factor_rows, {rows, p.rank}));
  out.add(o.folder + "/eigenvalues.npy",
          npy_bytes(p.decomposition.values, {p.decomposition.values.size()}));
  out.add(o.folder + "/sampling.json", p.record);
  out.commit();
}

}  // namespace

Command add_sample_command(CLI::App& app) {
  // Shared because the parser writes into the options after this function has returned, and the
  // command's function reads them later still.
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
  add_jobs_option(*command, options->jobs, "threads that draw the samples (default: all cores)");
  command->add_option("-o,--output", options->folder, "the folder of the files (made when missing)")
      ->required();
  return {command, [options] { sample(*options); }};
}

}  // namespace cov::tool
