// The command line of the programs: one parser (CLI11) and one shape of
// --help for all three: the usage line, what the program does, what it reads
// and writes, its options, its exit statuses and where the manual is.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace cov {

// What --help says besides the options.
struct HelpText {
  const char* name;           // "covregrid"
  const char* synopsis;       // what follows the name on the usage line
  const char* summary;        // what the program does, a paragraph
  const char* files;          // what it reads and writes, "Reads: ..." and "Writes: ..." lines
  const char* exit_statuses;  // one line per status, "  0    normal end"
  const char* manual_page;    // its chapter of the manual, "covregrid.md"
};

// The options a program takes besides --help and --version.
struct OptionSet {
  bool input = false;   // --input PATH
  bool output = false;  // --output PATH
  bool folder = false;  // -C DIR
  // --strict, with what it makes status 3 (for --help): "when a matrix is
  // not positive (semi-)definite".
  const char* strict = nullptr;
  bool jobs = false;        // -j, --jobs N
  bool max_groups = false;  // --max-groups N
};

// What the options said.
struct ProgramOptions {
  // --input PATH: the covariance file in place of "cova.lib".
  std::string input;
  // --output PATH: the library in place of "cova.new".
  std::string output;
  // -C DIR: the folder the program runs in (it has changed to it).
  std::string folder;
  // --strict: what a complete run found doubtful makes the exit status 3
  // (covprobe: a matrix that is not positive definite or semi-definite;
  // covregrid: a reaction of which the covariance file holds nothing, a MODE
  // that writes no library).
  bool strict = false;
  // --jobs N (-j N), covprobe: the number of threads that analyse matrices;
  // 0 when not given (the program then takes the cores it may use).
  int jobs = 0;
  // --max-groups N: every limit that is a group count becomes N; empty when
  // not given (the programs' own limits of 200).
  std::optional<int> max_groups;
};

// The most threads --jobs takes: far more than any machine's cores, few
// enough that a mistyped number cannot exhaust the process.
inline constexpr int kMostJobs = 1024;

// The most groups --max-groups takes: four digits, what a BOXER header's row
// count holds; covregrid's pool for them still numbers its words in 32 bits.
inline constexpr int kMostGroups = 9999;

// Parses the command line. Returns the exit status when it ends the program
// (--help, --version: 0; a bad command line or a -C folder that cannot be
// entered: one line on standard error, 2), empty when the program runs with
// `options` as given, in the folder of -C when given.
std::optional<int> handle_arguments(const HelpText& help, const OptionSet& takes, int argc,
                                    char** argv, ProgramOptions& options);

// Gives `app` (and its subcommands) the help shape of the programs.
void use_help_shape(CLI::App& app, const HelpText& help);

// "man covregrid; PATH": the manual page and the chapter of the installed
// manual (found beside the program, else where it was to be installed).
std::string manual_line(const HelpText& help);

// When standard input is a terminal, says on standard error that the deck
// is read from it (end with Ctrl-D) and how the program is normally run.
void announce_terminal_deck(const HelpText& help);

}  // namespace cov
