// covprobe: checks whether the relative covariance matrices of one material,
// read from a BOXER or COVERX text file "cova.lib", are admissible.
#include <cstdio>

#include "probe/driver.hpp"
#include "records/activity.hpp"
#include "records/program.hpp"
#include "records/source.hpp"
#include "records/standard_streams.hpp"
#include "records/text_io.hpp"

namespace {

constexpr const char* kUsage =
    "usage: covprobe < deck > listing\n"
    "\n"
    "Checks the self-covariance matrices of one material: the correlation\n"
    "coefficients they imply, their eigenvalues in percent of the trace, the\n"
    "inertia and the classification (positive definite, semi-definite, ...).\n"
    "\n"
    "Reads the control deck from standard input and the covariance file\n"
    "\"cova.lib\" (BOXER or COVERX text) from the working directory; writes the\n"
    "listing to standard output. The deck:\n"
    "  record 1   the run title (80 columns)\n"
    "  record 2   IGO IGM NCAS IBOX      (IBOX 0: BOXER, 1: COVERX)\n"
    "  record 3.. MATD ZA MTS(1) ... MTS(NCAS)\n"
    "\n"
    "Exit status: 0 normal end; 1 a stop with a message or without one; the\n"
    "stop code for a numeric stop (103: more than 100 reactions); 2 an input or\n"
    "output failure (missing file, end of the deck, unreadable number).\n"
    "\n"
    "Options:\n"
    "  -j N, --jobs N  analyse N matrices at once (default: the cores this\n"
    "                  process may use); the listing is the same for every N\n"
    "  -h, --help      this text\n"
    "  --version       the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = cov::secure_standard_streams()) return *status;
  const cov::ProgramInfo info{"covprobe", kUsage, /*takes_jobs=*/true};
  cov::ProgramOptions options;
  if (auto status = cov::handle_arguments(info, argc, argv, options)) return *status;

  cov::TextIn deck(cov::Source::from_stream(stdin), "standard input", 5);
  cov::TextOut listing(stdout, "standard output", 6);
  return cov::run_guarded(
      [&] {
        cov::now_doing("setting up the matrix storage");
        cov::probe::ProbeState state(deck, listing);
        state.jobs = options.jobs > 0 ? options.jobs : cov::usable_cores();
        // The listing reaches standard output before a stop message is shown.
        try {
          cov::probe::covprobe(state);
        } catch (...) {
          listing.flush();
          throw;
        }
        listing.flush();
      },
      stderr);
}
