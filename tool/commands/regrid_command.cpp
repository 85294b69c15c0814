// covtool regrid FILE --groups NAME|PATH -o OUT: every selected case of any
// file covtool reads, onto a named structure or one read from a file of
// boundaries, by covregrid's union grid, clipping and collapse. A library
// (MODE 0-2) or a tape (MODE 3/4) holds covregrid's records for the
// equivalent deck; BOXER and COVERX files are written from the regridded
// model.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "endf/covout.hpp"
#include "formats/case_file.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "regrid/matass.hpp"
#include "regrid/output.hpp"
#include "regrid/state.hpp"
#include "runtime/stop.hpp"
#include "structures/choice.hpp"
#include "tool/commands/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/progress.hpp"
#include "tool/regrid_cases.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

enum class RegridTo { Library, Boxer, Coverx, CoverxBinary, Endf, Hdf5 };

// The title a library's header holds, and the part of a tape's first line.
constexpr std::size_t kLibraryTitle = 80, kTapeTitle = 66;

struct Options : FileOptions {
  std::string groups;
  std::string output;
  RegridTo to = RegridTo::Library;
  int mode = -1;  // none given
  std::string title;
  std::optional<double> lowest;
  RegridOptions weights;
};

// The MODE of a library (0-2) or a tape (3, 4); none for the other files.
std::string check_mode(const Options& o) {
  if (o.mode < 0) return {};
  const std::string given = "--mode " + std::to_string(o.mode);
  switch (o.to) {
    case RegridTo::Library:
      if (o.mode > 2)
        return given + ": a library is written in MODE 0, 1 or 2 (3 and 4: --to endf)";
      return {};
    case RegridTo::Endf:
      if (o.mode < 3) return given + ": a tape is written in MODE 3 or 4 (0 to 2: --to library)";
      return {};
    default:
      return given + ": only for --to library (0-2) and --to endf (3, 4)";
  }
}

// What the options say together, before any file is opened.
void check_options(const Options& o) {
  std::string error = check_mode(o);
  if (error.empty()) error = weight_options_error(o.weights);
  if (error.empty() && o.lowest && !(std::isfinite(*o.lowest) && *o.lowest > 0)) {
    error = "--lowest: a positive energy in eV expected";
  }
  const std::size_t most = o.to == RegridTo::Endf ? kTapeTitle : kLibraryTitle;
  if (error.empty() && o.title.size() > most) {
    error = "--title: at most " + std::to_string(most) + " characters for this file, not " +
            std::to_string(o.title.size());
  }
  if (!error.empty()) throw CLI::ValidationError(error);
}

// The structure of --groups, its lowest boundary replaced by --lowest.
structures::ChosenStructure output_structure(const Options& o) {
  return regrid_structure(structures::choose_structure(o.groups), o.lowest,
                          {"--groups " + o.groups, "--lowest "});
}

// "covtool regrid of FILE onto NAME, WEIGHTS", or without its first words
// where it would not fit; the file's name cut short where even that would
// not.
std::string default_title(const Options& o, const structures::ChosenStructure& s,
                          const RegridSummary& summary, std::size_t most) {
  const std::string weights = summary.weight == Weight::Lethargy
                                  ? "lethargy weights"
                                  : "cross-section weights, " + summary.flux;
  const std::string tail = " onto " + s.name + ", " + weights;
  const std::string name = std::filesystem::path(o.path).filename().string();
  const std::string head = "covtool regrid of ";
  if (head.size() + name.size() + tail.size() <= most) return head + name + tail;
  if (name.size() + tail.size() <= most) return name + tail;
  return (name.substr(0, most > tail.size() ? most - tail.size() : 0) + tail).substr(0, most);
}

// The ZA of a material: the file's, or covregrid's from the MAT number.
float za_of(const CovarianceFile& file, int MAT) {
  if (const Material* m = file.material(MAT); m && m->ZA != 0) return static_cast<float>(m->ZA);
  regrid::Material m;
  m.MATD = MAT;
  regrid::identify_material(m);
  return m.ZA;
}

void report(const RegridSummary& summary) {
  for (const std::string& note : summary.notes) {
    std::fprintf(stderr, "covtool regrid: %s\n", note.c_str());
  }
}

void write_library(const Options& o, const CovarianceFile& file, FileRegridder& regridder,
                   const std::string& title) {
  const int MODE = o.mode < 0 ? 1 : o.mode;
  OutputFiles out(OutputFiles::Durable::Yes);
  // The case file is put in place first, stamped with the library once that
  // is complete (formats/case_file.hpp).
  std::FILE* cases_file = out.add_stream(o.output + ".cases");
  std::FILE* library_file = out.add_stream(o.output);
  BinaryOut library(library_file, o.output, 10);
  TextOut cases(cases_file, o.output + ".cases", 11);
  regrid::write_header(library, padded(title, kLibraryTitle), regridder.grid());
  formats::write_library_stamp(cases, {});
  formats::write_case_header(cases);
  const std::string case_title(80, '\0');  // as a case of covregrid's file input has it
  Progress progress("covtool regrid: case", regridder.cases());
  for (std::size_t k = 0; k < regridder.cases(); ++k) {
    const Case& c = file.cases[k];
    const int ICAS = static_cast<int>(k) + 1;
    regrid::write_case(library, MODE, regridder.output_groups(), ICAS, case_title,
                       regridder.regrid(k));
    formats::write_case_line(
        cases, {ICAS, c.MAT, za_of(file, c.MAT), c.MT, c.MT1, MODE, regridder.output_groups(),
                std::string(formats::case_input_kind(file.kind)), title});
    progress.at(k + 1);
  }
  library.flush();
  cases.flush();
  std::fflush(library_file);
  std::fflush(cases_file);
  formats::stamp_case_file(cases_file, library_file, o.output + ".cases");
  out.commit();
}

// covregrid's tape holds one material, whose cases pair its own reactions.
int tape_material(const CovarianceFile& file) {
  std::set<int> mats;
  for (const Case& c : file.cases) {
    if (!c.identified) {
      io_failure(file.path + ": its cases do not name their reactions (a library without its " +
                 "case file); a tape needs them");
    }
    mats.insert(c.MAT);
    mats.insert(c.MAT1);
  }
  if (mats.size() != 1) {
    usage_error(file.path + ": a tape of covregrid holds one material, and the cases selected " +
                "pair " + std::to_string(mats.size()) + "; choose one with --mat");
  }
  return *mats.begin();
}

void write_endf(const Options& o, const CovarianceFile& file, FileRegridder& regridder,
                const std::string& title) {
  const int MODE = o.mode < 0 ? 3 : o.mode;
  const int MAT = tape_material(file);
  std::vector<int> MTS, MTS2;
  for (const Case& c : file.cases) {
    MTS.push_back(c.MT);
    MTS2.push_back(c.MT1);
  }
  // covregrid has no atomic weight ratio for file input: 0 on its tape.
  const endf::Material material{MAT, za_of(file, MAT), 0.0f};
  OutputFiles out(OutputFiles::Durable::Yes);
  TextOut text(out.add_stream(o.output), o.output, 10);
  endf::CovarianceTape tape(&text, false, padded(title, kTapeTitle));
  Progress progress("covtool regrid: case", regridder.cases());
  for (std::size_t k = 0; k < regridder.cases(); ++k) {
    regrid::write_tape_case(tape, MODE, static_cast<int>(k) + 1, material, MTS, MTS2,
                            regridder.grid(), regridder.regrid(k));
    progress.at(k + 1);
  }
  text.flush();
  out.commit();
}

// The writer of the outputs that are not covregrid's own (library, tape).
WrittenKind written_kind(RegridTo to) {
  switch (to) {
    case RegridTo::Boxer:
      return WrittenKind::Boxer;
    case RegridTo::Coverx:
      return WrittenKind::Coverx;
    case RegridTo::CoverxBinary:
      return WrittenKind::CoverxBinary;
    case RegridTo::Hdf5:
      return WrittenKind::Hdf5;
    default:
      break;
  }
  throw std::logic_error("covregrid's own output has no model writer");
}

void write_model(const Options& o, FileRegridder& regridder, const std::string& title) {
  Progress progress("covtool regrid: case", regridder.cases());
  Regridded r = regrid_cases(regridder, [&](std::size_t done) { progress.at(done); });
  r.file.title = title;
  write_as(r.file, written_kind(o.to), o.output);
}

void run(const Options& o) {
  const structures::ChosenStructure structure = output_structure(o);
  const CovarianceFile file = load(o);
  if (file.cases.empty()) stop(o.path + ": no covariance case to regrid");
  FileRegridder regridder(file, structure.boundaries, o.weights);
  const std::size_t most = o.to == RegridTo::Endf ? kTapeTitle : kLibraryTitle;
  const std::string title =
      o.title.empty() ? default_title(o, structure, regridder.summary(), most) : o.title;
  std::fprintf(stderr, "covtool regrid: %s onto %s (%d groups), %s\n", o.path.c_str(),
               structure.name.c_str(), regridder.output_groups(),
               regridder.summary().describe().c_str());
  switch (o.to) {
    case RegridTo::Library:
      write_library(o, file, regridder, title);
      break;
    case RegridTo::Endf:
      write_endf(o, file, regridder, title);
      break;
    default:
      write_model(o, regridder, title);
      break;
  }
  report(regridder.summary());
}

}  // namespace

Command add_regrid_command(CLI::App& app) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "regrid", "the cases onto another group structure, by covregrid's union grid and collapse");
  add_file_options(*command, *options);
  command
      ->add_option("--groups", options->groups,
                   "the output structure: a name (covtool groups lists them) or a file of "
                   "boundaries in eV (text, CSV or .npy)")
      ->required();
  command->add_option("-o,--output", options->output, "the file to write")->required();
  add_choice(*command, "--to", options->to,
             {{"library", RegridTo::Library},
              {"boxer", RegridTo::Boxer},
              {"coverx", RegridTo::Coverx},
              {"coverx-binary", RegridTo::CoverxBinary},
              {"endf", RegridTo::Endf},
              {"hdf5", RegridTo::Hdf5}},
             "library (default: covregrid's binary library and its case file), boxer, coverx, "
             "coverx-binary, endf (covregrid's tape) or hdf5");
  add_int_option(*command, "--mode", options->mode, 0, 4,
                 "covregrid's MODE: 0 relative covariances, 1 deviations and covariances "
                 "(default for a library), 2 deviations and correlations; 3 covariances "
                 "(default for a tape), 4 correlations");
  command->add_option("--title", options->title,
                      "the title of the output (default: the file, the structure and the weights)");
  command->add_option("--lowest", options->lowest,
                      "replaces the lowest boundary of the structure (eV), e.g. a 0 eV one");
  add_weight_options(*command, options->weights);
  command->parse_complete_callback([options] { check_options(*options); });
  return {command, [options] { run(*options); }};
}

}  // namespace cov::tool
