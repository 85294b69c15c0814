// covtool: reads, converts and exports every covariance file that covregrid
// and covprobe read or write, and the ERRORR tapes of NJOY2016.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "records/text_io.hpp"
#include "runtime/activity.hpp"
#include "runtime/command_line.hpp"
#include "runtime/printable.hpp"
#include "runtime/program.hpp"
#include "runtime/standard_streams.hpp"
#include "runtime/temporary_files.hpp"
#include "tool/commands/commands.hpp"

namespace {

const cov::HelpText kHelp{
    "covtool",
    "[OPTIONS] COMMAND FILE [OPTIONS]",
    "Reads, exports, converts and draws covariance files: BOXER, COVERX (text and\n"
    "binary), covregrid's binary library (MODE 0-2, with its case file) and ENDF-6\n"
    "group-wise covariance tapes (covregrid's MODE 3/4 tapes and ERRORR output of\n"
    "NJOY2016); and the sensitivity data files (SDF) of transport codes, which info\n"
    "and export read and sandwich joins with covariances (the sandwich rule). The\n"
    "kind of a file is recognised from its content.",
    "Reads:   FILE, of any kind above, or an HDF5 file covtool wrote\n"
    "Writes:  info, check: standard output; groups, sandwich: standard output, or\n"
    "         -o OUT; export, sample: the files of the folder -o DIR; convert, fix,\n"
    "         regrid, plot, report: -o OUT; each file through a temporary file and\n"
    "         a rename\n",
    "  0        done\n"
    "  1        a request the file cannot answer (no such case; no profile of an\n"
    "           SDF matched to covariances)\n"
    "  2        a bad file or command line (one line on standard error says what\n"
    "           and where)\n"
    "  3        check --strict: a joint matrix is not positive semi-definite beyond\n"
    "           round-off\n",
    "covtool.md"};

// A first word that names no command: what the line says of it, with the
// commands; empty when the command line went wrong otherwise.
std::string unknown_command(const CLI::App& app) {
  if (!app.get_subcommands().empty()) return {};
  const std::vector<std::string> rest = app.remaining();
  if (rest.empty() || rest.front().starts_with('-')) return {};
  std::string names;
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  for (std::size_t k = 0; k < commands.size(); ++k) {
    if (k > 0) names += k + 1 == commands.size() ? " and " : ", ";
    names += commands[k]->get_name();
  }
  return "no command \"" + cov::printable(rest.front()) + "\"; the commands are " + names +
         " (covtool --help says what each does)";
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = cov::secure_standard_streams()) return *status;
  // A file-size limit shows as a write error on the output, and an
  // interrupted command leaves no temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  cov::remove_temporaries_on_signals();
  CLI::App app{kHelp.summary, "covtool"};
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", cov::version_line("covtool"), "print the version and exit");
  app.require_subcommand(1);
  std::vector<cov::tool::Command> commands = {
      cov::tool::add_info_command(app),     cov::tool::add_export_command(app),
      cov::tool::add_convert_command(app),  cov::tool::add_plot_command(app),
      cov::tool::add_report_command(app),   cov::tool::add_groups_command(app),
      cov::tool::add_check_command(app),    cov::tool::add_fix_command(app),
      cov::tool::add_sample_command(app),   cov::tool::add_regrid_command(app),
      cov::tool::add_sandwich_command(app),
  };
  cov::use_help_shape(app, kHelp);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, as every error of covtool.
    if (const std::string unknown = unknown_command(app); !unknown.empty()) {
      std::fprintf(stderr, "covtool: %s\n", unknown.c_str());
    } else {
      std::fprintf(stderr, "covtool: %s (covtool --help lists the commands and options)\n",
                   cov::without_control_bytes(e.what()).c_str());
    }
    return 2;
  }
  for (const cov::tool::Command& command : commands) {
    if (!command.app->parsed()) continue;
    // What an out-of-memory message names while no reading is going on.
    const std::string running = "running covtool " + command.app->get_name();
    cov::now_doing(running.c_str());
    const int status = cov::run_guarded(command.run, stderr);
    return status == 0 && command.status ? command.status() : status;
  }
  return 2;
}
