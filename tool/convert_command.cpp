// covtool convert FILE --to KIND -o OUT: the file as BOXER, COVERX (text or
// binary) or an ENDF-6 tape.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "tool/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"
#include "tool/write_tape.hpp"

namespace cov::tool {

// Loads a covariance file and writes it in the form chosen by --to. This table ties each word of
// the option to a kind, and write_as picks the stream wrapper and the writer by that kind. Output
// goes through an OutputFiles whose commit comes last, after the wrapper has been flushed.
const std::vector<std::pair<std::string, WrittenKind>> kWrittenKinds = {
    {"boxer", WrittenKind::Boxer},
    {"coverx", WrittenKind::Coverx},
    {"coverx-binary", WrittenKind::CoverxBinary},
    {"endf", WrittenKind::Endf}};

void write_as(const CovarianceFile& file, WrittenKind to, const std::string& output,
              const BoxerOptions& boxer) {
  OutputFiles out(OutputFiles::Durable::Yes);
  std::FILE* stream = out.add_stream(output);
  if (to == WrittenKind::CoverxBinary) {
    BinaryOut binary(stream, output, 30);
    write_coverx(file, binary);
    // The flush passes on what the wrapper still holds, so it must come before the commit; the
    // text branch does the same.
    binary.flush();
  } else {
    TextOut text(stream, output, 30);
    if (to == WrittenKind::Boxer) {
      write_boxer(file, boxer, text);
    } else if (to == WrittenKind::Coverx) {
      write_coverx(file, text);
    } else {
      // Endf arrives here as the remaining kind. A kind added to WrittenKind would be written as a
      // tape too, unless it gets a branch of its own.
      write_tape(file, text);
    }
    text.flush();
  }
  out.commit();
}

Command add_convert_command(CLI::App& app) {
  struct Options : FileOptions {
    // --to is required, so this value only stands until the command line is parsed.
    WrittenKind to = WrittenKind::Boxer;
    std::string output;
    BoxerOptions boxer;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "convert", "write the file as BOXER, COVERX (text or binary) or an ENDF-6 tape");
  add_file_options(*command, *options);
  add_choice(*command, "--to", options->to, kWrittenKinds, "boxer, coverx, coverx-binary or endf")
      ->required();
  command->add_option("-o,--output", options->output, "the file to write")->required();
  add_int_option(*command, "--digits", options->boxer.digits, 3, 8,
                 "BOXER: significant digits of the values, 3 to 8 (default 8: layout "
                 "code 14, (1P5E14.7); 4: code 10, (1P8E10.3))");
  command->add_flag("--correlation-boxes", options->boxer.correlations,
                    "BOXER: correlation matrices (ITYPE 4) in place of relative covariances");
  command->add_flag("--derived-deviations", options->boxer.derived_deviations,
                    "BOXER: relative standard deviations (ITYPE 2) also where the file does not "
                    "store them, from the diagonal of the covariances");
  // The BOXER options are passed for every kind but used only for Boxer, so --digits with --to
  // coverx changes nothing.
  return {command,
          [options] { write_as(load(*options), options->to, options->output, options->boxer); }};
}

}  // namespace cov::tool
