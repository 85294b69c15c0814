// What the programs take from the system, as users meet it: the files they
// open, their standard streams and memory. Whole runs in scratch folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

const std::string kBoxerDeck = "examples/regrid/c12-vitj175.deck";
const std::string kBoxerFile = "examples/regrid/c12-lanl30.boxer";
const std::string kProbeDeck = "examples/probe/boxer/deck";
const std::string kProbeFile = "examples/probe/boxer/cova.lib";

// Runs `program` in `folder` on the deck there; what it wrote is in
// "listing" and "errors".
Ended run_in(const ScratchFolder& folder, const char* program) {
  Child run(program, folder.path, Stream::file("deck"), Stream::file("listing"),
            Stream::file("errors"));
  std::optional<Ended> ended = run.wait_for(20);
  if (!ended) ADD_FAILURE() << program << " did not end";
  return ended.value_or(Ended{});
}

// A FIFO or another file that is not a regular file as "cova.lib": refused at
// once, not waited on.
TEST(CovarianceFile, ThatIsNotARegularFileIsRefusedWithoutWaiting) {
  struct Run {
    const char* program;
    std::string deck;
  };
  for (const Run& r : {Run{COVREGRID, kBoxerDeck}, Run{COVPROBE, kProbeDeck}}) {
    for (const char* kind : {"fifo", "folder"}) {
      SCOPED_TRACE(std::string(r.program) + " with a " + kind);
      ScratchFolder folder;
      write_file(folder / "deck", source_file(r.deck));
      if (std::string(kind) == "fifo") {
        ASSERT_EQ(mkfifo((folder / "cova.lib").c_str(), 0644), 0);
      } else {
        ASSERT_EQ(mkdir((folder / "cova.lib").c_str(), 0755), 0);
      }
      Ended ended = run_in(folder, r.program);
      EXPECT_EQ(ended.exit_status, 2);
      EXPECT_EQ(read_file(folder / "errors"),
                "cannot open cova.lib on unit 20: not a readable file\n");
    }
  }
}

// ---- closed standard streams --------------------------------------------

const std::string kEarlier = "an earlier library\n";

// A folder with the covregrid example and an earlier library.
void regrid_example(const ScratchFolder& folder) {
  write_file(folder / "deck", source_file(kBoxerDeck));
  write_file(folder / "cova.lib", source_file(kBoxerFile));
  write_file(folder / "cova.new", kEarlier);
}

Ended run_with(const ScratchFolder& folder, const char* program, Stream in, Stream out,
               Stream err) {
  Child run(program, folder.path, in, out, err);
  std::optional<Ended> ended = run.wait_for(20);
  if (!ended) ADD_FAILURE() << program << " did not end";
  return ended.value_or(Ended{});
}

TEST(StandardStreams, ClosedOutputEndsTheRunBeforeAnythingIsReadOrWritten) {
  for (const char* program : {COVREGRID, COVPROBE}) {
    SCOPED_TRACE(program);
    ScratchFolder folder;
    regrid_example(folder);
    Ended ended =
        run_with(folder, program, Stream::file("deck"), Stream::closed(), Stream::file("errors"));
    EXPECT_EQ(ended.exit_status, 2);
    EXPECT_EQ(read_file(folder / "errors"),
              "standard output is closed: no listing can be written\n");
    EXPECT_TRUE(read_file(folder / "cova.new") == kEarlier) << "cova.new changed";
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"cova.lib", "cova.new", "deck", "errors"}));
  }
}

TEST(StandardStreams, ClosedInputIsTheEndOfTheDeck) {
  const char* const end_of_deck =
      "end of input on unit 5 (standard input) after record 0: expected a record for the layout "
      "(20A4)\n";
  {
    ScratchFolder folder;
    regrid_example(folder);
    Ended ended = run_with(folder, COVREGRID, Stream::closed(), Stream::file("listing"),
                           Stream::file("errors"));
    EXPECT_EQ(ended.exit_status, 2);
    EXPECT_EQ(read_file(folder / "errors"), end_of_deck);
    EXPECT_TRUE(read_file(folder / "cova.new") == kEarlier) << "cova.new changed";
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"cova.lib", "cova.new", "deck", "errors", "listing"}));
  }
  {
    // covprobe opens cova.lib before it reads the deck: the file must not
    // become the deck.
    ScratchFolder folder;
    write_file(folder / "cova.lib", source_file(kProbeFile));
    Ended ended = run_with(folder, COVPROBE, Stream::closed(), Stream::file("listing"),
                           Stream::file("errors"));
    EXPECT_EQ(ended.exit_status, 2);
    EXPECT_EQ(read_file(folder / "errors"), end_of_deck);
    EXPECT_EQ(read_file(folder / "listing"), "");
  }
}

TEST(StandardStreams, ClosedErrorChangesNothingElse) {
  // A normal run: the same listing and library as with standard error open.
  ProgramRun open = run_program(COVREGRID, source_file(kBoxerDeck), source_file(kBoxerFile));
  ASSERT_EQ(open.status, 0) << open.errors;
  ScratchFolder folder;
  regrid_example(folder);
  Ended ended =
      run_with(folder, COVREGRID, Stream::file("deck"), Stream::file("listing"), Stream::closed());
  EXPECT_EQ(ended.exit_status, 0);
  EXPECT_EQ(read_file(folder / "listing"), open.listing);
  EXPECT_EQ(read_file(folder / "cova.new"), open.file("cova.new"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"cova.lib", "cova.new", "cova.new.cases",
                                                      "deck", "listing"}));

  // A run that stops: its status, and the earlier library as it was.
  ScratchFolder stopped;
  write_file(stopped / "deck", "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 2.0 1.0\n 0.0 1.0 2.0\n");
  write_file(stopped / "cova.new", kEarlier);
  ended =
      run_with(stopped, COVREGRID, Stream::file("deck"), Stream::file("listing"), Stream::closed());
  EXPECT_EQ(ended.exit_status, 1);
  EXPECT_TRUE(read_file(stopped / "cova.new") == kEarlier) << "cova.new changed";
  EXPECT_EQ(stopped.names(), (std::vector<std::string>{"cova.new", "deck", "listing"}));
}

// ---- memory ---------------------------------------------------------------

// The activities an out-of-memory message of each program may name: what
// the runs below do, in the words of the program (for covregrid's deck
// without appending, never "copying cova.new for appending").
const std::vector<std::string> kCovregridPhases = {"starting the run",
                                                   "setting up the work-array pool",
                                                   "reading the control cards",
                                                   "opening cova.new and cova.lib",
                                                   "listing the controls",
                                                   "reading the group structures",
                                                   "reading and regrouping case ",
                                                   "writing cova.new",
                                                   "writing cova.new.cases"};
const std::vector<std::string> kCovprobePhases = {
    "starting the run", "setting up the matrix storage", "reading the deck and the group structure",
    "checking the matrix of MT "};

bool names_a_phase(const std::string& errors, const std::vector<std::string>& phases) {
  const std::string head = "out of memory while ";
  if (errors.rfind(head, 0) != 0 || errors.back() != '\n') return false;
  const std::string phase = errors.substr(head.size(), errors.size() - head.size() - 1);
  for (const std::string& p : phases) {
    if (p.back() == ' ' ? phase.rfind(p, 0) == 0 : phase == p) return true;
  }
  return false;
}

// Killed by a signal with nothing on standard error but the shell's report
// of the signal ("Segmentation fault").
bool ended_silently_by_signal(const ProgramRun& run) {
  if (run.status <= 128) return false;
  const std::string report = strsignal(run.status - 128);
  return run.errors.rfind(report, 0) == 0 &&
         std::count(run.errors.begin(), run.errors.end(), '\n') == 1;
}

// A program under address-space limits from `from_kib` to `to_kib`: what it
// runs on, the activities its out-of-memory messages may name, and the files
// a normal run adds besides its listing (which one that runs out of memory
// must not leave).
struct MemoryScan {
  const char* program = nullptr;
  std::string deck = {}, file = {}, arguments = {};
  int from_kib = 4096, to_kib = 16384, step_kib = 16;
  std::vector<std::string> phases = {};
  std::vector<std::string> outputs = {};
};

// Steps of 16 KiB find a band where the C++ runtime had no memory left to
// throw in (76 KiB wide). Below some limit the process cannot even start: the
// dynamic loader fails (status 127), or a shared library's own initialisation
// does before the program's first instruction (libgfortran's, under covprobe,
// ends with SIGSEGV and says nothing). From the first run that reaches the
// program on, every run either ends normally or reports "out of memory while
// ..." naming one of the phases, with status 2, and leaves the earlier
// "cova.new" and the folder as they were; and some runs must run out of
// memory on the way.
void runs_out_of_memory_cleanly(const MemoryScan& scan) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than these limits";
#endif
  const ProgramRun unlimited =
      run_program(scan.program, scan.deck, scan.file, kEarlier, {}, scan.arguments);
  ASSERT_EQ(unlimited.status, 0) << unlimited.errors;
  auto run_under = [&](int kib) {
    return run_program(scan.program, scan.deck, scan.file, kEarlier,
                       "ulimit -v " + std::to_string(kib), scan.arguments);
  };
  auto not_started = [](const ProgramRun& run) {
    return run.status == 127 || ended_silently_by_signal(run);
  };
  // The lowest limits are passed in steps of 1 MiB up to the first run that
  // starts; the scan proper begins a MiB below it.
  int first = scan.from_kib;
  while (first + 1024 <= scan.to_kib && not_started(run_under(first + 1024))) first += 1024;
  int reached = 0, out_of_memory = 0, normal_in_a_row = 0;
  // Past 2 MiB of limits that all end normally, every larger one does too.
  for (int kib = first; kib <= scan.to_kib && normal_in_a_row * scan.step_kib < 2048;
       kib += scan.step_kib) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const ProgramRun run = run_under(kib);
    const bool ran_out = run.status == 2 && run.errors.rfind("out of memory while ", 0) == 0;
    if (!reached && not_started(run)) continue;
    ++reached;
    EXPECT_TRUE(run.status == 0 || ran_out) << run.status << ": " << run.errors;
    normal_in_a_row = run.status == 0 ? normal_in_a_row + 1 : 0;
    if (ran_out) {
      ++out_of_memory;
      EXPECT_TRUE(names_a_phase(run.errors, scan.phases)) << run.errors;
      EXPECT_TRUE(run.file("cova.new") == kEarlier) << "cova.new changed";
      std::vector<std::string> before = unlimited.files();
      for (const std::string& output : scan.outputs) std::erase(before, output);
      EXPECT_EQ(run.files(), before);
    } else if (run.status == 0) {
      EXPECT_EQ(run.listing, unlimited.listing);
      EXPECT_TRUE(run.file("cova.new") == unlimited.file("cova.new")) << "another cova.new";
    }
  }
  EXPECT_GT(reached, 0);
  EXPECT_GT(out_of_memory, 0) << "no limit made the run run out of memory";
}

TEST(Memory, CovregridOutOfMemoryIsAResourceFailure) {
  runs_out_of_memory_cleanly({.program = COVREGRID,
                              .deck = source_file(kBoxerDeck),
                              .file = source_file(kBoxerFile),
                              .phases = kCovregridPhases,
                              .outputs = {"cova.new.cases"}});
}

TEST(Memory, CovprobeOutOfMemoryIsAResourceFailure) {
  runs_out_of_memory_cleanly({.program = COVPROBE,
                              .deck = source_file(kProbeDeck),
                              .file = source_file(kProbeFile),
                              .phases = kCovprobePhases});
}

// covtool loads far more libraries (cairo and what it needs): limits from 16
// MiB on, in steps of 128 KiB (cairo crashed in bands 1 MiB wide).
TEST(Memory, CovtoolOutOfMemoryIsAResourceFailure) {
  struct Command {
    std::string file, arguments;
    std::string phase;
    std::vector<std::string> outputs;
  } commands[] = {
      {"examples/u238-lanl30/u238-lanl30.errorr", "check cova.lib", "running covtool check", {}},
      {"examples/files/fe56-6g.boxer",
       "plot cova.lib --mt 1 -o picture.svg",
       "running covtool plot",
       {"picture.svg"}},
      {"examples/files/fe56-6g.boxer",
       "report cova.lib -o report.html",
       "running covtool report",
       {"report.html"}},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.arguments);
    runs_out_of_memory_cleanly(
        {.program = COVTOOL,
         .file = source_file(c.file),
         .arguments = c.arguments,
         .from_kib = 16384,
         .to_kib = 40960,
         .step_kib = 128,
         .phases = {"starting the run", "reading the covariance file", c.phase},
         .outputs = c.outputs});
  }
}

// 64 threads of 8 MiB stacks under limits around 512 MiB: the threads that
// start leave room for the matrices, so every run is the run without a
// limit (the listing does not depend on the number of threads).
TEST(Memory, CovprobeThreadsLeaveRoomForTheMatrices) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
  const std::string deck = source_file(kProbeDeck), file = source_file(kProbeFile);
  const ProgramRun unlimited = run_program(COVPROBE, deck, file, {}, {}, "--jobs 64");
  ASSERT_EQ(unlimited.status, 0) << unlimited.errors;
  for (int mib = 500; mib <= 560; mib += 2) {
    SCOPED_TRACE("ulimit -v " + std::to_string(mib) + " MiB");
    const ProgramRun run =
        run_program(COVPROBE, deck, file, {},
                    "ulimit -s 8192; ulimit -v " + std::to_string(mib * 1024), "--jobs 64");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.listing, unlimited.listing);
  }
}

}  // namespace
}  // namespace cov::testing
