// What the programs take from the system, as users meet it: the files they
// open, their standard streams and memory. Whole runs in scratch folders.
#include <sys/stat.h>

#include <gtest/gtest.h>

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
  Child run(program, folder.path(), Stream::file("deck"), Stream::file("listing"),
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

}  // namespace
}  // namespace cov::testing
