// covtool sandwich: the uncertainty of a response from the sensitivity
// profiles of an SDF and the covariances of any files covtool reads, each
// regridded onto the SDF's groups by covregrid's method.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "runtime/stop.hpp"
#include "tool/commands/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/regrid_cases.hpp"
#include "tool/sandwich.hpp"
#include "tool/sandwich_report.hpp"
#include "tool/sensitivities.hpp"

namespace cov::tool {

namespace {

// Carries sensitivities and covariances through one pipeline: read everything, plan which
// reactions match, bring each covariance file onto the plan's groups, compute, then print. The
// plan is made before any regridding, so that only the cases it needs are converted. The lists of
// files, of needed reactions, of sources and of regridded files run in parallel, and position f
// means the same file in each. The report is built whole in memory before it goes to a file or to
// standard output. Registration fills a shared Options that the returned function reads later.
struct Options {
  std::string sdf;
  std::vector<std::string> covariances;
  std::vector<std::string> mats;
  bool self_only = false;
  bool outside_zero = false;
  SandwichFormat format = SandwichFormat::Text;
  std::string output;
  bool sensitivity_uncertainty = false;
  RegridOptions regrid;
  ReadOptions read;  // of every covariance file
};

// A ZA or a MAT: a whole number above 0.
std::optional<int> number(std::string_view s) {
  const std::optional<int> v = whole_int(s);
  return v && *v > 0 ? v : std::nullopt;
}

// "92238=9237", each of a list or of the option given again.
std::map<int, int> material_map(const std::vector<std::string>& entries) {
  // Repeating the same pair is harmless, while one ZA with two different materials is refused,
  // whether the entries come from one list or from several uses of the option.
  std::map<int, int> map;
  for (const std::string& list : entries) {
    // The bound includes list.size(), so an empty list or a trailing comma yields an empty entry,
    // which is refused below. In "92238=9237,94239=9437" the comma is at 10, so the first entry is
    // characters 0 to 9 and the next starts at 11.
    for (std::size_t at = 0; at <= list.size();) {
      std::size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      const std::string_view entry = std::string_view(list).substr(at, end - at);
      const std::size_t eq = entry.find('=');
      const std::optional<int> ZA = number(entry.substr(0, eq));
      // Without the test for npos, eq + 1 would wrap to 0 and the whole entry would be read as the
      // MAT.
      const std::optional<int> MAT =
          eq == std::string_view::npos ? std::nullopt : number(entry.substr(eq + 1));
      if (!ZA || !MAT) {
        usage_error("--mat " + std::string(entry) + ": ZA=MAT expected, such as 92238=9237");
      }
      // emplace leaves an existing entry alone, so `it` then points at the earlier material for
      // the comparison.
      if (auto [it, added] = map.emplace(*ZA, *MAT); !added && it->second != *MAT) {
        usage_error("--mat: ZA " + std::to_string(*ZA) + " given two materials");
      }
      at = end + 1;
    }
  }
  return map;
}

// Describes the file on its own groups, so it has to be called before the file is moved from or
// regridded. The boundaries must not be empty, as the first and last are read unchecked.
SandwichSource source_of(const CovarianceFile& f) {
  SandwichSource s;
  s.path = f.path;
  s.kind = kind_name(f.kind);
  s.groups = f.groups();
  s.low = f.boundaries.front();
  s.high = f.boundaries.back();
  return s;
}

void run(const Options& o) {
  // Checked before reading, so that a covariance file given in the SDF's place is answered with
  // the order of the arguments.
  if (recognise(o.sdf) != FileKind::Sdf) {
    io_failure(o.sdf + ": not a sensitivity data file (SDF); covtool sandwich SDF COVFILE ...");
  }
  const formats::SdfFile sdf = read_sensitivity_file(o.sdf);
  SandwichOptions options;
  options.mat_of_za = material_map(o.mats);
  options.self_only = o.self_only;
  options.outside_zero = o.outside_zero;
  options.sensitivity_uncertainty = o.sensitivity_uncertainty;

  std::vector<CovarianceFile> files;
  // A case file belongs to one library, so with none or with several among the covariance files it
  // would be unclear which one it describes. Other kinds of file may stand beside that library.
  if (!o.read.cases_path.empty()) {
    const auto libraries =
        std::count_if(o.covariances.begin(), o.covariances.end(),
                      [](const std::string& path) { return recognise(path) == FileKind::Library; });
    if (libraries != 1) {
      usage_error("--cases " + o.read.cases_path + ": the case file of one library, and " +
                  std::to_string(libraries) + " of the covariance files are libraries");
    }
  }
  for (const std::string& path : o.covariances) {
    files.push_back(read_covariance_file(path, o.read));
  }
  const SandwichPlan plan = plan_sandwich(sdf, o.sdf, files, options);
  if (plan.blocks.empty()) {
    // The likeliest cause first: a file that does not name its reactions, or
    // names its materials by MAT only.
    const LeftOut* cause = nullptr;
    // No break here: the last reason of this kind is kept, and the next loop may still replace it.
    for (const LeftOut& l : plan.left_out) {
      if (l.reason.find("gives no ZA") != std::string::npos) cause = &l;
    }
    // Unnamed cases outrank a missing ZA, so the first such entry overwrites whatever the loop
    // above found.
    for (const LeftOut& l : plan.left_out) {
      if (l.reason == kUnnamedCases) {
        cause = &l;
        break;
      }
    }
    // Only a fallback: once a cause is set the others are passed over, so the first reason that
    // begins with "no " is kept. These searches depend on the wording of the plan's reasons, and a
    // changed wording there changes which cause is shown.
    for (const LeftOut& l : plan.left_out) {
      if (!cause && l.reason.starts_with("no ")) cause = &l;
    }
    std::string why = o.sdf + ": no profile is matched to covariances of the files";
    if (cause) why += " (" + cause->what + ": " + cause->reason + ")";
    stop(why);
  }

  // Each file onto the SDF's groups: the cases of the reactions that enter.
  std::vector<CovarianceFile> regridded;
  std::vector<SandwichSource> sources;
  for (std::size_t f = 0; f < files.size(); ++f) {
    // The reference is good for this round only, since the next emplace_back may move the
    // elements.
    SandwichSource& source = sources.emplace_back(source_of(files[f]));
    source.used = !plan.needed[f].empty();
    // The plan no longer needs the file: its other cases go at once.
    CovarianceFile needed = std::move(files[f]);
    // Done ahead of the regrid, so that no time goes into cases that the sandwich does not use.
    keep_reactions(needed, plan.needed[f]);
    // A file on the SDF's groups already is taken as it is: a regrid would
    // round its values to 4-byte reals and clip its correlations.
    if (same_boundaries(needed.boundaries, plan.boundaries) || needed.cases.empty()) {
      // A file with no cases left also gets the plan's boundaries and is still pushed. Skipping it
      // would shift the later files: with three files and the second unused, the third must stay
      // at position 2.
      needed.boundaries = plan.boundaries;
      regridded.push_back(std::move(needed));
      continue;
    }
    Regridded r = regrid_cases(needed, plan.boundaries, o.regrid);
    // Warnings go to standard error, which keeps them out of a report written to standard output.
    for (const std::string& line : r.warnings) std::fprintf(stderr, "covtool: %s\n", line.c_str());
    source.regridded = true;
    source.weights = r.summary.describe();
    regridded.push_back(std::move(r.file));
  }
  const SandwichResult result = compute_sandwich(plan, regridded, options);

  const SandwichFormat format = o.format;
  TextOut text;
  write_sandwich(text, {o.sdf, &sdf, sources, &plan, &result, &options}, format);
  // The CSV output does not list what was left out, so a count is given on standard error instead.
  if (format == SandwichFormat::Csv && !plan.left_out.empty()) {
    std::fprintf(stderr,
                 "covtool: profiles and covariances are left out of the sandwich; the text and "
                 "JSON outputs list them (%zu lines)\n",
                 plan.left_out.size());
  }
  if (!o.output.empty()) {
    write_file(o.output, text.text());
    return;
  }
  TextOut out(stdout, "standard output", 6);
  out.put_all(text);
  out.flush();
}

}  // namespace

Command add_sandwich_command(CLI::App& app) {
  auto o = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "sandwich",
      "the relative uncertainty of a response: sensitivities of an SDF file through covariances");
  command->add_option("SDF", o->sdf, "the sensitivity data file")->required();
  command->add_option("COVFILE", o->covariances, "covariance files of any kind covtool reads")
      ->required();
  // expected(1) makes each --mat take one argument; a vector option would otherwise go on to
  // swallow the file names after it. TakeAll then lets the option be repeated.
  command
      ->add_option("--mat", o->mats,
                   "ZA=MAT: the material of a file that gives no ZA (92238=9237; a list or the "
                   "option again)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The callback gets the position of the word in the list, so k == 1 is "self"; reordering the
  // words would change the meaning. --outside works the same way.
  add_word_option(
      *command, "--pairs", {"all", "self"}, [o](std::size_t k) { o->self_only = k == 1; },
      "all (default): every pair of blocks; self: each with itself");
  add_word_option(
      *command, "--outside", {"nearest", "zero"}, [o](std::size_t k) { o->outside_zero = k == 1; },
      "nearest (default): groups outside a file's range take its nearest group's values, as "
      "covregrid does; zero: no covariance there");
  command->add_flag("--with-sensitivity-uncertainty", o->sensitivity_uncertainty,
                    "also the deviation that the statistical deviations of the sensitivities give");
  add_choice(*command, "--format", o->format,
             {{"text", SandwichFormat::Text},
              {"csv", SandwichFormat::Csv},
              {"json", SandwichFormat::Json}},
             "text (default), csv or json");
  command->add_option("-o,--output", o->output, "the file to write (default: standard output)");
  add_weight_options(*command, o->regrid);
  add_read_options(*command, o->read, ReadWith::NoCorrelation);
  // The weight options are checked together, which is only possible once all of them are parsed.
  // Throwing here reports a bad combination as a command-line error, before any file is read.
  command->parse_complete_callback([o] {
    if (const std::string error = weight_options_error(o->regrid); !error.empty()) {
      throw CLI::ValidationError(error);
    }
  });
  return {command, [o] { run(*o); }};
}

}  // namespace cov::tool
