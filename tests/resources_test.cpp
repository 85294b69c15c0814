// What the programs take from the system, as users meet it: the files they
// open, their standard streams and memory. Whole runs in scratch folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Runs `program` under address-space limits from 4 MiB up to 16 MiB. Below
// some limit the process cannot even load; from the first run that reaches
// the program on, every run either ends normally or reports "out of memory
// while ..." with status 2 and leaves the earlier library and the folder as
// they were; and some runs must run out of memory on the way.
void runs_out_of_memory_cleanly(const char* program, const std::string& deck,
                                const std::string& file) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than these limits";
#endif
  const ProgramRun unlimited = run_program(program, deck, file, kEarlier);
  ASSERT_EQ(unlimited.status, 0) << unlimited.errors;
  int reached = 0, out_of_memory = 0;
  for (int kib = 4096; kib <= 16384; kib += 128) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const ProgramRun run =
        run_program(program, deck, file, kEarlier, "ulimit -v " + std::to_string(kib));
    const bool ran_out = run.status == 2 && run.errors.rfind("out of memory while ", 0) == 0;
    if (!reached && run.status != 0 && !ran_out) continue;  // it could not start
    ++reached;
    EXPECT_TRUE(run.status == 0 || ran_out) << run.status << ": " << run.errors;
    if (ran_out) {
      ++out_of_memory;
      EXPECT_TRUE(run.file("cova.new") == kEarlier) << "cova.new changed";
      // The files of a normal run but the case file it writes beside the library.
      std::vector<std::string> before = unlimited.files();
      std::erase(before, "cova.new.cases");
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
  runs_out_of_memory_cleanly(COVREGRID, source_file(kBoxerDeck), source_file(kBoxerFile));
}

TEST(Memory, CovprobeOutOfMemoryIsAResourceFailure) {
  runs_out_of_memory_cleanly(COVPROBE, source_file(kProbeDeck), source_file(kProbeFile));
}

}  // namespace
}  // namespace cov::testing
