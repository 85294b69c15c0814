// The library a run finds in its folder survives every run that fails, also
// one that fails in the middle of writing; and a deck or file with CRLF line
// ends reads exactly as its LF twin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.hpp"

namespace cov::testing {
namespace {

const std::string kDeck = "examples/regrid/c12-vitj175.deck";
const std::string kBoxerFile = "examples/regrid/c12-lanl30.boxer";
const std::vector<std::string> kFolderAfterARun = {"cova.lib", "cova.new", "deck", "errors",
                                                   "listing"};

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string appending(std::string deck) {
  // Card 2 of the example: NLIB is its eighth value.
  std::size_t card2 = deck.find('\n') + 1;
  std::size_t end = deck.find('\n', card2);
  EXPECT_EQ(deck.substr(card2, end - card2), " 30 175 2 0 2 0 0 0 0");
  deck.replace(card2, end - card2, " 30 175 2 0 2 0 0 1 0");
  return deck;
}

TEST(Library, AWriteErrorLeavesTheEarlierLibraryAsItWas) {
  // The example writes a listing of about 90 KB and a library of about 370 KB;
  // the file size limit (100 KB or 200 KB, as the shell counts its blocks)
  // stops the library in the middle of a case record.
  const std::string earlier = "an earlier library\n";
  ProgramRun run = run_program(COVREGRID, source_file(kDeck), source_file(kBoxerFile), earlier,
                               "ulimit -f 200");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "cannot write to unit 10 (cova.new): File too large\n");
  EXPECT_EQ(run.file("cova.new"), earlier);
  EXPECT_EQ(run.files(), kFolderAfterARun);  // no temporary file is left behind
}

TEST(Library, AppendingThatFailsLeavesTheEarlierLibraryAsItWas) {
  ProgramRun first = run_program(COVREGRID, source_file(kDeck), source_file(kBoxerFile));
  ASSERT_EQ(first.status, 0) << first.errors;
  const std::string earlier = first.file("cova.new");

  // The limit (150 KB or 300 KB) stops the copy of the earlier library.
  ProgramRun failed = run_program(COVREGRID, appending(source_file(kDeck)),
                                  source_file(kBoxerFile), earlier, "ulimit -f 300");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.errors, "cannot copy for appending cova.new: File too large\n");
  EXPECT_EQ(failed.file("cova.new"), earlier);
  EXPECT_EQ(failed.files(), kFolderAfterARun);

  // Without the limit the same run appends: the earlier library stays in front.
  ProgramRun appended =
      run_program(COVREGRID, appending(source_file(kDeck)), source_file(kBoxerFile), earlier);
  ASSERT_EQ(appended.status, 0) << appended.errors;
  std::string grown = appended.file("cova.new");
  EXPECT_GT(grown.size(), earlier.size());
  EXPECT_EQ(grown.substr(0, earlier.size()), earlier);
  EXPECT_EQ(appended.files(), kFolderAfterARun);
}

TEST(Library, AStopAfterTheHeaderLeavesTheEarlierLibraryAsItWas) {
  // readin writes the library header; the second case then stops the run.
  const std::string deck =
      "TWO CASES\n 2 2 2 2 0 0 0 0 0\n 9228 0.0 1 2\n 0.0 1.0 2.0\n 0.0 1.0 2.0\n"
      "CASE 1\n 9228 233.0 1 1\n 0.0 3\n 0.01 0.0 0.0 0.04\n"
      "CASE 2\n 9228 233.0 2 2\n 0.0 9\n";
  const std::string earlier = "an earlier library\n";
  ProgramRun run = run_program(COVREGRID, deck, "", earlier);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "INPUT ERROR: case 2: ITYP = 9 is not one of the card layouts 0 to 5\n");
  EXPECT_EQ(run.file("cova.new"), earlier);
  EXPECT_EQ(run.files(), (std::vector<std::string>{"cova.new", "deck", "errors", "listing"}));
}

TEST(LineEnds, CrlfDeckAndFileReadAsTheirLfTwins) {
  struct Run {
    const char* program;
    std::string deck, file;
  };
  const std::vector<Run> runs = {
      {COVREGRID, kDeck, kBoxerFile},
      {COVREGRID, "examples/regrid/ityp3-full.deck", ""},
      {COVPROBE, "examples/probe/coverx/deck", "examples/probe/coverx/cova.lib"},
      {COVPROBE, "examples/probe/boxer/deck", "examples/probe/boxer/cova.lib"},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.deck);
    std::string deck = source_file(r.deck);
    std::string file = r.file.empty() ? "" : source_file(r.file);
    ProgramRun lf = run_program(r.program, deck, file);
    ProgramRun crlf = run_program(r.program, with_crlf(deck), with_crlf(file));
    ASSERT_EQ(lf.status, 0) << lf.errors;
    EXPECT_EQ(crlf.status, 0) << crlf.errors;
    EXPECT_EQ(crlf.listing, lf.listing);
    if (lf.has_file("cova.new")) {
      EXPECT_EQ(crlf.file("cova.new"), lf.file("cova.new"));
    }
  }
}

}  // namespace
}  // namespace cov::testing
