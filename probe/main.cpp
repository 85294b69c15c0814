// covprobe: checks whether the relative covariance matrices of one material,
// read from a BOXER or COVERX text file "cova.lib", are admissible.
#include <cstdio>
#include <string>

#include "probe/driver.hpp"
#include "records/source.hpp"
#include "records/text_io.hpp"
#include "runtime/activity.hpp"
#include "runtime/command_line.hpp"
#include "runtime/program.hpp"
#include "runtime/standard_streams.hpp"

namespace {

// Status 3 has two meanings here, a --strict verdict and a BOXER reader's stop; the message on
// standard error tells them apart.
const cov::HelpText kHelp{
    "covprobe",
    "[OPTIONS] < deck > report",
    "Checks the self-covariance matrices of one material: the correlation\n"
    "coefficients they imply, their eigenvalues in percent of the trace, the\n"
    "inertia and the class (positive definite, semi-definite, indefinite, ...).",
    "Reads:   the control deck on standard input (record 1 the title; record 2 IGO\n"
    "         IGM NCAS IBOX; record 3 MATD ZA and the reactions); cova.lib, BOXER\n"
    "         text (IBOX 0) or COVERX text (IBOX 1)\n"
    "Writes:  the report on standard output; no file\n",
    "  0        the report is complete (also for unreal or indefinite matrices)\n"
    "  1        a stop with a message on standard error (INPUT ERROR, a box not\n"
    "           found, a file reader's stop; 902 and 903 are shown, not returned)\n"
    "  2        an input or output failure (a missing file, the end of the deck, a\n"
    "           field that is not a number) or a bad command line\n"
    "  3        --strict: a matrix is not positive definite or semi-definite\n"
    "  3 to 12  the BOXER reader's numbered stops (shown on standard error)\n"
    "  103      more than 100 reactions\n"
    "  70       an internal error (a fault of the program: please report it)\n",
    "covprobe.md"};

// --strict: after a complete report, a matrix that is not positive definite
// or semi-definite.
constexpr int kNotAdmissible = 3;

}  // namespace

// Settles the streams and the options first, then runs the whole check inside one guarded call
// that yields the exit status. The --strict result counts only when that status is 0.
int main(int argc, char** argv) {
  if (auto status = cov::secure_standard_streams()) return *status;
  cov::ProgramOptions options;
  const cov::OptionSet takes{.input = true,
                             .folder = true,
                             .strict = "when a matrix is not positive (semi-)definite",
                             .jobs = true,
                             .max_groups = true};
  if (auto status = cov::handle_arguments(kHelp, takes, argc, argv, options)) return *status;
  cov::announce_terminal_deck(kHelp);

  cov::TextIn deck(cov::Source::from_stream(stdin), "standard input", 5);
  cov::TextOut listing(stdout, "standard output", 6);
  // Declared out here because the verdicts it is built from end with the lambda.
  std::string inadmissible;
  int status = cov::run_guarded(
      [&] {
        cov::now_doing("setting up the matrix storage");
        cov::probe::ProbeOptions run;
        // A count of 0 or less takes the number from usable_cores(); 1 keeps every analysis in
        // this thread. The listing is the same either way.
        run.jobs = options.jobs > 0 ? options.jobs : cov::usable_cores();
        // When this is empty, the driver falls back on its directory, which keeps its default "."
        // here, and so opens cova.lib in the working directory.
        run.covariance_file = options.input;
        run.limit.max_groups = options.max_groups;
        cov::probe::ProbeState state;
        // The listing reaches standard output before a stop message is shown.
        try {
          cov::probe::covprobe(state, {deck, listing}, run);
        } catch (...) {
          // The rethrow leaves the message and the exit status to run_guarded.
          listing.flush();
          throw;
        }
        listing.flush();
        // Reached only when covprobe returns normally, so a stopped run never yields a list made
        // from part of its cases.
        if (options.strict) inadmissible = cov::probe::inadmissible_cases(state.verdicts);
      },
      stderr);
  // A failed run keeps its own status; an empty list means no --strict or no inadmissible matrix.
  if (status != 0 || inadmissible.empty()) return status;
  std::fprintf(stderr, "covprobe --strict: not positive definite or semi-definite: %s\n",
               inadmissible.c_str());
  return kNotAdmissible;
}
