// covtool groups: the named group structures, as a table or one of them as
// its boundaries (increasing, eV) in text, CSV or .npy.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "records/layout.hpp"
#include "records/output_buffer.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"
#include "structures/library.hpp"
#include "tool/commands/commands.hpp"
#include "tool/export.hpp"
#include "tool/npy.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

namespace {

// One line for each structure of the library. front() and back() serve as lowest and highest
// energy, which needs boundaries that are increasing and not empty.
void write_table(TextOut& out) {
  // Static, so the layout is built once, at the first call. The 1P scale puts one digit before the
  // point: 1e-5 prints as 1.0000E-05. The heading below is spaced by hand to these widths, so the
  // two must change together.
  static const Layout kRow("(1X,A24,I6,1P2E13.4,2X,A)");
  out.put(" NAME                    GROUPS  LOWEST (eV) HIGHEST (eV)  SOURCE");
  for (const structures::GroupStructure& s : structures::library()) {
    std::string name(s.name);
    // A Fortran A24 field sets a shorter text to the right; blanks added up to 24 characters keep
    // the names at the left. A longer name is cut to 24.
    name.resize(24, ' ');
    write(out, kRow, {name, s.groups(), s.boundaries.front(), s.boundaries.back(), s.source});
  }
}

enum class BoundaryFormat { Txt, Csv, Npy };

// The boundaries as the format asks: one a line after a '#' line that names
// the structure (txt), after the header "energy_eV" (csv, as export's
// groups.csv), or a .npy vector.
std::string boundaries_bytes(const structures::GroupStructure& s, BoundaryFormat format) {
  // A view of the structure's own boundaries, not a copy; the shape given to npy_bytes() counts
  // boundaries, not groups.
  const std::span<const double> b = s.boundaries;
  if (format == BoundaryFormat::Npy) return npy_bytes(b, {b.size()});
  if (format == BoundaryFormat::Csv) return csv_vector("energy_eV", b);
  // The same one-column writer as for CSV, with a '#' line in place of the column name, which
  // readers such as numpy.loadtxt skip as a comment.
  return csv_vector("# " + std::string(s.name) + ": " + std::to_string(s.groups()) +
                        " groups, boundaries in eV, increasing; source: " + std::string(s.source),
                    b);
}

}  // namespace

// NAME decides what a run does: without it the table is printed, with it the boundaries are made
// as one string of bytes and sent to the file or to standard output.
Command add_groups_command(CLI::App& app) {
  struct Options {
    std::string name;
    BoundaryFormat format = BoundaryFormat::Txt;
    std::string output;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "groups", "the named group structures: a table of them all, or the boundaries of one");
  command->add_option("NAME", options->name,
                      "a structure (LANL-30, vitamin-j-175, XMAS_172: case and - _ and blanks "
                      "alike); without it, the table of every structure");
  add_choice(
      *command, "--format", options->format,
      {{"txt", BoundaryFormat::Txt}, {"csv", BoundaryFormat::Csv}, {"npy", BoundaryFormat::Npy}},
      "txt (default), csv or npy");
  command->add_option("-o,--output", options->output,
                      "the file of the boundaries (default: standard output)");
  return {
      command, [options] {
        if (options->name.empty()) {
          // The table is not written to a file, so -o without NAME is refused before anything is
          // printed, rather than ignored.
          if (!options->output.empty()) {
            io_failure("-o " + options->output + ": the table goes to standard output; " +
                       "-o writes the boundaries of one structure (covtool groups NAME -o OUT)");
          }
          TextOut out(stdout, "standard output", 6);
          write_table(out);
          out.flush();
          return;
        }
        const structures::GroupStructure& s = structures::named(options->name);
        const std::string bytes = boundaries_bytes(s, options->format);
        if (!options->output.empty()) {
          write_file(options->output, bytes);
        } else if (options->format == BoundaryFormat::Npy && isatty(STDOUT_FILENO)) {
          // Reached only without -o, and only for a terminal: with a pipe or a redirection
          // isatty() is 0 and the .npy bytes go out below.
          io_failure("--format npy: binary, not for a terminal; name the file with -o OUT");
        } else {
          OutputBuffer out(stdout, "standard output", 6, bytes.size());
          // The finished bytes are put in whole, with no layout applied, so this path serves the
          // binary .npy as well as the text formats.
          out.bytes() = bytes;
          out.flush();
        }
      }};
}

}  // namespace cov::tool
