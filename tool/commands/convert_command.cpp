// covtool convert FILE --to KIND -o OUT: the file as BOXER, COVERX (text or
// binary), an ENDF-6 tape or HDF5.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <memory>

#include "records/binary.hpp"
#include "records/formatted.hpp"
#include "records/text_io.hpp"
#include "tool/commands/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"
#include "tool/write_tape.hpp"
#include "tool/written_definiteness.hpp"

namespace cov::tool {

// The order here is the order of the words in the message for an unknown kind. A new kind also
// needs its branch in write_as, where whatever is not named goes to the tape writer, and its case
// in value_form.
const std::vector<std::pair<std::string, WrittenKind>> kWrittenKinds = {
    {"boxer", WrittenKind::Boxer},
    {"coverx", WrittenKind::Coverx},
    {"coverx-binary", WrittenKind::CoverxBinary},
    {"endf", WrittenKind::Endf},
    {"hdf5", WrittenKind::Hdf5}};

// HDF5 goes to a writer that takes the path itself. The other kinds share one stream, wrapped for
// binary or for text, and one commit at the end.
void write_as(const CovarianceFile& file, WrittenKind to, const std::string& output,
              const BoxerOptions& boxer, const Hdf5Options& hdf5) {
  if (to == WrittenKind::Hdf5) return write_hdf5(file, output, hdf5);
  OutputFiles out(OutputFiles::Durable::Yes);
  std::FILE* stream = out.add_stream(output);
  if (to == WrittenKind::CoverxBinary) {
    BinaryOut binary(stream, output, 30);
    write_coverx(file, binary);
    binary.flush();
  } else {
    TextOut text(stream, output, 30);
    if (to == WrittenKind::Boxer) {
      write_boxer(file, boxer, text);
    } else if (to == WrittenKind::Coverx) {
      write_coverx(file, text);
    } else {
      write_tape(file, text);
    }
    text.flush();
  }
  // Must follow the flush, so that the wrapper's buffered output is in the stream before the file
  // is put in place. An exception from a writer skips this step.
  out.commit();
}

namespace {

// How the chosen form writes a matrix element, as its reader gets it back;
// its name, and what keeps more digits.
struct ValueForm {
  std::string name;
  // Appended to the warning as it stands, so it brings its own "; "; empty where there is no
  // advice to give.
  std::string more;
  std::function<double(double)> as_read;
};

// Pairs the words for a format with the function that maps a value to what a reader of that format
// gets back. This lets definiteness be judged without reading the output again.
ValueForm value_form(WrittenKind to, const BoxerOptions& boxer) {
  switch (to) {
    case WrittenKind::Boxer: {
      // Correlations with --digits 4 are described by decimals, other cases by significant digits.
      // Relative covariances with 4 digits read "BOXER, 4 significant digits; --digits 8 keeps
      // more".
      const bool decimals = boxer.correlations && boxer.digits == 4;
      return {"BOXER, " + std::to_string(boxer.digits) +
                  (decimals ? " decimals" : " significant digits"),
              boxer.digits < 8 ? "; --digits 8 keeps more" : "",
              [boxer](double v) { return boxer_value_as_read(v, boxer); }};
    }
    case WrittenKind::Coverx:
      return {"COVERX text, 4 significant digits", "; --to coverx-binary keeps more",
              [](double v) { return coverx_value_as_read(v, CoverxForm::Text); }};
    case WrittenKind::CoverxBinary:
      return {"COVERX binary, 4-byte reals", "",
              [](double v) { return coverx_value_as_read(v, CoverxForm::Binary); }};
    case WrittenKind::Hdf5:
      return {"HDF5, the values themselves", "", [](double v) { return v; }};
    case WrittenKind::Endf:
      // Leaves the switch for the return below, which also gives the function a result on every
      // path.
      break;
  }
  return {"an ENDF-6 tape, 7 significant digits", "", tape_value_as_read};
}

// One line on standard error for each self-covariance that the digits of
// the written file turn indefinite.
void warn_of_lost_definiteness(const CovarianceFile& file, WrittenKind to,
                               const BoxerOptions& boxer) {
  const ValueForm form = value_form(to, boxer);
  // Only BOXER output can hold correlations in place of covariances, so the flag counts for that
  // kind alone. It selects both the matrices tested and the word in the message.
  const bool correlations = to == WrittenKind::Boxer && boxer.correlations;
  static const Layout kRatio("(1PE10.2)");
  for (const LostDefiniteness& lost : definiteness_lost(file, correlations, form.as_read)) {
    const Case& c = *lost.c;
    const std::string line =
        "covtool convert: warning: " + file.path + ", MAT " + std::to_string(c.MAT) + ", MT " +
        std::to_string(c.MT) + ": the " + (correlations ? "correlation" : "self-covariance") +
        " is positive semi-definite (smallest eigenvalue " +
        formatted_field(kRatio, {lost.before}) + " of the trace) and indefinite as written in " +
        form.name + " (" + formatted_field(kRatio, {lost.after}) + " of the trace)" + form.more;
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

// As the parser writes into the options after this function returns, they live in a shared pointer
// that the returned closure holds. The Command must therefore be kept through parsing.
Command add_convert_command(CLI::App& app) {
  struct Options : FileOptions {
    WrittenKind to = WrittenKind::Boxer;
    std::string output;
    BoxerOptions boxer;
    Hdf5Options hdf5;
    Hdf5OptionsGiven hdf5_given;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "convert", "write the file as BOXER, COVERX (text or binary), an ENDF-6 tape or HDF5");
  add_file_options(*command, *options);
  add_choice(*command, "--to", options->to, kWrittenKinds,
             "boxer, coverx, coverx-binary, endf or hdf5")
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
  options->hdf5_given = add_hdf5_options(*command, options->hdf5);
  return {command, [options] {
            // Comes first, so that HDF5 options given for another kind are refused before the
            // input is read or an output begun.
            options->hdf5_given.check(options->to == WrittenKind::Hdf5);
            // The index alone is read here, which leaves the matrices to be loaded as the writer
            // and the definiteness test need them, instead of all at once.
            const CovarianceFile file = load_index(*options);
            // The file is written before the warnings are worked out. A warning therefore does not
            // hold back the output, and the command sets no status of its own, so the run still
            // ends with 0.
            write_as(file, options->to, options->output, options->boxer, options->hdf5);
            // HDF5 keeps every value as it is.
            if (options->to != WrittenKind::Hdf5) {
              warn_of_lost_definiteness(file, options->to, options->boxer);
            }
          }};
}

}  // namespace cov::tool
