// The library a run finds in its folder survives every run that fails, also
// one that fails in the middle of writing or is interrupted by a signal; runs
// in one folder follow one another; a symbolic link "cova.new" is written
// through; and a deck or file with CRLF line ends reads exactly as its LF twin.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.hpp"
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
  ProgramRun run =
      run_program(COVREGRID, source_file(kDeck), source_file(kBoxerFile), earlier, "ulimit -f 200");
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
  ProgramRun failed = run_program(COVREGRID, appending(source_file(kDeck)), source_file(kBoxerFile),
                                  earlier, "ulimit -f 300");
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

// ---- interrupted runs, concurrent runs ------------------------------------

const std::string kCardDeck = "examples/regrid/ityp3-full.deck";
const std::string kEarlier = "an earlier library\n";

// The deck with NLIB (the eighth value of card 2) set to 1.
std::string appending_to(const std::string& deck) {
  std::size_t card2 = deck.find('\n') + 1, end = deck.find('\n', card2);
  std::istringstream values(deck.substr(card2, end - card2));
  std::string card, value;
  for (int k = 1; values >> value; ++k) card += " " + (k == 8 ? std::string("1") : value);
  return deck.substr(0, card2) + card + deck.substr(end);
}

// The text with its line `line` replaced by `by`.
std::string replaced_line(std::string text, const std::string& line, const std::string& by) {
  const std::size_t at = text.find("\n" + line + "\n");
  if (at == std::string::npos) throw std::runtime_error("no line " + line);
  return text.replace(at + 1, line.size(), by);
}

bool has_temporary(const ScratchFolder& folder) {
  for (const std::string& name : folder.names()) {
    if (name.rfind(".cova.new.", 0) == 0) return true;
  }
  return false;
}

// A covregrid run of the BOXER example whose listing goes into a pipe that
// holds no more than a page and that nobody reads yet: the run stops in the
// middle, with its temporary library made, until the listing is read.
class HeldRun {
 public:
  HeldRun(const ScratchFolder& folder, const std::string& deck_name, const std::string& errors) {
    if (pipe(ends_) != 0) throw std::runtime_error("pipe failed");
    fcntl(ends_[1], F_SETPIPE_SZ, 4096);
    child_ = std::make_unique<Child>(COVREGRID, folder.path, Stream::file(deck_name),
                                     Stream::descriptor(ends_[1]), Stream::file(errors));
    close(ends_[1]);
  }
  ~HeldRun() { close(ends_[0]); }
  Child& child() { return *child_; }
  // Reads the listing to its end, which lets the run go on to its end.
  std::string listing() {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(ends_[0], buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int ends_[2] = {-1, -1};
  std::unique_ptr<Child> child_;
};

TEST(Signals, RemoveTheTemporaryLibraryAndEndTheRunWithTheSignal) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchFolder folder;
    write_file(folder / "deck", source_file(kDeck));
    write_file(folder / "cova.lib", source_file(kBoxerFile));
    write_file(folder / "cova.new", kEarlier);
    HeldRun run(folder, "deck", "errors");
    ASSERT_TRUE(eventually(20, [&] { return has_temporary(folder); }));
    run.child().signal(sig);
    std::optional<Ended> ended = run.child().wait_for(20);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->signal, sig);
    EXPECT_EQ(read_file(folder / "cova.new"), kEarlier);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"cova.lib", "cova.new", "deck", "errors"}));
  }
}

TEST(Signals, ABrokenPipeOnTheListingRemovesTheTemporaryLibrary) {
  // covregrid < deck | head -1: the listing's reader is gone when the first
  // 64 KB of the listing go out, in the middle of the run.
  ScratchFolder folder;
  write_file(folder / "deck", source_file(kDeck));
  write_file(folder / "cova.lib", source_file(kBoxerFile));
  write_file(folder / "cova.new", kEarlier);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Child run(COVREGRID, folder.path, Stream::file("deck"), Stream::descriptor(ends[1]),
            Stream::file("errors"));
  close(ends[1]);
  close(ends[0]);
  std::optional<Ended> ended = run.wait_for(20);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->signal, SIGPIPE);
  EXPECT_EQ(read_file(folder / "cova.new"), kEarlier);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"cova.lib", "cova.new", "deck", "errors"}));
}

TEST(Lock, ASecondRunWaitsForTheFirstAndAppendsToItsResult) {
  // Two appends to the library of the BOXER example: its two reactions, then
  // the first one alone; and the same two one after the other.
  const std::string first = appending(source_file(kDeck));
  const std::string second = replaced_line(first, " 30 175 2 0 2 0 0 1 0", " 30 175 1 0 2 0 0 1 0");
  const std::string file = source_file(kBoxerFile);
  ProgramRun start = run_program(COVREGRID, source_file(kDeck), file);
  ASSERT_EQ(start.status, 0) << start.errors;
  ProgramRun one = run_program(COVREGRID, first, file, start.file("cova.new"));
  ASSERT_EQ(one.status, 0) << one.errors;
  ProgramRun both = run_program(COVREGRID, second, file, one.file("cova.new"));
  ASSERT_EQ(both.status, 0) << both.errors;

  ScratchFolder folder;
  write_file(folder / "cova.lib", file);
  write_file(folder / "cova.new", start.file("cova.new"));
  write_file(folder / "deck-1", first);
  write_file(folder / "deck-2", second);
  HeldRun run1(folder, "deck-1", "errors-1");
  ASSERT_TRUE(eventually(20, [&] { return has_temporary(folder); }));
  // The first run holds the lock, stopped in the middle by its listing.
  Child run2(COVREGRID, folder.path, Stream::file("deck-2"), Stream::file("listing-2"),
             Stream::file("errors-2"));
  EXPECT_FALSE(run2.wait_for(0.5)) << "the second run did not wait";
  // One temporary library (beside the temporary case file of the run).
  const std::vector<std::string> files = folder.names();
  EXPECT_EQ(std::count_if(files.begin(), files.end(),
                          [](const std::string& f) {
                            return f.rfind(".cova.new.", 0) == 0 &&
                                   f.rfind(".cova.new.cases.", 0) != 0;
                          }),
            1);
  const std::string listing1 = run1.listing();
  std::optional<Ended> ended1 = run1.child().wait_for(20), ended2 = run2.wait_for(20);
  ASSERT_TRUE(ended1 && ended2);
  EXPECT_EQ(ended1->exit_status, 0) << read_file(folder / "errors-1");
  EXPECT_EQ(ended2->exit_status, 0) << read_file(folder / "errors-2");
  EXPECT_TRUE(read_file(folder / "cova.new") == both.file("cova.new")) << "an append was lost";
  EXPECT_EQ(listing1, one.listing);
  EXPECT_EQ(read_file(folder / "listing-2"), both.listing);
  EXPECT_FALSE(has_temporary(folder));
}

// ---- cova.new as a symbolic link ------------------------------------------------

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(SymbolicLink, TheResultGoesToTheRegularFileItPointsTo) {
  const std::string deck = source_file(kCardDeck);
  ProgramRun plain = run_program(COVREGRID, deck);
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ProgramRun appended = run_program(COVREGRID, appending_to(deck), "", plain.file("cova.new"));
  ASSERT_EQ(appended.status, 0) << appended.errors;

  // A new library and an append, through a link into another folder: the
  // link stays, the target gets the run's library and keeps its mode, and
  // neither folder keeps a temporary file.
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appending" : "new");
    ScratchFolder folder, store;
    write_file(folder / "deck", append ? appending_to(deck) : deck);
    write_file(store / "library", append ? plain.file("cova.new") : kEarlier);
    ASSERT_EQ(chmod((store / "library").c_str(), 0640), 0);
    ASSERT_EQ(symlink((store / "library").c_str(), (folder / "cova.new").c_str()), 0);
    Child run(COVREGRID, folder.path, Stream::file("deck"), Stream::file("listing"),
              Stream::file("errors"));
    std::optional<Ended> ended = run.wait_for(20);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exit_status, 0) << read_file(folder / "errors");
    EXPECT_TRUE(is_link(folder / "cova.new"));
    EXPECT_TRUE(read_file(store / "library") == (append ? appended : plain).file("cova.new"))
        << "not the run's library";
    EXPECT_EQ(mode_of(store / "library"), 0640u);
    // The case file goes beside the name the run writes; appending to a
    // library without one writes none.
    EXPECT_EQ(folder.names(),
              append ? (std::vector<std::string>{"cova.new", "deck", "errors", "listing"})
                     : (std::vector<std::string>{"cova.new", "cova.new.cases", "deck", "errors",
                                                 "listing"}));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"library"}));
  }
}

TEST(SymbolicLink, ThatLeadsToNoRegularFileIsRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* setup;
    const char* error;
  };
  for (const Case& c : {
           Case{"ln -s /dev/null cova.new",
                "cannot write cova.new: it is a symbolic link to '/dev/null', which is not a "
                "regular file"},
           Case{"mkdir store && ln -s store cova.new",
                "cannot write cova.new: it is a symbolic link to 'store', which is not a regular "
                "file"},
           Case{"ln -s missing cova.new",
                "cannot write cova.new: it is a symbolic link to 'missing', which does not exist"},
           Case{"ln -s cova.new cova.new", "cannot write cova.new: it is a loop of symbolic links"},
           Case{"ln -s other cova.new && ln -s cova.new other",
                "cannot write cova.new: it is a loop of symbolic links"},
           Case{"mkfifo cova.new", "cannot write cova.new: it is not a regular file"},
       }) {
    SCOPED_TRACE(c.setup);
    ProgramRun run = run_program(COVREGRID, source_file(kCardDeck), "", "", c.setup);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, std::string(c.error) + "\n");
    EXPECT_EQ(run.listing, "");  // not even the title was read
    std::vector<std::string> files = run.files();
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.rfind(".cova", 0) == 0; }),
              0);
  }
}

TEST(SymbolicLink, ANewLibraryTakesTheModeTheUmaskGives) {
  ProgramRun run = run_program(COVREGRID, source_file(kCardDeck), "", "", "umask 027");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(mode_of(run.folder + "/cova.new"), 0640u);
}

}  // namespace
}  // namespace cov::testing
