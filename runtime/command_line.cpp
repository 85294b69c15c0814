/*
 * Turns argv into ProgramOptions and prints the help, version and manual lines around it.
 * handle_arguments() registers just the options the program takes, installs the shared help shape,
 * parses, and changes folder last. An empty result means the program should run; a number is the
 * exit status to end with. The help shape combines the caller's HelpText with the option lists
 * that CLI11 formats.
 */
#include "runtime/command_line.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "runtime/printable.hpp"
#include "runtime/program.hpp"
#include "runtime/version.hpp"

namespace cov {

namespace {

// The help of every program and of covtool's commands: the usage line, what
// it does, what it reads and writes, the options, the exit statuses and
// where the manual is.
class HelpShape : public CLI::Formatter {
 public:
  explicit HelpShape(const HelpText& help) : help_(help) { column_width(24); }

  // CLI11 calls this for the program and for its subcommands. The top level, which has no parent,
  // takes its usage, summary and files from help_; a subcommand takes usage and description from
  // its own App. Exit statuses and the manual line close both.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    const bool top = app->get_parent() == nullptr;
    std::ostringstream out;
    if (top) {
      out << "Usage: " << help_.name << " " << help_.synopsis << "\n";
    } else {
      out << make_usage(app, name);
    }
    out << "\n" << (top ? std::string(help_.summary) : app->get_description()) << "\n";
    if (top) out << "\n" << help_.files;
    out << make_positionals(app) << make_groups(app, mode) << make_subcommands(app, mode);
    out << "\nExit status:\n" << help_.exit_statuses << "\n" << manual_line(help_) << "\n";
    return out.str();
  }

 private:
  // The copy holds the caller's pointers, not the characters, so the strings must live as long as
  // the shape.
  HelpText help_;
};

// The folder of the running program, empty when it cannot be told.
std::filesystem::path program_folder() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

// Walks the whole command tree, with one shape shared by all of it. The empty filter makes CLI11
// return every subcommand; called without an argument it returns those already parsed.
void give_shape(CLI::App& app, const std::shared_ptr<HelpShape>& shape) {
  app.formatter(shape);
  for (CLI::App* sub : app.get_subcommands({})) give_shape(*sub, shape);
}

}  // namespace

void use_help_shape(CLI::App& app, const HelpText& help) {
  give_shape(app, std::make_shared<HelpShape>(help));
}

std::string manual_line(const HelpText& help) {
  namespace fs = std::filesystem;
  const fs::path chapter = fs::path("manual") / help.manual_page;
  std::error_code error;
  std::string where;
  const fs::path folder = program_folder();
  const fs::path beside = folder / build::kDocDirFromBinDir / chapter;
  // An empty folder is ruled out first, since a relative path built from it would be looked up in
  // the working directory.
  if (!folder.empty() && fs::exists(beside, error)) {
    where = fs::weakly_canonical(beside, error).string();
  } else {
    where = (fs::path(build::kDocDir) / chapter).string();
    if (!fs::exists(where, error)) where += " (once installed; docs/ in the source)";
  }
  return std::string("Manual: man ") + help.name + "; " + where;
}

void announce_terminal_deck(const HelpText& help) {
  if (!isatty(STDIN_FILENO)) return;
  std::fprintf(stderr,
               "%s: reading the control deck from the terminal (end it with Ctrl-D);\n"
               "%s is normally run as: %s %s\n",
               help.name, help.name, help.name, help.synopsis);
  std::fflush(stderr);
}

// An option that `takes` leaves out is never registered, so giving it is a parse error with status
// 2, like any unknown option.
std::optional<int> handle_arguments(const HelpText& help, const OptionSet& takes, int argc,
                                    char** argv, ProgramOptions& options) {
  CLI::App app{help.summary, help.name};
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", version_line(help.name), "print the version and exit");
  if (takes.input) {
    app.add_option("--input", options.input, "read PATH in place of cova.lib")->option_text("PATH");
  }
  if (takes.output) {
    app.add_option("--output", options.output, "write PATH in place of cova.new")
        ->option_text("PATH");
  }
  if (takes.folder) {
    app.add_option("-C", options.folder, "run in the folder DIR")->option_text("DIR");
  }
  if (takes.strict) {
    app.add_flag("--strict", options.strict, std::string("status 3 ") + takes.strict);
  }
  if (takes.jobs) {
    // The range is tested only when the option is given: 1024 passes, 0 and 1025 are parse errors,
    // and without -j options.jobs keeps its value.
    app.add_option("-j,--jobs", options.jobs,
                   "analyse N matrices at once (default: all usable cores)")
        ->option_text("N")
        ->check(CLI::Range(1, kMostJobs));
  }
  if (takes.max_groups) {
    app.add_option("--max-groups", options.max_groups, "allow N groups, 1 to 9999 (by default 200)")
        ->option_text("N")
        ->check(CLI::Range(1, kMostGroups));
  }
  use_help_shape(app, help);
  try {
    // The help and version exceptions derive from ParseError, so their handlers must come first;
    // otherwise --help would be reported as a bad command line with status 2. For them app.exit()
    // prints the text and returns 0.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", help.name,
                 without_control_bytes(e.what()).c_str(), help.name);
    return 2;
  }
  // The other paths stay as typed, so a relative --input or --output is afterwards taken from the
  // new folder.
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
    std::fprintf(stderr, "%s: -C %s: cannot change to the folder: %s\n", help.name,
                 options.folder.c_str(), std::strerror(errno));
    return 2;
  }
  return std::nullopt;
}

}  // namespace cov
