// covtool fix: the joint matrix repaired (clip, higham or jitter) and written
// in any kind covtool writes, with a report of what changed.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "runtime/stop.hpp"
#include "tool/commands/commands.hpp"
#include "tool/commands/joint_input.hpp"
#include "tool/joint_repair.hpp"
#include "tool/npy.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

namespace {

// The kind a file is written as when --to does not say: its own, where
// covtool writes it.
WrittenKind own_kind(const CovarianceFile& file) {
  // Library and Sdf break out to the usage error below, the two kinds with no written counterpart.
  // A new FileKind needs a decision here: either its WrittenKind or the same break.
  switch (file.kind) {
    case FileKind::Boxer:
      return WrittenKind::Boxer;
    case FileKind::CoverxText:
      return WrittenKind::Coverx;
    case FileKind::CoverxBinary:
      return WrittenKind::CoverxBinary;
    case FileKind::EndfTape:
      return WrittenKind::Endf;
    case FileKind::Hdf5:
      return WrittenKind::Hdf5;
    case FileKind::Library:
    case FileKind::Sdf:
      break;
  }
  usage_error(file.path + ": covtool writes no file of its kind; name the kind of the " +
              "repaired file with --to boxer, coverx, coverx-binary, endf or hdf5");
}

// Looks the kind up backwards in kWrittenKinds, the table --to is read from, so the word in the
// JSON report is one that --to accepts. A kind outside the table gives an empty view.
std::string_view kind_word(WrittenKind k) {
  for (const auto& [word, kind] : kWrittenKinds)
    if (kind == k) return word;
  return {};
}

}  // namespace

// The run loads the file, builds its joint matrix and takes the spectrum of it. That spectrum
// decides between writing the file as it was and repairing it first. The text and the JSON report
// grow along both branches and are put out at the end, after the covariance file.
Command add_fix_command(CLI::App& app) {
  struct Options : FileOptions {
    // Only a starting value: --method is required, so the parse replaces it.
    joint::RepairMethod method = joint::RepairMethod::Higham;
    // Empty when --to is not given. The kind is then taken from the file, which is known only
    // after loading.
    std::optional<WrittenKind> to;
    std::string output, report, matrix;
    double tolerance = joint::RepairOptions{}.tolerance;
    BoxerOptions boxer;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "fix",
      "the joint matrix made positive semi-definite (clip, higham or jitter) and written as a "
      "covariance file, with a report of what changed");
  add_file_options(*command, *options);
  add_choice(*command, "--method", options->method,
             {{"clip", joint::RepairMethod::Clip},
              {"higham", joint::RepairMethod::Higham},
              {"jitter", joint::RepairMethod::Jitter}},
             "clip: negative eigenvalues set to 0; higham: the nearest correlation matrix, "
             "deviations kept; jitter: a multiple of the identity added")
      ->required();
  command->add_option("-o,--output", options->output, "the repaired file")->required();
  // Built in the order of kWrittenKinds, so the index k that the callback receives is also the
  // index into that table. Filtering or sorting this list would make --to pick the wrong kind.
  std::vector<std::string> kinds;
  for (const auto& kind : kWrittenKinds) kinds.push_back(kind.first);
  add_word_option(
      *command, "--to", kinds,
      [o = options.get()](std::size_t k) { o->to = kWrittenKinds[k].second; },
      "boxer, coverx, coverx-binary, endf or hdf5 (default: the kind of FILE)");
  command
      ->add_option("--tolerance", options->tolerance,
                   "higham: the relative change between iterations at which they end "
                   "(default 1e-8)")
      ->check(CLI::Range(1e-15, 1e-2));
  command->add_option("--report", options->report, "the change report as JSON, to this file");
  command->add_option("--matrix", options->matrix,
                      "the repaired joint matrix as .npy (float64, rows as covtool sample's "
                      "index.csv names them), to this file");
  add_int_option(*command, "--digits", options->boxer.digits, 3, 8,
                 "BOXER: significant digits of the values, 3 to 8 (default 8)");
  return {command, [options] {
            const CovarianceFile file = load_for_joint(*options);
            // Settled before the joint matrix is built, so a kind that covtool cannot write is
            // refused before the spectrum and the repair are computed.
            const WrittenKind to = options->to ? *options->to : own_kind(file);
            const StoredPrecision precision = stored_precision(file);
            const JointOfFile joint = joint_of(file, std::nullopt, &precision);
            // A reference to the matrix as read. It stays unchanged through the repair, because
            // repair_text() and repair_json() set the outcome against it.
            const joint::JointMatrix& m = joint.matrix;

            std::string text = file.path + ": joint relative covariance matrix of " +
                               std::to_string(m.reactions.size()) +
                               (m.reactions.size() == 1 ? " reaction x " : " reactions x ") +
                               std::to_string(m.groups) + " groups, order " +
                               std::to_string(m.order()) + "\n";
            for (const std::string& note : joint.notes) text += "  note: " + note + "\n";
            // Starts as the matrix as read and is replaced only in the repair branch, so --matrix
            // gets the right values whichever branch runs.
            linalg::Matrix written = m.covariance;
            JsonWriter json;
            json.begin_object();
            json.key("file").value(file.path);
            json.key("output").value(options->output);
            json.key("to").value(kind_word(to));
            const joint::SpectrumReport before = spectrum_of(joint);
            // The test allows for round-off: a matrix with, say, 2 negative eigenvalues inside the
            // bound counts as semi-definite. The report then has "repaired" false and
            // "negative_within_round_off" 2, and --method is not applied.
            if (before.semi_definite_within_rounding()) {
              // Nothing to repair: the file as it was, and the note.
              write_as(file, to, options->output, options->boxer);
              text += "  positive semi-definite within round-off (" +
                      std::to_string(before.inertia.negative) +
                      " negative eigenvalues, all within the round-off bound): written "
                      "unchanged\n";
              json.key("repaired").value(false);
              json.key("negative_within_round_off").value(before.inertia.negative);
            } else {
              joint::RepairOptions repair;
              repair.method = options->method;
              repair.tolerance = options->tolerance;
              const RepairOutcome r = repair_joint(joint, before, repair);
              // A copy of the whole joint matrix in which only the covariance is replaced, so the
              // reactions and groups that place each block in its case stay those of the file.
              joint::JointMatrix repaired = m;
              repaired.covariance = r.repaired.covariance;
              written = r.repaired.covariance;
              write_as(with_joint_cases(file, repaired), to, options->output, options->boxer);
              text += repair_text(r, m);
              json.key("repaired").value(true);
              repair_json(json, r, m);
            }
            json.end_object();
            // The report and the matrix are optional: an empty path means that the option was not
            // given. Both come after the covariance file in either branch.
            if (!options->report.empty()) write_file(options->report, json.text());
            if (!options->matrix.empty()) {
              // Symmetric: column by column is row by row.
              const auto n = static_cast<std::size_t>(written.rows());
              write_file(options->matrix, npy_bytes(written.values(), {n, n}));
            }
            // Printed last, so the text on standard output appears only when the writes above have
            // returned.
            print_report(text);
          }};
}

}  // namespace cov::tool
