// The case file "cova.new.cases" that covregrid writes beside a binary
// library: its lines under the stamp of the library, appended with the
// library, left alone when the library is, refused beside another library,
// and absent for tapes and for libraries that never had one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

const std::string kHeader =
    "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE\n";
const std::string kFe56Title =
    "FE-56 (MAT 2631) 6 TO 4 GROUPS, MT 1 2 102: BOXER, COVERX TEXT, COVERX BINARY";

// The six cases of the Fe-56 example (MODE 1, four output groups), as the
// layout (I6,I6,F11.1,4I6,2X,A13,2X,A) writes them.
std::string fe56_lines(const std::string& input) {
  std::string lines;
  const char* pairs[] = {"     1     1", "     1     2", "     1   102",
                         "     2     2", "     2   102", "   102   102"};
  for (int k = 0; k < 6; ++k) {
    lines += "     " + std::to_string(k + 1) + "  2631    26056.0" + pairs[k] + "     1     4  " +
             input + "  " + kFe56Title + "\n";
  }
  return lines;
}

// CRC-32 (ISO-HDLC, zlib's), bit by bit.
std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// The first line of a case file: the size and CRC-32 of its library.
std::string stamp_of(const std::string& library) {
  char line[64];
  std::snprintf(line, sizeof line, " LIBRARY%20zu BYTES, CRC-32 %08X\n", library.size(),
                static_cast<unsigned>(crc32_of(library)));
  return line;
}

std::string with_nlib(std::string deck, int NLIB) {
  const std::string card2 = " 6 4 3 0 1 0 1 0 0";
  deck.replace(deck.find(card2), card2.size(), " 6 4 3 0 1 0 1 " + std::to_string(NLIB) + " 0");
  return deck;
}

TEST(CaseFile, OneLinePerCaseOfEachInputKind) {
  struct Form {
    std::string deck, file, input;
  } forms[] = {{"boxer.deck", "fe56-6g.boxer", "BOXER        "},
               {"coverx.deck", "fe56-6g.coverx", "COVERX       "},
               {"coverx-binary.deck", "fe56-6g.coverx.bin", "COVERX binary"}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.deck);
    ProgramRun run = run_program(COVREGRID, source_file("examples/files/" + f.deck),
                                 source_file("examples/files/" + f.file));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.file("cova.new.cases"),
              stamp_of(run.file("cova.new")) + kHeader + fe56_lines(f.input));
  }
  // Card input: the reactions and the material of each case card.
  ProgramRun cards = run_program(COVREGRID, source_file("examples/regrid/ityp3-full.deck"));
  ASSERT_EQ(cards.status, 0) << cards.errors;
  EXPECT_EQ(cards.file("cova.new.cases"),
            stamp_of(cards.file("cova.new")) + kHeader +
                "     1  2631    26056.0     2     2     0     3  cards          "
                "FE-56 ELASTIC, FULL COVARIANCE MATRIX IN FREE FORM (ITYP 3), 6 TO 3 GROUPS\n");
}

TEST(CaseFile, AppendedWithTheLibraryAndLeftAloneWhenTheLibraryIs) {
  const std::string deck = source_file("examples/files/boxer.deck");
  const std::string boxer = source_file("examples/files/fe56-6g.boxer");
  ProgramRun first = run_program(COVREGRID, deck, boxer);
  ASSERT_EQ(first.status, 0) << first.errors;

  ScratchFolder folder;
  write_file(folder / "cova.lib", boxer);
  write_file(folder / "cova.new", first.file("cova.new"));
  write_file(folder / "cova.new.cases", first.file("cova.new.cases"));
  write_file(folder / "deck", with_nlib(deck, 1));
  auto run = [&](const std::string& deck_text) {
    write_file(folder / "deck", deck_text);
    Child child(COVREGRID, folder.path, Stream::file("deck"), Stream::file("listing"),
                Stream::file("errors"));
    return child.wait_for(20);
  };
  std::optional<Ended> appended = run(with_nlib(deck, 1));
  ASSERT_TRUE(appended && appended->exit_status == 0) << read_file(folder / "errors");
  const std::string both = stamp_of(read_file(folder / "cova.new")) + kHeader +
                           fe56_lines("BOXER        ") + fe56_lines("BOXER        ");
  EXPECT_EQ(read_file(folder / "cova.new.cases"), both);

  // A run that stops, and an append of no case, leave both files as they were.
  const std::string library = read_file(folder / "cova.new");
  std::string bad = with_nlib(deck, 1);
  bad.replace(bad.find(" 2631 0.0"), 9, " 2631 26056.0");
  std::optional<Ended> stopped = run(bad);
  ASSERT_TRUE(stopped && stopped->exit_status == 1);
  std::string none = with_nlib(deck, 1);
  none.replace(none.find(" 6 4 3 0 1"), 10, " 6 4 0 0 1");
  std::optional<Ended> empty = run(none);
  ASSERT_TRUE(empty && empty->exit_status == 0) << read_file(folder / "errors");
  EXPECT_TRUE(read_file(folder / "cova.new") == library);
  EXPECT_EQ(read_file(folder / "cova.new.cases"), both);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"cova.lib", "cova.new", "cova.new.cases",
                                                      "deck", "errors", "listing"}));
}

// A library with the case file of another run (a run ended between putting
// the one and the other in place, or a file copied alone) is refused by
// every reader, even where the lines would fit; a case file written before
// the stamp line is read and appended to as before.
TEST(CaseFile, ALibraryAndTheCaseFileOfAnotherRunAreRefused) {
  const std::string deck = source_file("examples/files/boxer.deck");
  const std::string boxer = source_file("examples/files/fe56-6g.boxer");
  ProgramRun first = run_program(COVREGRID, deck, boxer);
  ASSERT_EQ(first.status, 0) << first.errors;
  // The same cases onto other output energies: another library.
  std::string other_deck = deck;
  other_deck.replace(other_deck.find("3.0E+04"), 7, "5.0E+04");
  ProgramRun second = run_program(COVREGRID, other_deck, boxer);
  ASSERT_EQ(second.status, 0) << second.errors;
  ASSERT_NE(second.file("cova.new"), first.file("cova.new"));

  ScratchFolder folder;
  write_file(folder / "cova.lib", boxer);
  write_file(folder / "cova.new", second.file("cova.new"));
  write_file(folder / "cova.new.cases", first.file("cova.new.cases"));
  const std::string foreign = "the case file of another library (" +
                              std::to_string(first.file("cova.new").size()) + " bytes, CRC-32 " +
                              stamp_of(first.file("cova.new")).substr(43, 8) + ") than ";
  auto run = [&](const char* program, const std::string& arguments) {
    const std::string command = "cd '" + folder.path + "' && '" + program + "' " + arguments +
                                " < deck > listing 2> errors";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  write_file(folder / "deck", "");
  EXPECT_EQ(run(COVTOOL, "info cova.new"), 2);
  EXPECT_NE(read_file(folder / "errors").find("cova.new.cases: " + foreign + "cova.new ("),
            std::string::npos)
      << read_file(folder / "errors");
  write_file(folder / "deck", with_nlib(deck, 1));
  EXPECT_EQ(run(COVREGRID, ""), 1);
  EXPECT_NE(read_file(folder / "errors").find("INPUT ERROR: cova.new.cases is " + foreign),
            std::string::npos)
      << read_file(folder / "errors");
  EXPECT_TRUE(read_file(folder / "cova.new") == second.file("cova.new"));
  EXPECT_EQ(read_file(folder / "cova.new.cases"), first.file("cova.new.cases"));

  // Without the stamp line: read, and appended to under a stamp.
  const std::string unstamped = kHeader + fe56_lines("BOXER        ");
  write_file(folder / "cova.new", first.file("cova.new"));
  write_file(folder / "cova.new.cases", unstamped);
  write_file(folder / "deck", "");
  EXPECT_EQ(run(COVTOOL, "info cova.new"), 0) << read_file(folder / "errors");
  EXPECT_NE(read_file(folder / "listing").find("2631     1  2631   102"), std::string::npos)
      << read_file(folder / "listing");
  write_file(folder / "deck", with_nlib(deck, 1));
  EXPECT_EQ(run(COVREGRID, ""), 0) << read_file(folder / "errors");
  EXPECT_EQ(read_file(folder / "cova.new.cases"),
            stamp_of(read_file(folder / "cova.new")) + unstamped + fe56_lines("BOXER        "));
}

TEST(CaseFile, NoneForATapeNorForALibraryThatHadNone) {
  // A library appended to without its case file stays without one.
  const std::string deck = source_file("examples/files/boxer.deck");
  const std::string boxer = source_file("examples/files/fe56-6g.boxer");
  ProgramRun first = run_program(COVREGRID, deck, boxer);
  ASSERT_EQ(first.status, 0) << first.errors;
  ProgramRun appended = run_program(COVREGRID, with_nlib(deck, 1), boxer, first.file("cova.new"));
  ASSERT_EQ(appended.status, 0) << appended.errors;
  EXPECT_FALSE(appended.has_file("cova.new.cases"));
  EXPECT_GT(appended.file("cova.new").size(), first.file("cova.new").size());
  // MODE 3: a tape, which names its reactions itself.
  ProgramRun tape = run_program(COVREGRID, source_file("examples/regrid/c12-endf.deck"),
                                source_file("examples/regrid/c12-lanl30.boxer"));
  ASSERT_EQ(tape.status, 0) << tape.errors;
  EXPECT_FALSE(tape.has_file("cova.new.cases"));
}

}  // namespace
}  // namespace cov::testing
