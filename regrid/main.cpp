// covregrid: converts multigroup covariance matrices from one energy-group
// structure to another. Reads its control deck from standard input, the
// matrices from "cova.lib" or the deck, lists on standard output and writes
// the library "cova.new".
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "records/text_io.hpp"
#include "regrid/driver.hpp"
#include "runtime/activity.hpp"
#include "runtime/command_line.hpp"
#include "runtime/printable.hpp"
#include "runtime/program.hpp"
#include "runtime/standard_streams.hpp"
#include "runtime/temporary_files.hpp"

namespace {

const cov::HelpText kHelp{
    "covregrid",
    "[OPTIONS] < deck > listing",
    "Converts relative covariance matrices of cross sections from one energy-group\n"
    "structure to another: the union grid of both, the correlations and deviations\n"
    "carried onto it, clipped, collapsed with lethargy weights and multiplied again.",
    "Reads:   the control deck on standard input (card 1 the title; card 2 IGO IGM\n"
    "         NCAS IBOX NSW1 IPRT MODE NLIB IDEBUG; card 3 MATD ZA and the reactions;\n"
    "         the group cards; for card input the cases); cova.lib, when IBOX is 0\n"
    "         (BOXER), 1 (COVERX text) or -1 (COVERX binary)\n"
    "Writes:  the listing on standard output; cova.new, a binary library (MODE 0 to\n"
    "         2) or an ENDF-6 tape (MODE 3 and 4), put in place at a normal end only\n",
    "  0        normal end\n"
    "  1        a stop with a message on standard error (INPUT ERROR, ***FATAL, a\n"
    "           file reader's stop; 902 and 903 are shown, not returned)\n"
    "  2        an input or output failure (end of the deck, a field that is not a\n"
    "           number, a file that cannot be opened or written) or a bad command line\n"
    "  3        --strict: a reaction of which cova.lib holds nothing, or a MODE that\n"
    "           writes no library (standard error names them)\n"
    "  3 to 12  the BOXER reader's numbered stops\n"
    "  103      more than 1000 cases\n"
    "  70       an internal error (a fault of the program: please report it)\n",
    "covregrid.md"};

// --strict: a complete run that standard error says is doubtful.
constexpr int kDoubtful = 3;

}  // namespace

int main(int argc, char** argv) {
  if (auto status = cov::secure_standard_streams()) return *status;
  // A file-size limit must show as a write error on the library, not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // An interrupted run leaves no temporary library behind.
  cov::remove_temporaries_on_signals();
  cov::ProgramOptions options;
  const cov::OptionSet takes{
      .input = true,
      .output = true,
      .folder = true,
      .strict = "when a reaction is not on cova.lib or MODE writes no library",
      .max_groups = true};
  if (auto status = cov::handle_arguments(kHelp, takes, argc, argv, options)) return *status;
  cov::regrid::RunFiles files;
  if (!options.input.empty()) files.covariance_file = files.covariance_file_name = options.input;
  if (!options.output.empty()) files.library = files.library_name = options.output;
  cov::announce_terminal_deck(kHelp);
  cov::TextIn deck(cov::Source::from_stream(stdin), "standard input", 5);
  cov::TextOut listing(stdout, "standard output", 6);
  std::vector<std::string> notices;
  int status = cov::run_guarded(
      [&] {
        cov::now_doing("setting up the work-array pool");
        auto state = std::make_unique<cov::regrid::RegridState>();
        try {
          cov::regrid::covregrid(*state, {deck, listing}, files, {options.max_groups});
        } catch (...) {
          // What was listed before the stop goes out before its message.
          listing.flush();
          throw;
        }
        notices = std::move(state->notices);
      },
      stderr);
  if (status != 0) return status;
  for (const std::string& line : notices) {
    cov::write_without_control_bytes(stderr, line);
    std::fputc('\n', stderr);
  }
  return options.strict && !notices.empty() ? kDoubtful : 0;
}
