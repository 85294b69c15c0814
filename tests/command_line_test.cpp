// The command line of the three programs as users meet it: one shape of
// --help, the version, bad arguments, --input, --output and -C, --strict of
// both programs, and the notice when the deck is typed at a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

// What one shell run left behind: its exit status and the full text of both output streams. The
// status stays -1 when the shell itself did not exit normally.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs `command` (a shell command line) in `folder`, standard input from
// `deck` (empty: /dev/null).
Outcome run(const ScratchFolder& folder, const std::string& command, const std::string& deck = {}) {
  // The deck goes through a file in the folder, so deck.in, stdout.out and stderr.out show up in
  // every later listing of that folder. An empty deck gives an empty file, and the program meets
  // the end of its input at once.
  write_file(folder / "deck.in", deck);
  std::string line =
      "cd '" + folder.path + "' && " + command + " < deck.in > stdout.out 2> stderr.out";
  // The shell opens the three redirections after the cd, in the test's folder and before the
  // program starts. A -C option of the program therefore does not move them.
  int raw = std::system(line.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = read_file(folder / "stdout.out");
  o.err = read_file(folder / "stderr.out");
  return o;
}

// Single quotes keep spaces and shell characters in a path literal; the path itself must hold no
// single quote.
std::string shell_quoted(const std::string& path) { return "'" + path + "'"; }

// One row of the tests that all three programs share. The name is what the program must print
// about itself, the path is what the shell runs.
struct Program {
  const char* name;
  const char* path;
  const char* bad_arguments;  // with the option --no-such-option
};
// GoogleTest finds this by argument-dependent lookup and prints the program's name in a failure
// instead of the bytes of the struct.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class EveryProgram : public ::testing::TestWithParam<Program> {};

TEST_P(EveryProgram, HelpHasOneShape) {
  ScratchFolder folder;
  Outcome o = run(folder, shell_quoted(GetParam().path) + " --help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  const std::string name = GetParam().name;
  // rfind with position 0 can match at the very start only, so this is a prefix test: nothing may
  // come before the usage line.
  EXPECT_EQ(o.out.rfind("Usage: " + name + " [OPTIONS]", 0), 0u) << o.out;
  std::size_t reads = o.out.find("\nReads:"), writes = o.out.find("\nWrites:");
  std::size_t options = o.out.find("\nOptions:\n"), statuses = o.out.find("\nExit status:\n");
  std::size_t manual = o.out.find("\nManual: man " + name + "; ");
  ASSERT_NE(reads, std::string::npos) << o.out;
  // The rising offsets fix the order of the sections. A missing Writes, Options or Exit status
  // heading gives npos, the largest offset, and fails the comparison that follows it.
  EXPECT_LT(reads, writes);
  EXPECT_LT(writes, options);
  EXPECT_LT(options, statuses);
  EXPECT_LT(statuses, manual);
  EXPECT_NE(o.out.find("  -h,--help "), std::string::npos);
  EXPECT_NE(o.out.find("  --version "), std::string::npos);
  EXPECT_NE(o.out.find("  0 "), std::string::npos);
  EXPECT_NE(o.out.find("  2 "), std::string::npos);
}

TEST_P(EveryProgram, VersionNamesTheProgramAndTheVersion) {
  ScratchFolder folder;
  Outcome o = run(folder, shell_quoted(GetParam().path) + " --version");
  EXPECT_EQ(o.status, 0);
  // Only the leading "1." of the version is fixed, so a new minor version needs no change here.
  EXPECT_EQ(o.out.rfind(std::string(GetParam().name) + " 1.", 0), 0u) << o.out;
}

TEST_P(EveryProgram, ABadArgumentIsOneLineAndStatusTwo) {
  ScratchFolder folder;
  Outcome o = run(folder, shell_quoted(GetParam().path) + " " + GetParam().bad_arguments);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  const std::string name = GetParam().name;
  EXPECT_EQ(o.err.rfind(name + ": ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("--no-such-option"), std::string::npos) << o.err;
  // The first newline must also be the last character, which makes the message exactly one
  // finished line.
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
}

// covtool gets its command and a file name before the unknown option; the other two take options
// directly. The last argument names each test after its program, so those names must stay valid in
// a test name: letters and digits, no hyphen.
INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram,
                         ::testing::Values(Program{"covregrid", COVREGRID, "--no-such-option"},
                                           Program{"covprobe", COVPROBE, "--no-such-option"},
                                           Program{"covtool", COVTOOL,
                                                   "info FILE --no-such-option"}),
                         [](const auto& info) { return std::string(info.param.name); });

// covregrid and covprobe (covtool's exit statuses are its own).
TEST(HelpText, NamesTheInternalErrorStatus) {
  ScratchFolder folder;
  for (const char* program : {COVREGRID, COVPROBE}) {
    Outcome o = run(folder, shell_quoted(program) + " --help");
    EXPECT_NE(o.out.find("  70 "), std::string::npos) << o.out;
  }
}

const std::string kFilesDeck = source_file("examples/files/boxer.deck");

TEST(CovregridOptions, InputAndOutputNameTheFilesAndChangeNothingElse) {
  // The plain run uses the default names, cova.lib in and cova.new out, and is the reference. The
  // second run has the same deck and the same library bytes under other names, so listing, library
  // and case file must match byte for byte.
  ScratchFolder plain, named;
  write_file(plain / "cova.lib", source_file("examples/files/fe56-6g.boxer"));
  Outcome usual = run(plain, shell_quoted(COVREGRID), kFilesDeck);
  ASSERT_EQ(usual.status, 0) << usual.err;

  write_file(named / "fe56.boxer", source_file("examples/files/fe56-6g.boxer"));
  Outcome o =
      run(named, shell_quoted(COVREGRID) + " --input fe56.boxer --output result.lib", kFilesDeck);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, usual.out);
  EXPECT_EQ(read_file(named / "result.lib"), read_file(plain / "cova.new"));
  // The case file follows the library.
  EXPECT_EQ(read_file(named / "result.lib.cases"), read_file(plain / "cova.new.cases"));
  // The whole folder is compared, so a cova.new written in addition to result.lib, or a temporary
  // file left behind, fails here.
  EXPECT_EQ(named.names(),
            (std::vector<std::string>{"deck.in", "fe56.boxer", "result.lib", "result.lib.cases",
                                      "stderr.out", "stdout.out"}));
}

// An output that is the input file, by its name, a link or the case file
// beside the library, is refused before the library is opened: the input
// stays as it was and nothing is left beside it.
TEST(CovregridOptions, AnOutputThatIsTheInputIsRefused) {
  // Each row reaches the input file another way: the same name, a symbolic link, a hard link,
  // another spelling of the path, and the derived case file. In the last row --output lib is a new
  // file, but its case file lib.cases is the input.
  struct Row {
    const char* arguments;
    std::string error;
  } rows[] = {
      {"--input fe56.boxer --output fe56.boxer",
       "cannot write fe56.boxer: it is the input file fe56.boxer; write the output to another "
       "file\n"},
      {"--input fe56.boxer --output link",
       "cannot write link: it is the input file fe56.boxer; write the output to another file\n"},
      {"--input fe56.boxer --output hard",
       "cannot write hard: it is the input file fe56.boxer; write the output to another file\n"},
      {"--input fe56.boxer --output ./fe56.boxer",
       "cannot write ./fe56.boxer: it is the input file fe56.boxer; write the output to another "
       "file\n"},
      // The case file of a binary library is PATH.cases.
      {"--input lib.cases --output lib",
       "cannot write lib.cases: it is the input file lib.cases; write the output to another "
       "file\n"},
  };
  const std::string boxer = source_file("examples/files/fe56-6g.boxer");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.arguments);
    // A fresh folder for each row keeps a file damaged or left by one row from affecting the next.
    ScratchFolder folder;
    write_file(folder / "fe56.boxer", boxer);
    write_file(folder / "lib.cases", boxer);
    // The link's target is relative, so it is resolved from the folder that holds the link, not
    // from where the test runs.
    ASSERT_EQ(symlink("fe56.boxer", (folder / "link").c_str()), 0);
    ASSERT_EQ(link((folder / "fe56.boxer").c_str(), (folder / "hard").c_str()), 0);
    Outcome o = run(folder, shell_quoted(COVREGRID) + " " + r.arguments, kFilesDeck);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, r.error);
    EXPECT_EQ(read_file(folder / "fe56.boxer"), boxer);
    EXPECT_EQ(read_file(folder / "lib.cases"), boxer);
    // Neither lib nor cova.new is in the list: the refusal must come before any output file is
    // created.
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"deck.in", "fe56.boxer", "hard", "lib.cases", "link",
                                        "stderr.out", "stdout.out"}));
  }
}

TEST(CovregridOptions, MessagesNameTheInputFileGiven) {
  ScratchFolder folder;
  Outcome o = run(folder, shell_quoted(COVREGRID) + " --input missing.boxer", kFilesDeck);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "cannot open missing.boxer on unit 20: No such file or directory\n");

  write_file(folder / "fe56.coverx", source_file("examples/files/fe56-6g.coverx"));
  o = run(folder, shell_quoted(COVREGRID) + " --input fe56.coverx", kFilesDeck);
  // A file that cannot be opened gave status 2 above; one that opens but is in another form than
  // the deck asks for gives status 1.
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("fe56.coverx looks like a COVERX text file; IBOX = 0 reads BOXER text"),
            std::string::npos)
      << o.err;
}

TEST(CovregridOptions, FolderOptionRunsThereWithRelativePathsThere) {
  ScratchFolder caller;
  ScratchFolder run_folder;
  write_file(run_folder / "cova.lib", source_file("examples/files/fe56-6g.boxer"));
  Outcome o =
      run(caller, shell_quoted(COVREGRID) + " -C " + shell_quoted(run_folder.path), kFilesDeck);
  ASSERT_EQ(o.status, 0) << o.err;
  // The deck and the captured streams are in the caller's folder, so the run folder holds just the
  // library and the two files written.
  EXPECT_EQ(run_folder.names(),
            (std::vector<std::string>{"cova.lib", "cova.new", "cova.new.cases"}));

  o = run(caller,
          shell_quoted(COVREGRID) + " -C " + shell_quoted(run_folder.path) +
              " --input cova.lib --output other.new",
          kFilesDeck);
  ASSERT_EQ(o.status, 0) << o.err;
  // The second run writes to other.new, so cova.new is still the result of the first run and can
  // serve as the reference.
  EXPECT_EQ(read_file(run_folder / "other.new"), read_file(run_folder / "cova.new"));

  o = run(caller, shell_quoted(COVREGRID) + " -C no-such-folder", kFilesDeck);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err,
            "covregrid: -C no-such-folder: cannot change to the folder: No such file or "
            "directory\n");
}

// A deck that runs to its end and writes what its author cannot have meant
// gets one line on standard error each time, and with --strict status 3; the
// listing and the files are those of the plain run.
TEST(CovregridOptions, StrictEndsDoubtfulRunsWithStatusThree) {
  // The decks ask for reactions 1, 2 and 103, which make six pairs. The three with 103 (1/103,
  // 2/103 and 103/103) find nothing on the file, hence "its 3 cases".
  const std::string typo =
      "covregrid: cova.lib holds nothing of MAT 2631 MT 103 (no standard "
      "deviations, no matrix with a reaction of the run): its 3 cases are "
      "zero\n";
  // One library and the two deck cards that vary. The fourth number of card_2 goes with the form
  // of the file: 0 for BOXER text, 1 for COVERX text, -1 for COVERX binary. The seventh is MODE,
  // set to 7 and -1 in the rows that must write no case. An empty errors marks a run that is not
  // doubtful.
  struct Doubtful {
    const char* file;
    std::string card_2, card_3;
    std::string errors;
  } rows[] = {
      {"fe56-6g.boxer", " 6 4 3 0 1 0 1 0 0", " 2631 0.0 1 2 103", typo},
      {"fe56-6g.coverx", " 6 4 3 1 1 0 1 0 0", " 2631 0.0 1 2 103", typo},
      {"fe56-6g.coverx.bin", " 6 4 3 -1 1 0 1 0 0", " 2631 0.0 1 2 103", typo},
      {"fe56-6g.boxer", " 6 4 3 0 1 0 7 0 0", " 2631 0.0 1 2 102",
       "covregrid: MODE = 7 is not one of 0 to 4: no case was written to cova.new\n"},
      {"fe56-6g.boxer", " 6 4 3 0 1 0 -1 0 0", " 2631 0.0 1 2 103",
       typo + "covregrid: MODE = -1 is not one of 0 to 4: no case was written to cova.new\n"},
      // MT 1 with MT 102 has no matrix on the file (ZERO ASSUMED): that is no typo.
      {"fe56-6g.boxer", " 6 4 3 0 1 0 1 0 0", " 2631 0.0 1 2 102", ""},
  };
  for (const Doubtful& d : rows) {
    SCOPED_TRACE(std::string(d.file) + d.card_2 + d.card_3);
    // A title, the two cards of the row and five energies, which bound the four output groups.
    const std::string deck =
        "DOUBTFUL\n" + d.card_2 + "\n" + d.card_3 + "\n 1.0E+07 1.0E+06 3.0E+04 1.0E+01 1.0E-05\n";
    ScratchFolder plain, strict;
    // Both runs start from the same library in folders of their own, so the files they leave can
    // be compared name by name.
    for (const ScratchFolder* f : {&plain, &strict}) {
      write_file(*f / "cova.lib", source_file(std::string("examples/files/") + d.file));
    }
    Outcome usual = run(plain, shell_quoted(COVREGRID), deck);
    EXPECT_EQ(usual.status, 0);
    EXPECT_EQ(usual.err, d.errors);
    Outcome o = run(strict, shell_quoted(COVREGRID) + " --strict", deck);
    // The option changes the status alone: 3 where the plain run had something to report, 0 for
    // the last row, which has nothing.
    EXPECT_EQ(o.status, d.errors.empty() ? 0 : 3);
    EXPECT_EQ(o.err, d.errors);
    EXPECT_EQ(o.out, usual.out);
    EXPECT_EQ(strict.names(), plain.names());
    for (const std::string& name : plain.names()) {
      // The prefix takes in both the library and its case file; the captured streams were compared
      // above.
      if (name.starts_with("cova.new")) {
        EXPECT_EQ(strict.read(name), plain.read(name)) << name;
      }
    }
  }
}

const std::string kProbeBoxerDeck = source_file("examples/probe/boxer/deck");

TEST(CovprobeOptions, StrictNamesTheMatricesThatAreNotAdmissible) {
  ScratchFolder folder;
  write_file(folder / "cova.lib", source_file("examples/probe/boxer/cova.lib"));
  Outcome usual = run(folder, shell_quoted(COVPROBE), kProbeBoxerDeck);
  // Without the option the same matrices leave the status at 0 and the listing unchanged, so the
  // report is bound to --strict.
  EXPECT_EQ(usual.status, 0);
  Outcome strict = run(folder, shell_quoted(COVPROBE) + " --strict", kProbeBoxerDeck);
  EXPECT_EQ(strict.status, 3);
  EXPECT_EQ(strict.out, usual.out);
  EXPECT_EQ(strict.err,
            "covprobe --strict: not positive definite or semi-definite: MT 4 (negative "
            "definite), MT 16 (negative semi-definite), MT 18 (indefinite), MT 102 (unreal)\n");
  // With several jobs the cases are named in case order all the same.
  Outcome jobs = run(folder, shell_quoted(COVPROBE) + " --strict --jobs 3", kProbeBoxerDeck);
  EXPECT_EQ(jobs.err, strict.err);
  // Positive definite and semi-definite matrices only: status 0.
  Outcome admissible =
      run(folder, shell_quoted(COVPROBE) + " --strict", "ADMISSIBLE\n4 0 2 0\n9228 0.0 1 2\n");
  // This deck asks for reactions 1 and 2, neither of which is in the list of refused matrices
  // above.
  EXPECT_EQ(admissible.status, 0);
  EXPECT_EQ(admissible.err, "");
}

TEST(CovprobeOptions, StrictKeepsTheStatusOfAStop) {
  ScratchFolder folder;
  write_file(folder / "cova.lib", source_file("examples/probe/boxer/cova.lib"));
  // MT 4 is among the matrices reported above, so --strict would have something to say here. The
  // run stops all the same, and status 1 must not turn into 3 nor the report be added.
  Outcome o = run(folder, shell_quoted(COVPROBE) + " --strict", "STOP\n4 0 2 0\n9228 0.0 4 999\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.find("--strict"), std::string::npos) << o.err;
}

TEST(CovprobeOptions, InputAndFolderNameTheCovarianceFile) {
  ScratchFolder caller, data;
  write_file(data / "u235.boxer", source_file("examples/probe/boxer/cova.lib"));
  write_file(data / "cova.lib", source_file("examples/probe/boxer/cova.lib"));
  // Both names in the data folder hold the same bytes, so the two listings can be compared whole.
  Outcome usual = run(data, shell_quoted(COVPROBE), kProbeBoxerDeck);
  Outcome named =
      run(caller, shell_quoted(COVPROBE) + " -C " + shell_quoted(data.path) + " --input u235.boxer",
          kProbeBoxerDeck);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, usual.out);
}

// The deck typed at a terminal: a pseudo-terminal as standard input.
TEST(TerminalDeck, SaysWhereTheDeckComesFromAndReadsIt) {
  ScratchFolder folder;
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The other end of a pseudo-terminal can be opened only after grantpt and unlockpt, so these
  // steps keep their order.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    // The inner block ends the child's life before the files are read. If an assertion inside it
    // fails, the destructor kills a program still waiting for input.
    Child child(COVREGRID, folder.path, Stream::descriptor(slave), Stream::file("listing"),
                Stream::file("errors"));
    // The constructor has already forked, so the child holds its own copy of the terminal and the
    // test no longer needs this one.
    close(slave);
    // The final \x04 is Ctrl-D. The terminal turns it into an end of file only at the start of a
    // line, so it must come right after a newline.
    const std::string typed =
        "TYPED\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 1.0 2.0\n 0.0 1.0 2.0\n\x04";
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // The time limit turns a program that never sees the end of its deck into a failed test
    // instead of a hang.
    std::optional<Ended> ended = child.wait_for(20);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exit_status, 0);
  }
  // The master end stays open until the program has ended, because closing it earlier would hang
  // up the terminal while the deck is being read.
  close(master);
  EXPECT_EQ(read_file(folder / "errors"),
            "covregrid: reading the control deck from the terminal (end it with Ctrl-D);\n"
            "covregrid is normally run as: covregrid [OPTIONS] < deck > listing\n");
  // The title card shows up in the listing, which proves that the typed deck was read and not just
  // announced.
  EXPECT_NE(read_file(folder / "listing").find("TYPED"), std::string::npos);
}

}  // namespace
}  // namespace cov::testing
