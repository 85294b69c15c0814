// covregrid: converts multigroup covariance matrices from one energy-group
// structure to another. Reads its control deck from standard input, the
// matrices from "cova.lib" or the deck, lists on standard output and writes
// the library "cova.new".
#include <csignal>
#include <cstdio>
#include <memory>

#include "records/activity.hpp"
#include "records/program.hpp"
#include "records/standard_streams.hpp"
#include "records/temporary_files.hpp"
#include "records/text_io.hpp"
#include "regrid/driver.hpp"

namespace {

const char* const kUsage =
    "usage: covregrid < deck\n"
    "\n"
    "Converts relative covariance matrices from one energy-group structure to\n"
    "another. The control deck comes on standard input; the listing goes to\n"
    "standard output. Matrices come from \"cova.lib\" in the working folder\n"
    "(BOXER or COVERX) or from the deck; the result goes to \"cova.new\"\n"
    "(binary library for MODE 0 to 2, ENDF-6 text for MODE 3 and 4), which is\n"
    "replaced only when the run ends normally.\n"
    "\n"
    "Deck: card 1 title; card 2 IGO IGM NCAS IBOX NSW1 IPRT MODE NLIB IDEBUG;\n"
    "card 3 MATD ZA and NCAS reaction numbers; then the group structures and,\n"
    "for card input, the cases.\n"
    "\n"
    "Exit status: 0 normal end; 1 a stop with a text or without one (a numeric\n"
    "stop code above 255 too); the code of a numeric stop from 1 to 255 (103:\n"
    "too many cases); 2 an input/output failure (end of input, invalid number,\n"
    "missing file) or a bad command line; 70 an internal error.\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = cov::secure_standard_streams()) return *status;
  // A file-size limit must show as a write error on the library, not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // An interrupted run leaves no temporary library behind.
  cov::remove_temporaries_on_signals();
  if (auto status = cov::handle_arguments({"covregrid", kUsage}, argc, argv)) return *status;
  cov::TextIn deck(cov::Source::from_stream(stdin), "standard input", 5);
  cov::TextOut listing(stdout, "standard output", 6);
  int status = cov::run_guarded(
      [&] {
        cov::now_doing("setting up the work-array pool");
        auto state = std::make_unique<cov::regrid::RegridState>(deck, listing);
        try {
          cov::regrid::covregrid(*state, ".");
        } catch (...) {
          // What was listed before the stop goes out before its message.
          listing.flush();
          throw;
        }
      },
      stderr);
  return status;
}
