/*
 * Defines the info, export and convert subcommands and the reading of input they share. Each
 * registers options bound to a heap-held struct and returns the subcommand with an action to run
 * once parsing has filled that struct. The actions of info and export first ask sensitivities
 * about the file and otherwise go through load, which reads a covariance file and narrows it to
 * the chosen materials and reactions; convert goes straight to load. Number lists stay text until
 * load parses them, so a bad list is reported by the action.
 */
#include "tool/commands.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

#include "records/text_io.hpp"
#include "runtime/stop.hpp"
#include "tool/export.hpp"
#include "tool/info.hpp"
#include "tool/output_file.hpp"
#include "tool/sensitivities.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"
#include "tool/write_tape.hpp"

namespace cov::tool {

namespace {

// The whole text must be one int in range: from_chars reports overflow through ec, and the pointer
// test refuses trailing characters. So "12x" and an empty text give nullopt, while "-5" gives -5.
std::optional<int> number(std::string_view s) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

// Expands the lists in the order given and keeps duplicates: "1,51-53" becomes 1, 51, 52, 53. The
// option name serves only the error message.
std::vector<int> parse_numbers(const std::vector<std::string>& lists, std::string_view option) {
  std::vector<int> numbers;
  for (const std::string& list : lists) {
    std::string_view rest = list;
    while (true) {
      const std::size_t comma = rest.find(',');
      std::string_view item = rest.substr(0, comma);
      // The search starts at the second character so that a leading minus stays part of the
      // number. In "51-77" the dash is at index 2, giving 51 and 77; without a dash, substr takes
      // the whole item and the range holds one number.
      const std::size_t dash = item.find('-', 1);
      std::optional<int> first = number(item.substr(0, dash));
      std::optional<int> last =
          dash == std::string_view::npos ? first : number(item.substr(dash + 1));
      // An empty item, as in "1,,2" or after a final comma, fails here because number finds no
      // digits in it. The limit on the span bounds how many numbers one short item can add.
      if (!first || !last || *last < *first || *last - *first > 100000) {
        io_failure(std::string(option) + " " + list + ": numbers such as 1,2,4 or ranges such as " +
                   "51-77 expected, not \"" + std::string(item) + "\"");
      }
      for (int v = *first; v <= *last; ++v) numbers.push_back(v);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  return numbers;
}

void add_file_options(CLI::App& command, FileOptions& options) {
  command.add_option("FILE", options.path, "covariance file (any kind covtool reads)")->required();
  // Each occurrence takes one value; a vector option would otherwise go on taking the words after
  // it, FILE among them. TakeAll keeps the repeats, so --mat 1 --mat 2 gives two lists.
  command.add_option("--mat", options.mats, "keep the cases of these materials (MAT numbers)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      .add_option("--mt", options.mts,
                  "keep the cases whose two reactions are among these MT numbers "
                  "(1,2,4 or 51-77)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_flag("--absolute", options.read.absolute,
                   "the ENDF-6 tape holds absolute covariances (made relative with its "
                   "cross sections)");
  command.add_flag("--correlation", options.read.correlation,
                   "the ENDF-6 tape holds correlations (covregrid's MODE 4)");
  command.add_option("--cases", options.read.cases_path,
                     "case file of a covregrid library (default: FILE.cases)");
}

CovarianceFile load(const FileOptions& options) {
  Selection selection{parse_numbers(options.mats, "--mat"), parse_numbers(options.mts, "--mt")};
  CovarianceFile file = read_covariance_file(options.path, options.read);
  // Only a selection that leaves nothing of a file that had cases is an error; a file read without
  // cases is returned as it is.
  if (!file.cases.empty() && !selection.empty()) {
    select(file, selection);
    if (file.cases.empty()) {
      stop(options.path + ": no case of the materials and reactions selected (--mat, --mt)");
    }
  }
  return file;
}

// A sensitivity data file, which info and export read too; none for a file
// of another kind. The options of covariance files are refused with it.
std::optional<formats::SdfFile> sensitivities(const FileOptions& options) {
  if (recognise(options.path) != FileKind::Sdf) return std::nullopt;
  if (!options.mats.empty() || !options.mts.empty() || options.read.absolute ||
      options.read.correlation || !options.read.cases_path.empty()) {
    io_failure(options.path +
               ": a sensitivity data file (SDF); --mat, --mt, --absolute, --correlation and "
               "--cases are for covariance files");
  }
  return read_sensitivity_file(options.path);
}

Command add_info_command(CLI::App& app) {
  // The parser keeps references to the fields of this object and writes to them while parsing.
  // After this function returns, the shared_ptr captured by the action keeps the object alive, so
  // the returned Command must outlast the parse.
  auto options = std::make_shared<FileOptions>();
  CLI::App* info = app.add_subcommand("info", "what a covariance file holds, case by case");
  add_file_options(*info, *options);
  return {info, [options] {
            TextOut out(stdout, "standard output", 6);
            if (auto sdf = sensitivities(*options)) {
              write_sensitivity_info(out, options->path, *sdf);
            } else {
              write_info(out, load(*options));
            }
            out.flush();
          }};
}

Command add_export_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string folder;
    std::string format = "npy";
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "export", "every case as .npy or .csv files: deviations, relative covariance, correlation");
  add_file_options(*command, *options);
  command->add_option("-o,--output", options->folder, "folder of the files (made when missing)")
      ->required();
  command->add_option("--format", options->format, "npy (default) or csv")
      ->check(CLI::IsMember({"npy", "csv"}));
  return {command, [options] {
            const ExportFormat format =
                options->format == "csv" ? ExportFormat::Csv : ExportFormat::Npy;
            if (auto sdf = sensitivities(*options)) {
              export_sensitivities(*sdf, options->folder, format);
            } else {
              export_file(load(*options), options->folder, format);
            }
          }};
}

Command add_convert_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string to;
    std::string output;
    BoxerOptions boxer;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "convert", "write the file as BOXER, COVERX (text or binary) or an ENDF-6 tape");
  add_file_options(*command, *options);
  command->add_option("--to", options->to, "boxer, coverx, coverx-binary or endf")
      ->required()
      ->check(CLI::IsMember({"boxer", "coverx", "coverx-binary", "endf"}));
  command->add_option("-o,--output", options->output, "the file to write")->required();
  command->add_option("--digits", options->boxer.digits,
                      "BOXER: significant digits of the values, 3 to 8 (default 8: layout "
                      "code 14, (1P5E14.7); 4: code 10, (1P8E10.3))");
  command->add_flag("--correlation-boxes", options->boxer.correlations,
                    "BOXER: correlation matrices (ITYPE 4) in place of relative covariances");
  return {command, [options] {
            // The input is read and narrowed before the output is added, so a failed read or an
            // empty selection ends the action with no output stream opened.
            CovarianceFile file = load(*options);
            OutputFiles out(OutputFiles::Durable::Yes);
            std::FILE* stream = out.add_stream(options->output);
            if (options->to == "coverx-binary") {
              BinaryOut binary(stream, options->output, 30);
              write_coverx(file, binary);
              binary.flush();
            } else {
              TextOut text(stream, options->output, 30);
              if (options->to == "boxer") {
                write_boxer(file, options->boxer, text);
              } else if (options->to == "coverx") {
                write_coverx(file, text);
              } else {
                write_tape(file, text);
              }
              text.flush();
            }
            // Reached only when neither the writing nor the flush has thrown. The flush must come
            // first, so that what the writer still holds is in the stream before the commit.
            out.commit();
          }};
}

}  // namespace cov::tool
