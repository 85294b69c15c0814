// Every fatal condition the programs define, as a user meets it: a deck (and
// a covariance file) that ends the run. Each row gives the message lines that
// end the listing, what standard error shows (the message; for a numeric stop
// its number and then what it means; for a stop without text the listing's
// error line) and the exit status; an earlier cova.new in the folder must
// come out of every row byte for byte.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "records/binary.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "run_program.hpp"

namespace cov::testing {
namespace {

// ---- fixtures ----------------------------------------------------------

// BOXER cards for MAT 1306 on two groups (boundaries 1E+05, 1E+06, 1E+07 eV in
// the file's increasing order), reaction 2: boundaries, standard deviations and
// the symmetric self-covariance.
const std::string kBoundaryBox =
    "0   BAD INPUT TABLE                  1306   0    0   0   3 10   3  3   0   3   1\n"
    " 1.000E+05 1.000E+06 1.000E+07\n"
    " -1 -1 -1\n";
// After the four MAT and MT numbers the header gives NVAL = 2 values, NVF = 10, NCTL = 2 control
// words, NCF = 3, LCONT = 0 and NROW = 2. Values stand in fields of 10 columns and control words
// in fields of 3, so an edit must keep the columns. Each control word -1 takes one value and fills
// one element.
const std::string kDeviationBox =
    "2   BAD INPUT TABLE                  1306   2    0   0   2 10   2  3   0   2   1\n"
    " 1.000E-02 2.000E-02\n"
    " -1 -1\n";
// The last header field is 0 here, not a column count: the matrix is symmetric and only its upper
// triangle is given, row by row. The values are elements (1,1), (1,2) and (2,2); the second also
// fills (2,1), so three values make the four elements of a 2 x 2 matrix.
const std::string kMatrixBox =
    "3   BAD INPUT TABLE                  1306   2 1306   2   3 10   3  3   0   2   0\n"
    " 1.000E-04 2.000E-05 4.000E-04\n"
    " -1 -1 -1\n";
// Closes a BOXER file after its last box; the rows below that rebuild the file from its boxes add
// it again.
const std::string kEndCard = "9\n";
// The parts must be defined above this line, because strings at namespace scope are built in the
// order they stand in the file. Each box is three records: boundaries in 1 to 3, deviations in 4
// to 6 and the matrix in 7 to 9, which is where the record numbers in the BOXER messages come
// from.
const std::string kBoxer = kBoundaryBox + kDeviationBox + kMatrixBox + kEndCard;

// The control cards of a BOXER run of reaction 2 onto the same two groups.
const std::string kBoxerDeck =
    "BAD INPUT\n"
    " 2 2 1 0 1 0 0 0 0\n"
    " 1306 0.0 2\n"
    " 1.0E+07 1.0E+06 1.0E+05\n";

// A card-input run of one ITYP 3 case on two groups.
std::string card_deck(const std::string& control, const std::string& rest) {
  // The fixed cards fill records 1 to 5: title, control card, material card, input lethargies and
  // output lethargies. What `rest` holds therefore starts at record 6, and an empty `rest` ends
  // the input after record 5. The three lethargies on each card fit two groups, so a control card
  // that asks for another count would shift the cards after it.
  return "BAD INPUT\n" + control + "\n 9228 0.0 1\n 0.0 1.0 2.0\n 0.0 1.0 2.0\n" + rest;
}
// The title, the material card, a card whose second number is ITYP = 3, and the full 2 x 2 matrix
// by rows: variances 0.01 and 0.04 with zeros between the groups.
const std::string kCaseCards = "CASE\n 9228 233.0 1 1\n 0.0 3\n 0.01 0.0 0.0 0.04\n";

// A COVERX text file of MAT 1306 on two groups with reaction 2 and its
// self-covariance, in the fixed columns of its records.
std::string coverx_text(
    const std::string& label0V = " 0V COVERX ",
    const std::string& record1D = " 1D      2     2     0     0     1     1     0",
    const std::string& record8D = " 8D      2     1     2     2     2") {
  // The first record is read as A11, A6, one skipped column, A12, another skipped column and I6,
  // so a label passed in must keep its 11 characters or the later fields move. A replacement
  // record comes without its line feed, which is added here.
  return label0V + "HNAME  HUSE              1\n" + record1D + "\n" +
         " 3D   1.0000E+07  1.0000E+06  1.0000E+05\n"
         " 5D   1306     2     0\n"
         " 6D   0.0000E+00  0.0000E+00  1.0000E-02  2.0000E-02\n"
         " 7D   1306     2  1306     2     1\n" +
         record8D + "\n" + " 9D   1.0000E-04  2.0000E-05  2.0000E-05  4.0000E-04\n";
}

// The same file in binary records (`lowest`: its lowest group boundary).
std::string coverx_binary(float lowest = 1.0e5f) {
  // Gives eight records, each framed by its length before and after it. The last is a 4-character
  // label and four 4-byte reals, 20 bytes, the number that the messages about record 8 quote. The
  // text fields of the first record stand back to back, without the skipped columns of the text
  // form.
  BinaryOut out;
  out.write_record({" 0V COVERX ", "HNAME ", "HUSE        ", 1});
  out.write_record({" 1D ", 2, 2, 0, 0, 1, 1, 0});
  // The boundaries run from the highest energy down, so `lowest` is the third one; a NaN passed
  // here is reported as input boundary 3.
  out.write_record({" 3D ", 1.0e7f, 1.0e6f, lowest});
  out.write_record({" 5D ", 1306, 2, 0});
  out.write_record({" 6D ", 0.0f, 0.0f, 0.01f, 0.02f});
  out.write_record({" 7D ", 1306, 2, 1306, 2, 1});
  out.write_record({" 8D ", 2, 1, 2, 2, 2});
  out.write_record({" 9D ", 1.0e-4f, 2.0e-5f, 2.0e-5f, 4.0e-4f});
  return out.bytes();
}

// A COVERX text file on 200 groups whose one matrix has full bands in every
// group: a single block of 200 x 200 values, more than a block may hold.
std::string coverx_full_bands() {
  // 200 is the largest group count the reader takes, so the file passes that check and reaches the
  // one on the block: 200 x 200 = 40000 values against a limit of 35000. With 201 groups the run
  // would stop earlier, on another message.
  constexpr int kGroups = 200;
  std::vector<float> boundaries, deviations(2 * kGroups, 0.01f);
  // The 201 boundaries are 1E+07 divided by 1, 2, 3 and so on to 201, which ends near 4.98E+04 eV.
  // They fall strictly, as the order check on input energies wants.
  for (int g = 0; g <= kGroups; ++g) boundaries.push_back(1.0e7f / static_cast<float>(g + 1));
  std::vector<int> bands;
  // Each group adds a pair, the band width 200 and its own number g, and one more 200 follows the
  // last pair: 2 x 200 + 1 = 401 integers. The 8D record of the two-group file, 2 1 2 2 2, has the
  // same pattern.
  for (int g = 1; g <= kGroups; ++g) bands.insert(bands.end(), {kGroups, g});
  bands.push_back(kGroups);
  cov::TextOut out;
  write(out, "(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "HNAME ", "HUSE        ", 1});
  write(out, "(A4,7I6)", {" 1D ", kGroups, kGroups, 0, 0, 1, 1, 0});
  // The label takes the first 4 columns, then come 5 values on the first line and 6 on each line
  // after it: 201 boundaries take 1 + 33 = 34 lines. The integer records wrap in the same way,
  // after 11 and then 12 numbers.
  write(out, "(A4,5E12.4/(6E12.4))", {" 3D ", std::span<const float>(boundaries)});
  write(out, "(A4,11I6/(12I6))", {" 5D ", 1306, 2, 0});
  // A 6D record holds two values for each group, hence 400 of them. The number has to agree with
  // the group count, or the records after it would be read from the wrong place.
  write(out, "(A4,5E12.4/(6E12.4))", {" 6D ", std::span<const float>(deviations)});
  write(out, "(A4,5I6)", {" 7D ", 1306, 2, 1306, 2, 1});
  write(out, "(A4,11I6/(12I6))", {" 8D ", std::span<const int>(bands)});
  // No 9D record follows: the size of the block is known from the 8D record, and the run stops
  // there before it asks for values.
  return out.text();
}
// Its run: 200 input groups onto one output group.
const std::string kCoverxFullDeck =
    "BAD INPUT\n"
    " 200 1 1 1 1 0 0 0 0\n"
    " 1306 0.0 2\n"
    " 1.0E+07 1.0E+05\n";

// Control card for COVEREGRID's text reader: the first five of its nine numbers are IGO = 2, IGM =
// 2, NCAS = 1, IBOX = 1 for COVERX text and NSW1 = 1, which takes the input boundaries from the
// file. The energies on the last card are therefore the output ones.
const std::string kCoverxDeck =
    "BAD INPUT\n"
    " 2 2 1 1 1 0 0 0 0\n"
    " 1306 0.0 2\n"
    " 1.0E+07 1.0E+06 1.0E+05\n";
// The same run with IBOX = -1, which selects the binary reader.
const std::string kCoverxBinaryDeck =
    "BAD INPUT\n"
    " 2 2 1 -1 1 0 0 0 0\n"
    " 1306 0.0 2\n"
    " 1.0E+07 1.0E+06 1.0E+05\n";

// A COVERX text file of MAT 1306 on two groups with two pairs, reactions 2
// and 102, and two matrices: the one between them first, then the
// self-covariance of reaction 2 that the runs ask for. A run passes over the
// 6D record of reaction 102 and over the first matrix; `first_9D` and
// `second_6D` are their records.
std::string coverx_passed_records(
    const std::string& first_9D = " 9D   1.0000E-04  2.0000E-05  2.0000E-05  4.0000E-04",
    const std::string& second_6D = " 6D   0.0000E+00  0.0000E+00  3.0000E-02  4.0000E-02") {
  // The rows that damage a record count on this order: the second 6D is record 6 and the first 9D
  // is record 9. Values stand in fields of 12 columns after a 4-column label, so the second, third
  // and fourth begin at columns 17, 29 and 41, as the messages say.
  return " 0V COVERX HNAME  HUSE              1\n"
         " 1D      2     2     0     0     2     2     0\n"
         " 3D   1.0000E+07  1.0000E+06  1.0000E+05\n"
         " 5D   1306     2     0  1306   102     0\n"
         " 6D   0.0000E+00  0.0000E+00  1.0000E-02  2.0000E-02\n" +
         second_6D +
         "\n"
         " 7D   1306     2  1306   102     1\n"
         " 8D      2     1     2     2     2\n" +
         first_9D +
         "\n"
         " 7D   1306     2  1306     2     1\n"
         " 8D      2     1     2     2     2\n"
         " 9D   1.0000E-04  2.0000E-05  2.0000E-05  4.0000E-04\n";
}

// Puts the reader's blank line and heading before the given lines, which must bring their own line
// feeds. The standard error of the same stop has its number on the first line and the text joined
// on the second.
std::string rdcvx_message(const std::string& lines) {
  return "\n *** error message from rdcvx ***\n" + lines;
}

// Changes the first occurrence only, in a copy, so the shared fixtures stay as they are. If `from`
// is not there, find gives npos and replace throws std::out_of_range, so a row cannot quietly run
// with an unchanged deck. In a fixed-column file `to` must be as long as `from`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Not a binary library on purpose of the append row: its 49 bytes begin with "an e", which read as
// a record length is far more than the file holds, so appending finds it damaged inside record 1.
// The other rows only compare its bytes.
const std::string kEarlierLibrary = "an earlier library that no failing run may touch\n";

// One failing run and what it must leave behind. The rows are aggregates filled by position, so a
// new field goes at the end with a default, as the last one has, or each row has to change.
struct BadRun {
  // Becomes the last part of the test's name, so it must be unique within its suite and made of
  // letters and digits.
  const char* name;
  const char* program;
  std::string deck;
  std::string cova_lib;      // empty: no cova.lib in the folder
  std::string listing_tail;  // the listing ends with these lines
  std::string error;         // standard error, without its last line end
  // The numbered stops of the BOXER reader and 103 are expected as the exit status itself, while
  // 902 and 903 are expected as 1. Errors of reading (a bad number, an early end, a file that
  // cannot be opened) give 2.
  int status;
  // Set in a single row, the one that appends to a library that does not exist; the others leave
  // it out and start with the earlier library in place.
  bool no_earlier_library = false;  // the folder has no cova.new before the run
};

// Test names show the row's name, not its bytes.
void PrintTo(const BadRun& r, std::ostream* os) { *os << r.name; }

// Holds no state of its own: each row arrives as the parameter and gets a separate run. The suites
// at the end of the rows supply the parameters.
class BadInput : public ::testing::TestWithParam<BadRun> {};

// Runs the program once and checks four things: exit status, the whole of standard error, the end
// of the listing, and cova.new. The first two do not end the test when they fail, so one run shows
// as many differences as it can.
TEST_P(BadInput, EndsWithItsMessageAndLeavesTheLibraryAlone) {
  const BadRun& r = GetParam();
  // An empty last argument means that no cova.new is put in the folder, just as an empty cova_lib
  // means no cova.lib.
  ProgramRun run =
      run_program(r.program, r.deck, r.cova_lib, r.no_earlier_library ? "" : kEarlierLibrary);
  EXPECT_EQ(run.status, r.status);
  // Standard error is compared whole, so an extra line fails the row; the last line feed, which
  // the rows leave out, is added here.
  EXPECT_EQ(run.errors, r.error.empty() ? std::string() : r.error + "\n");
  // This check has to end the test: with a listing shorter than the tail the subtraction below
  // would wrap around and substr would throw instead of showing the listing.
  ASSERT_GE(run.listing.size(), r.listing_tail.size()) << run.listing;
  // Only the end is compared, since the listing also holds the lines printed before the stop. An
  // empty tail matches any listing, so rows with "" say nothing about it.
  EXPECT_EQ(run.listing.substr(run.listing.size() - r.listing_tail.size()), r.listing_tail)
      << run.listing;
  // A failing run must not leave a new library either: where there was none before, there is none
  // after.
  if (r.no_earlier_library) {
    EXPECT_FALSE(run.has_file("cova.new"));
  } else {
    EXPECT_EQ(run.file("cova.new"), kEarlierLibrary);
  }
}

// The line that closes the listing of a stop without text; standard error shows it without the
// leading blank.
const std::string kFatal = " ***FATAL\n";
// The pool's trace of the last of the first 16 reservations on two groups:
// what the listing ends with when the group structures stop the run.
const std::string kLastReservation = "NWORDS=     2 INDEX=   121\n";
using cov::BinaryOut;

// Each deck has one fault, and the cards before it must be good enough for the run to reach it. On
// the control card the first five numbers are IGO, IGM, NCAS, IBOX and NSW1, and the eighth is
// NLIB. A record number in a message counts the cards from 1, with the title as record 1; at an
// early end it is the last card that was there.
std::vector<BadRun> covregrid_rows() {
  // Some numbers, traced. 45*2 is a repeat count for 45 reactions, whose pairs are 45 x 46 / 2 =
  // 1035, over the limit of 1000; 44 would give 990. MAT 10401 gives Z = 104. A lethargy of -1000
  // needs exp(1000), which overflows to inf, and 1000 needs exp(-1000), which underflows to 0. In
  // an early end in free form the message asks for the whole list: two of four matrix values
  // present still reads "expected 4 values".
  return {
      // The work-array pool.
      {"PoolStorageExceeded", COVREGRID, "BAD\n 50000 2 0 2 0 0 0 0 0\n 9228 0.0\n", "",
       "\n ***ERROR IN RESERV***STORAGE EXCEEDED.\n    NEED ****** MORE WORDS FOR ID COV .\n" +
           kFatal,
       "***FATAL", 1},
      {"PoolZeroWords", COVREGRID, "BAD\n 0 2 0 2 0 0 0 0 0\n 9228 0.0\n", "",
       "\n ***ERROR IN RESERV***REQUESTED RESERVE OF ZERO WORDS.\n" + kFatal, "***FATAL", 1},
      // Order checks of the group structures.
      {"InputEnergiesIncrease", COVREGRID, kBoxerDeck,
       "0   BAD INPUT TABLE                  1306   0    0   0   3 10   3  3   0   3   1\n"
       " 1.000E+07 1.000E+05 1.000E+06\n -1 -1 -1\n" +
           kDeviationBox + kMatrixBox + kEndCard,
       "", "INPUT ENERGIES NOT IN DECREASING ORDER", 1},
      {"OutputEnergiesIncrease", COVREGRID,
       "BAD INPUT\n 2 2 1 0 1 0 0 0 0\n 1306 0.0 2\n 1.0E+07 1.0E+05 1.0E+06\n", kBoxer, "",
       "OUTPUT ENERGIES NOT IN DECREASING ORDER", 1},
      {"InputLethargiesDecrease", COVREGRID,
       "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 2.0 1.0\n 0.0 1.0 2.0\n", "", "",
       "INPUT LETHARGIES NOT IN INCREASING ORDER", 1},
      {"OutputLethargiesDecrease", COVREGRID,
       "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 1.0 2.0\n 2.0 1.0 0.0\n", "", "",
       "INPUT LETHARGIES NOT IN INCREASING ORDER", 1},
      {"InputGroupIndexPassesIGO", COVREGRID,
       "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 1.0 2.0\n 0.0 2.0 2.0\n", "",
       "NWORDS=     2 INDEX=   121\n", " DIMENSIONS EXCEEDED IN READIN 649", 1},
      // Group counts at the integer limit: the boundary counts do not overflow.
      {"IgoAtTheIntegerLimit", COVREGRID, "BAD\n 2147483647 2 0 2 0 0 0 0 0\n 9228 0.0\n", "",
       "\n ***ERROR IN RESERV***STORAGE EXCEEDED.\n    NEED ****** MORE WORDS FOR ID X   .\n" +
           kFatal,
       "***FATAL", 1},
      {"IgmAtTheIntegerLimit", COVREGRID, "BAD\n 2 2147483647 0 2 0 0 0 0 0\n 9228 0.0\n", "",
       "\n ***ERROR IN RESERV***STORAGE EXCEEDED.\n    NEED ****** MORE WORDS FOR ID XF  .\n" +
           kFatal,
       "***FATAL", 1},
      // Group energies that are not positive and finite, from the file, the
      // output energy cards or the lethargy cards.
      {"InputBoundaryNegative", COVREGRID, kBoxerDeck,
       replaced(kBoxer, " 1.000E+05 1.000E+06", "-1.000E+05 1.000E+06"), kLastReservation,
       "INPUT ERROR: input boundary 3 on cova.lib is -1e+05 eV; group energies must be positive "
       "and finite",
       1},
      {"InputBoundaryNotANumber", COVREGRID, kCoverxBinaryDeck,
       coverx_binary(std::numeric_limits<float>::quiet_NaN()), kLastReservation,
       "INPUT ERROR: input boundary 3 on cova.lib is nan eV; group energies must be positive and "
       "finite",
       1},
      {"OutputEnergyZero", COVREGRID, replaced(kBoxerDeck, "1.0E+05\n", "0.0\n"), kBoxer,
       kLastReservation,
       "INPUT ERROR: output energy 3 is 0 eV; group energies must be positive and finite", 1},
      {"OutputEnergyNegative", COVREGRID, replaced(kBoxerDeck, "1.0E+05\n", "-1.0E+05\n"), kBoxer,
       kLastReservation,
       "INPUT ERROR: output energy 3 is -1e+05 eV; group energies must be positive and finite", 1},
      {"InputLethargyGivesAnInfiniteEnergy", COVREGRID,
       "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n -1000.0 1.0 2.0\n 0.0 1.0 2.0\n", "", kLastReservation,
       "INPUT ERROR: input lethargy 1 is -1000, which gives the energy inf eV; group energies "
       "must be positive and finite",
       1},
      {"OutputLethargyGivesAZeroEnergy", COVREGRID,
       "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 1.0 2.0\n 0.0 1.0 1000.0\n", "", kLastReservation,
       "INPUT ERROR: output lethargy 3 is 1000, which gives the energy 0 eV; group energies must "
       "be positive and finite",
       1},
      // Too many cases: on card 2, and after the expansion of 45 reactions.
      {"TooManyCasesOnCard2", COVREGRID, "BAD\n 2 2 1001 2 0 0 0 0 0\n", "",
       "\n *** error message from readin ***\n number of MT/MT2 exceeded.\n maxmt=  1000   "
       "NCAS=  1001\n",
       "103\nnumber of MT/MT2 exceeded. maxmt=  1000   NCAS=  1001", 103},
      {"TooManyCasesAfterTheExpansion", COVREGRID,
       "BAD INPUT\n 2 2 45 0 1 0 0 0 0\n 1306 0.0 45*2\n", kBoxer,
       "\n *** error message from readin ***\n number of MT/MT2 exceeded.\n maxmt=  1000   "
       "NCAS=  1035\n",
       "103\nnumber of MT/MT2 exceeded. maxmt=  1000   NCAS=  1035", 103},
      // The driver's and the case input's own refusals.
      {"BothMatdAndZa", COVREGRID,
       replaced(card_deck(" 2 2 1 2 0 0 0 0 0", kCaseCards), "9228 0.0 1", "9228 92235.0 1"), "",
       std::string(80, '=') + "\n\n\n",
       "INPUT ERROR: Either MATD or ZA should be      given, not both", 1},
      {"ElementOutsideTheTables", COVREGRID,
       replaced(card_deck(" 2 2 1 2 0 0 0 0 0", kCaseCards), "9228 0.0 1", "10401 0.0 1"), "",
       std::string(80, '=') + "\n\n\n",
       "INPUT ERROR: element Z = 104 is outside 1 to 103, the elements whose MAT numbers are "
       "known",
       1},
      {"CardInputWithBoundariesFromAFile", COVREGRID, card_deck(" 2 2 1 2 1 0 0 0 0", ""), "",
       std::string(80, '=') + "\n\n\n",
       "INPUT ERROR: card input (IBOX = 2) needs NSW1 = 0; NSW1 = 1 takes the input boundaries "
       "from a covariance file",
       1},
      {"FileInputWithLethargyCards", COVREGRID, card_deck(" 2 2 1 0 0 0 0 0 0", ""), "",
       std::string(80, '=') + "\n\n\n",
       "INPUT ERROR: file input (IBOX = 0) needs NSW1 = 1 or 2 (input boundaries from the file); "
       "NSW1 = 0 gives no case list",
       1},
      {"CardLayoutOutOfRange", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0 1 1\n 0.0 7\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "INPUT ERROR: case 1: ITYP = 7 is not one of the card layouts 0 to 5", 1},
      {"EntryGroupOutsideTheGroups", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0",
                 "CASE\n 9228 233.0 1 1\n 0.0 0\n   1   3  1.00E-02   0   0  0.00E+00\n"),
       "", "   1   3  1.00E-02   0   0  0.00E+00   0   0  0.00E+00   0   0  0.00E+00\n",
       "INPUT ERROR: case 1, entry card 1: group 3 is outside 1 to IGO = 2", 1},
      {"ZaOutOfRange", COVREGRID,
       replaced(card_deck(" 2 2 1 2 0 0 0 0 0", ""), "9228 0.0 1", "0 3.0E9 1"), "",
       std::string(80, '=') + "\n\n\n", "INPUT ERROR: ZA on card 3 is not a ZA value", 1},
      // Appending (NLIB not 0) needs an earlier library that is whole.
      {"AppendToADamagedLibrary", COVREGRID, card_deck(" 2 2 0 2 0 0 0 1 0", ""), "",
       std::string(80, '=') + "\n\n\n",
       "INPUT ERROR: cova.new ends inside record 1 (byte 0); a damaged library cannot be "
       "appended to (NLIB not 0)",
       1},
      {"AppendToNoLibrary", COVREGRID, card_deck(" 2 2 0 2 0 0 0 1 0", ""), "",
       std::string(80, '=') + "\n\n\n",
       "INPUT ERROR: NLIB not 0 asks to append to cova.new, which does not exist", 1, true},
      // The end of the deck inside each kind of card.
      {"EndOfInputBeforeTheTitle", COVREGRID, "", "", "",
       "end of input on unit 5 (standard input) after record 0: expected a record for the "
       "layout (20A4)",
       2},
      {"EndOfInputInCard2", COVREGRID, "BAD\n 2 2 1 2\n", "", std::string(80, '=') + "\n\n\n",
       "end of input on unit 5 (standard input) after record 2: expected 9 values in free form", 2},
      {"EndOfInputInCard3", COVREGRID, "BAD\n 2 2 2 2 0 0 0 0 0\n 9228 0.0 1\n", "",
       std::string(80, '=') + "\n\n\n",
       "end of input on unit 5 (standard input) after record 3: expected 4 values in free form", 2},
      {"EndOfInputInTheGroupCards", COVREGRID,
       "BAD\n 2 2 0 2 0 0 0 0 0\n 9228 0.0\n 0.0 1.0 2.0\n 0.0\n", "",
       "NWORDS=     2 INDEX=   121\n",
       "end of input on unit 5 (standard input) after record 5: expected 3 values in free form", 2},
      {"EndOfInputBeforeTheCaseTitle", COVREGRID, card_deck(" 2 2 1 2 0 0 0 0 0", ""), "",
       " N=           1\n",
       "end of input on unit 5 (standard input) after record 5: expected a record for the "
       "layout (20A4)",
       2},
      {"EndOfInputInTheCaseMaterialCard", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "end of input on unit 5 (standard input) after record 7: expected 4 values in free form", 2},
      {"EndOfInputInTheLayoutCard", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0 1 1\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "end of input on unit 5 (standard input) after record 7: expected 2 values in free form", 2},
      {"EndOfInputInAFullMatrix", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0 1 1\n 0.0 3\n 0.01 0.0\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "end of input on unit 5 (standard input) after record 9: expected 4 values in free form", 2},
      {"EndOfInputInTheDeviationCards", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0 1 1\n 0.0 1\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "end of input on unit 5 (standard input) after record 8: expected a record for the "
       "layout (6F12.5)",
       2},
      {"EndOfInputInTheEntryCards", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0",
                 "CASE\n 9228 233.0 1 1\n 0.0 0\n"
                 "   1   1  1.00E-02   2   2  1.00E-02   1   2  1.00E-03   2   1  1.00E-03\n"),
       "", "   1   1  1.00E-02   2   2  1.00E-02   1   2  1.00E-03   2   1  1.00E-03\n",
       "end of input on unit 5 (standard input) after record 9: expected a record for the "
       "layout (4(2I4,E10.2))",
       2},
      {"EndOfInputInAFixedColumnMatrix", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0 1 1\n 0.0 4\n 5.0 5.0\n 5.0 5.0\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "end of input on unit 5 (standard input) after record 10: expected a record for the "
       "layout (6E13.6)",
       2},
      // Fields that are not numbers.
      {"NotANumberInAFreeFormCard", COVREGRID, "BAD\n 2 2 x 2 0 0 0 0 0\n", "",
       std::string(80, '=') + "\n\n\n",
       "invalid integer 'x' on unit 5 (standard input), record 2, column 6", 2},
      {"NotANumberInAFixedColumnField", COVREGRID,
       card_deck(" 2 2 1 2 0 0 0 0 0", "CASE\n 9228 233.0 1 1\n 0.0 1\n     5.00000     abc\n"), "",
       "1" + std::string(30, ' ') + "CASE" + std::string(76, ' ') + "\n\n\n\n\n",
       "invalid real number '     abc    ' on unit 5 (standard input), record 9, column 13", 2},
      // The covariance file.
      {"CovarianceFileMissing", COVREGRID, kBoxerDeck, "", std::string(80, '=') + "\n\n\n",
       "cannot open cova.lib on unit 20: No such file or directory", 2},
  };
}

// The BOXER reader's stops, met on the boundary box or on the case's matrix.
std::vector<BadRun> boxer_rows() {
  // Two good boxes, six records, so that the boundaries are read without trouble and the box put
  // after them starts at record 7.
  const std::string fine_start = kBoundaryBox + kDeviationBox;
  // Puts a faulty boundary box before the good deviation and matrix boxes. It is the first box the
  // run reads, so its messages name record 1, the header, and ITYPE=0 with the other numbers 0
  // apart from MAT. The header comes without its line feed.
  auto boundary = [](const std::string& header, const std::string& body) {
    return header + "\n" + body + kDeviationBox + kMatrixBox + kEndCard;
  };
  // The header of the good boundary box as the base of the edits: NVAL = 3, NVF = 10, NCTL = 3,
  // NCF = 3, LCONT = 0, NROW = 3 and one column. The rows replace a stretch of fields by one of
  // the same width, so the rest keeps its columns.
  const std::string header0 =
      "0   BAD INPUT TABLE                  1306   0    0   0   3 10   3  3   0   3   1";
  const std::string values = " 1.000E+05 1.000E+06 1.000E+07\n";
  // The search reports what it looked for and says that zeros are taken, but a run cannot go on
  // without boundaries, so the INPUT ERROR follows on standard error.
  const std::string not_found =
      "\n ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    0 1306    0    0    0\n"
      " ****   ZERO ASSUMED   ****\n";
  // The self-covariance moved to reaction 102. It stands before the matrix of reaction 2 that the
  // deck asks for, so the search has to go through it: its header is record 7, its values record 8
  // and its control words record 9.
  const std::string passed_box = replaced(kMatrixBox, "1306   2 1306   2", "1306 102 1306 102");
  // Printed before the search for the matrix begins, so the listing ends with it when a box on the
  // way stops the run.
  const std::string matrix_heading = "\n RELATIVE COVARIANCE ( MAT-  1306  , MT   2/MT   2 )\n";
  // The codes, traced. 3 and 4: 881 and 901 are one over the limits. 7: three words -1 need three
  // values and NVAL is 2. 10: -2 covers two elements when only row 3 is left. 11: one element of a
  // two-column row is filled, and LCONT = 1 does not allow a box to end there. 12: (1,1), (1,2)
  // and its mirror make 3 of 4 elements. The out-of-range value 4.000E+38 is above the largest
  // 4-byte real, about 3.4028E+38.
  return {
      {"BoxerBoundariesNotFound", COVREGRID, kBoxerDeck, kDeviationBox + kMatrixBox + kEndCard,
       not_found, "INPUT ERROR: no group boundaries of MAT 1306 on cova.lib", 1},
      {"BoxerBoundaryCountDiffers", COVREGRID, replaced(kBoxerDeck, " 2 2 1 0 1", " 3 2 1 0 1"),
       kBoxer, "ID IC    16/    73 NWORDS=     2 INDEX=   138\n",
       "INPUT ERROR: the group boundaries of MAT 1306 on cova.lib are 3 values; IGO = 3 needs 4",
       1},
      {"BoxerNeedsAMaterial", COVREGRID, replaced(kBoxerDeck, " 1306 0.0 2", " 0 0.0 2"), kBoxer,
       "", "INPUT ERROR: the BOXER reader needs a MAT number (MAT = 0 requested)", 1},
      {"BoxerCode3TooManyValues", COVREGRID, kBoxerDeck,
       boundary(replaced(header0, "   3 10   3  3", " 881 10   3  3"), values + " -1 -1 -1\n"), "",
       "3\nthe BOXER box ITYPE=0 MAT=1306 MT=0 MAT1=0 MT1=0 on unit 20 (cova.lib), record 1: NVAL "
       "= 881 values, more than 880",
       3},
      {"BoxerCode4TooManyControlWords", COVREGRID, kBoxerDeck,
       boundary(replaced(header0, "   3 10   3  3", "   3 10 901  3"), values + " -1 -1 -1\n"), "",
       "4\nthe BOXER box ITYPE=0 MAT=1306 MT=0 MAT1=0 MT1=0 on unit 20 (cova.lib), record 1: NCTL "
       "= 901 control words, more than 900",
       4},
      {"BoxerCode6ControlWordZero", COVREGRID, kBoxerDeck,
       boundary(header0, values + " -1  0 -1\n"), "",
       "6\nthe BOXER box ITYPE=0 MAT=1306 MT=0 MAT1=0 MT1=0 on unit 20 (cova.lib), record 1: "
       "control word 2 is 0",
       6},
      {"BoxerCode7ValuesUsedUp", COVREGRID, kBoxerDeck,
       boundary(replaced(header0, "   3 10   3  3", "   2 10   3  3"),
                " 1.000E+05 1.000E+06\n -1 -1 -1\n"),
       "",
       "7\nthe BOXER box ITYPE=0 MAT=1306 MT=0 MAT1=0 MT1=0 on unit 20 (cova.lib), record 1: "
       "control word 3 needs more than the NVAL = 2 values",
       7},
      {"BoxerCode10PastTheLastRow", COVREGRID, kBoxerDeck,
       boundary(header0, values + " -1 -1 -2\n"), "",
       "10\nthe BOXER box ITYPE=0 MAT=1306 MT=0 MAT1=0 MT1=0 on unit 20 (cova.lib), record 1: "
       "control word 3 runs past the last row, NROW = 3",
       10},
      {"BoxerCode11ContinuationInsideARow", COVREGRID, kBoxerDeck,
       fine_start +
           "3   BAD INPUT TABLE                  1306   2 1306   2   1 10   1  3   1   2   0\n"
           " 1.000E-04\n -1\n" +
           kMatrixBox + kEndCard,
       "\n RELATIVE COVARIANCE ( MAT-  1306  , MT   2/MT   2 )\n",
       "11\nthe BOXER box ITYPE=3 MAT=1306 MT=2 MAT1=1306 MT1=2 on unit 20 (cova.lib), record 7: a "
       "box continued (LCONT not 0) ends inside row 1",
       11},
      {"BoxerCode12ElementsMissing", COVREGRID, kBoxerDeck,
       fine_start +
           "3   BAD INPUT TABLE                  1306   2 1306   2   2 10   2  3   0   2   0\n"
           " 1.000E-04 2.000E-05\n -1 -1\n" +
           kEndCard,
       "\n RELATIVE COVARIANCE ( MAT-  1306  , MT   2/MT   2 )\n",
       "12\nthe BOXER box ITYPE=3 MAT=1306 MT=2 MAT1=1306 MT1=2 on unit 20 (cova.lib), record 7: "
       "the control words fill 3 elements, not NROW x columns = 4",
       12},
      {"BoxerIllegalLayoutCode", COVREGRID, kBoxerDeck,
       boundary(replaced(header0, "   3 10   3  3", "   3  3   3  3"), values + " -1 -1 -1\n"),
       "\n ***ERROR IN SETFOR***NVF (=  3) OR NCF (=  3) IS ILLEGAL.\n",
       "***ERROR IN SETFOR***NVF (=  3) OR NCF (=  3) IS ILLEGAL.", 1},
      {"BoxerTooManyGroups", COVREGRID, kBoxerDeck,
       boundary(replaced(header0, "   0   3   1", "   0 201   1"), values + " -1 -1 -1\n"),
       "\n ***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS 200\n",
       "***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS 200", 1},
      // A number that is not one, or out of range, in a box that the search
      // passes over (a matrix of reaction 102, which the run does not ask
      // for) stops the run there, as in a box it reads.
      {"BoxerBadNumberInAPassedBox", COVREGRID, kBoxerDeck,
       fine_start + replaced(passed_box, "2.000E-05", "2.0x0E-05") + kMatrixBox + kEndCard,
       matrix_heading,
       "invalid real number ' 2.0x0E-05' on unit 20 (cova.lib), record 8, column 11", 2},
      {"BoxerNumberOutOfRangeInAPassedBox", COVREGRID, kBoxerDeck,
       fine_start + replaced(passed_box, "4.000E-04", "4.000E+38") + kMatrixBox + kEndCard,
       matrix_heading,
       "invalid real number (out of range) ' 4.000E+38' on unit 20 (cova.lib), record 8, "
       "column 21",
       2},
      {"BoxerBadControlWordInAPassedBox", COVREGRID, kBoxerDeck,
       fine_start + replaced(passed_box, " -1 -1 -1", " -1 -x -1") + kMatrixBox + kEndCard,
       matrix_heading, "invalid integer ' -x' on unit 20 (cova.lib), record 9, column 4", 2},
      {"BoxerFileEndsInsideABox", COVREGRID, kBoxerDeck, header0 + "\n" + values, "",
       "end of input on unit 20 (cova.lib) after record 2: expected a record for the layout "
       "(26I3)",
       2},
  };
}

// The COVERX reader's stops, text and binary.
std::vector<BadRun> coverx_rows() {
  // Also given unchanged to the text reader. There the 4-byte length and the 11 + 6 + 12
  // characters after it put the integer 1 in columns 34 to 37, so the field from column 32 holds
  // the last two blanks of the name and the bytes 01 00 00 00, as the message shows.
  std::string binary = coverx_binary();
  // The last record takes 4 + 20 + 4 = 28 bytes. Without the final 10 its leading length still
  // says 20, but only 14 bytes follow.
  std::string truncated = binary.substr(0, binary.size() - 10);
  std::string closing = binary;
  // The low byte of a little-endian length: 20 becomes 99 while the other three bytes stay 0. The
  // data are whole, so only the comparison of the two lengths can find it.
  closing[binary.size() - 4] = 99;  // the closing length of the last record
  // The rows for too many groups, pairs, matrices and words each go one over the limit in the 1D
  // record: 201, 901, 711 and 132. In the text file read as binary the first four characters,
  // blank, 0, V and blank, are the bytes 20 30 56 20, which make the length 0x20563020 =
  // 542519328. Where the file looks like another kind, a line naming that kind and the way to read
  // it follows the usual message on standard error; the listing does not get it.
  return {
      {"CoverxIdentificationLabel", COVREGRID, kCoverxDeck, coverx_text(" 0X COVERX "),
       rdcvx_message(" first identification label was not \" 0V COVERS \".\n"
                     " label= 0X COVERX    hname=HNAME    huse=HUSE           ivers=     1\n"),
       "902\nfirst identification label was not \" 0V COVERS \". label= 0X COVERX    "
       "hname=HNAME    huse=HUSE           ivers=     1",
       1},
      {"CoverxRecordLabel", COVREGRID, kCoverxDeck,
       coverx_text(" 0V COVERX ", " 1x      2     2     0     0     1     1     0"),
       rdcvx_message(" record identification label was different.\n"
                     " label= 1D    reading label= 1x \n"),
       "902\nrecord identification label was different. label= 1D    reading label= 1x", 1},
      // The listing keeps the bytes of the file; standard error shows its
      // control bytes escaped, so that a terminal does not obey them.
      {"CoverxRecordLabelOfControlBytes", COVREGRID, kCoverxDeck,
       coverx_text(" 0V COVERX ", "\x1b[2J      2     2     0     0     1     1     0"),
       rdcvx_message(" record identification label was different.\n"
                     " label= 1D    reading label=\x1b[2J\n"),
       "902\nrecord identification label was different. label= 1D    reading label=\\x1B[2J", 1},
      {"CoverxGroupCountDiffers", COVREGRID, replaced(kCoverxDeck, " 2 2 1 1", " 3 2 1 1"),
       coverx_text(), "  nngrup=           2ng=           3\n",
       "inconsistent en. group number in COVERX", 1},
      {"CoverxTooManyGroups", COVREGRID, kCoverxDeck,
       coverx_text(" 0V COVERX ", " 1D    201     2     0     0     1     1     0"),
       rdcvx_message(" number of energy group was exceeded.\n"
                     " maxgrp=   200   ngroup=   201   nngrup=     2\n"),
       "903\nnumber of energy group was exceeded. maxgrp=   200   ngroup=   201   nngrup=     2",
       1},
      {"CoverxTooManyPairs", COVREGRID, kCoverxDeck,
       coverx_text(" 0V COVERX ", " 1D      2     2     0     0   901     1     0"),
       rdcvx_message(" number of MAT-MT pair was exceeded.\n mxpair=   900   nmmp=   901\n"),
       "903\nnumber of MAT-MT pair was exceeded. mxpair=   900   nmmp=   901", 1},
      {"CoverxTooManyMatrices", COVREGRID, kCoverxDeck,
       coverx_text(" 0V COVERX ", " 1D      2     2     0     0     1   711     0"),
       rdcvx_message(" number of matrixes was exceeded.\n maxmrx=   710   nmtrix=   711\n"),
       "903\nnumber of matrixes was exceeded. maxmrx=   710   nmtrix=   711", 1},
      {"CoverxTooManyWords", COVREGRID, kCoverxDeck,
       coverx_text(" 0V COVERX ", " 1D      2     2     0     0     1     1   132"),
       rdcvx_message(" number of description words was exceeded.\n maxhol=   131   nholl=   132\n"),
       "903\nnumber of description words was exceeded. maxhol=   131   nholl=   132", 1},
      {"CoverxBlockTooLarge", COVREGRID, kCoverxFullDeck, coverx_full_bands(),
       rdcvx_message(" number of covariance data in a block was exceeded.\n"
                     " mxkmax=  35000   kmax=  40000\n"),
       "903\nnumber of covariance data in a block was exceeded. mxkmax=  35000   kmax=  40000", 1},
      // A number that is not one, or out of range, in a record that the
      // request passes over stops the run there, as in a record it reads.
      {"CoverxBadNumberInAPassedMatrix", COVREGRID, kCoverxDeck,
       coverx_passed_records(" 9D   1.0000E-04  2.00x0E-05  2.0000E-05  4.0000E-04"),
       kLastReservation,
       "invalid real number '  2.00x0E-05' on unit 20 (cova.lib), record 9, column 17", 2},
      {"CoverxNumberOutOfRangeInAPassedMatrix", COVREGRID, kCoverxDeck,
       coverx_passed_records(" 9D   1.0000E-04  2.0000E-05  3.5000E+38  4.0000E-04"),
       kLastReservation,
       "invalid real number (out of range) '  3.5000E+38' on unit 20 (cova.lib), record 9, "
       "column 29",
       2},
      {"CoverxBadNumberInAPassedDeviationRecord", COVREGRID, kCoverxDeck,
       coverx_passed_records(" 9D   1.0000E-04  2.0000E-05  2.0000E-05  4.0000E-04",
                             " 6D   0.0000E+00  0.0000E+00  3.0000E-02  4.0000E-0+"),
       kLastReservation,
       "invalid real number '  4.0000E-0+' on unit 20 (cova.lib), record 6, column 41", 2},
      {"CoverxBinaryTruncated", COVREGRID, kCoverxBinaryDeck, truncated, "",
       "a record of 20 bytes runs past the end of the file (truncated, or not a binary record "
       "file) on unit 20 (cova.lib), record 8",
       2},
      {"CoverxBinaryClosingLength", COVREGRID, kCoverxBinaryDeck, closing, "",
       "the closing length 99 differs from the leading length 20 on unit 20 (cova.lib), record 8",
       2},
      {"BoxerGivenAsCoverxText", COVREGRID, kCoverxDeck, kBoxer,
       rdcvx_message(" first identification label was not \" 0V COVERS \".\n"
                     " label=0   BAD INP   hname=UT TAB   huse=E              ivers=     0\n"),
       "902\nfirst identification label was not \" 0V COVERS \". label=0   BAD INP   "
       "hname=UT TAB   huse=E              ivers=     0\n"
       "cova.lib looks like a BOXER file; IBOX = 1 reads COVERX text (IBOX = 0 reads BOXER "
       "text)",
       1},
      {"CoverxBinaryGivenAsText", COVREGRID, kCoverxDeck, binary, "",
       "invalid integer '  \\x01\\x00\\x00\\x00' on unit 20 (cova.lib), record 1, column 32\n"
       "cova.lib looks like a COVERX binary file; IBOX = 1 reads COVERX text (IBOX = -1 reads "
       "COVERX binary)",
       2},
      {"CoverxTextGivenAsBinary", COVREGRID, kCoverxBinaryDeck, coverx_text(), "",
       "a record of 542519328 bytes runs past the end of the file (truncated, or not a binary "
       "record file) on unit 20 (cova.lib), record 1\n"
       "cova.lib looks like a COVERX text file; IBOX = -1 reads COVERX binary (IBOX = 1 reads "
       "COVERX text)",
       2},
      // Kinds no IBOX reads: the hint names the covtool command that converts them.
      {"ErrorrTapeGivenAsBoxer", COVREGRID, kBoxerDeck,
       source_file("examples/u238-lanl30/u238-lanl30.errorr"),
       "\n ***ERROR IN SETFOR***NVF (=  0) OR NCF (=  0) IS ILLEGAL.\n",
       "***ERROR IN SETFOR***NVF (=  0) OR NCF (=  0) IS ILLEGAL.\n"
       "cova.lib looks like an ENDF-6 tape; IBOX = 0 reads BOXER text (covtool convert cova.lib "
       "--to boxer -o cova.lib.boxer writes it as BOXER text)",
       1},
  };
}

// The checker's own stops, and the readers' stops as the checker shows them.
// A binary library of one MODE 0 case on two groups, as covregrid writes it.
std::string a_library() {
  BinaryOut out;
  // Padded to 80 characters. The first record therefore starts with the length 80, whose low byte
  // is 0x50, the letter P: that is the 'P' in column 1 that the BOXER reader refuses.
  const std::string title = "LIBRARY" + std::string(73, ' ');
  out.write_record({title});
  // The group count, the three energies from the highest down, and their lethargies from 1E+07 eV:
  // ln(10) = 2.3026 and ln(100) = 4.6052.
  out.write_record({2, 1.0e7f, 1.0e6f, 1.0e5f, 0.0f, 2.3026f, 4.6052f});
  out.write_record({1, 0, 2, title});
  // The full 2 x 2 matrix by rows, zeros included, unlike the upper triangle of the BOXER box.
  out.write_record({0.01f, 0.0f, 0.0f, 0.04f});
  return out.bytes();
}

// The checker's control card has four numbers: the group count first, the number of cases third
// and IBOX last. It has no group cards, so the reaction card is the last record of these decks.
std::vector<BadRun> covprobe_rows() {
  // Printed before the control card has been read in full, as the row with a short card shows, so
  // many of the listings end with it or with it and the reader's lines.
  const std::string note = "\n NOTE:  ONLY SELF-CORRELATIONS WILL BE TESTED !!!!!!\n\n\n";
  // The limit here is 100 cases and the reactions are not expanded into pairs: 101*2 counts as
  // 101, where covregrid makes 1035 of 45. A matrix that is not found stops the checker, without
  // the zeros that the boundary search of covregrid announces. The row for control word 0 asks for
  // the matrix of reaction 2 but stops in the boundary box that stands before it.
  return {
      {"ProbeBothMatdAndZa", COVPROBE, "BAD\n 2 0 1 0\n 1306 26056.0 2\n", kBoxer, note,
       "INPUT ERROR: Either MATD or ZA should be given, not both", 1},
      {"ProbeTooManyCases", COVPROBE, "BAD\n 2 0 101 0\n 1306 0.0 101*2\n", kBoxer,
       note + "\n *** error message main ***\n number of MT/MT2 exceeded.\n"
              " maxmt=   100   NCAS=   101\n",
       "103\nnumber of MT/MT2 exceeded. maxmt=   100   NCAS=   101", 103},
      {"ProbeNoReaderForIbox", COVPROBE, "BAD\n 2 0 1 5\n 1306 0.0 2\n", kBoxer, note,
       "INPUT ERROR: IBOX must be 0 (BOXER file) or 1 (COVERX file), not 5", 1},
      {"ProbeBoxerNeedsAMaterial", COVPROBE, "BAD\n 2 0 1 0\n 0 1306.0 2\n", kBoxer, note,
       "INPUT ERROR: the BOXER reader needs a MAT number (MAT = 0 requested)", 1},
      {"ProbeBoxerMatrixNotFound", COVPROBE, "BAD\n 2 0 1 0\n 1306 0.0 102\n", kBoxer,
       "\n RELATIVE COVARIANCE ( MAT-  1306  , MT 102/MT 102 )\n\n"
       "\n ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 1306  102 1306  102\n",
       "***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 1306  102 1306  102", 1},
      {"ProbeBoxerCode6", COVPROBE, "BAD\n 2 0 1 0\n 1306 0.0 2\n",
       replaced(kBoxer, " 1.000E+05 1.000E+06 1.000E+07\n -1 -1 -1\n",
                " 1.000E+05 1.000E+06 1.000E+07\n -1  0 -1\n"),
       note,
       "6\nthe BOXER box ITYPE=0 MAT=1306 MT=0 MAT1=0 MT1=0 on unit 20 (cova.lib), record 1: "
       "control word 2 is 0",
       6},
      {"ProbeCoverxGroupCountDiffers", COVPROBE, "BAD\n 3 0 1 1\n 1306 0.0 2\n", coverx_text(),
       note + "  nngrup=           2ng=           3\n", "inconsistent en. group number in COVERX",
       1},
      {"ProbeCoverxIdentificationLabel", COVPROBE, "BAD\n 2 0 1 1\n 1306 0.0 2\n",
       coverx_text(" 0V COVERS "),
       note +
           rdcvx_message(" first identification label was not \" 0V COVERS \".\n"
                         " label= 0V COVERS    hname=HNAME    huse=HUSE           ivers=     1\n"),
       "902\nfirst identification label was not \" 0V COVERS \". label= 0V COVERS    "
       "hname=HNAME    huse=HUSE           ivers=     1",
       1},
      {"ProbeCoverxGivenAsBoxer", COVPROBE, "BAD\n 2 0 1 0\n 1306 0.0 2\n", coverx_text(),
       note + "\n ***ERROR IN SETFOR***NVF (=  0) OR NCF (=  0) IS ILLEGAL.\n",
       "***ERROR IN SETFOR***NVF (=  0) OR NCF (=  0) IS ILLEGAL.\n"
       "cova.lib looks like a COVERX text file; IBOX = 0 reads BOXER text (IBOX = 1 reads "
       "COVERX text)",
       1},
      {"ProbeLibraryGivenAsBoxer", COVPROBE, "BAD\n 2 0 1 0\n 1306 0.0 2\n", a_library(), note,
       "invalid integer 'P' on unit 20 (cova.lib), record 1, column 1\n"
       "cova.lib looks like a covregrid library; IBOX = 0 reads BOXER text (covtool convert "
       "cova.lib --to boxer -o cova.lib.boxer writes it as BOXER text)",
       2},
      {"ProbeCovarianceFileMissing", COVPROBE, "BAD\n 2 0 1 0\n 1306 0.0 2\n", "", "",
       "cannot open cova.lib on unit 20: No such file or directory", 2},
      {"ProbeEndOfInputInTheControlRecord", COVPROBE, "BAD\n 2 0 1\n", kBoxer, note,
       "end of input on unit 5 (standard input) after record 2: expected 4 values in free form", 2},
      {"ProbeEndOfInputInTheReactionList", COVPROBE, "BAD\n 2 0 2 0\n 1306 0.0 2\n", kBoxer, note,
       "end of input on unit 5 (standard input) after record 3: expected 4 values in free form", 2},
      {"ProbeNotANumber", COVPROBE, "BAD\n 2 0 1 0\n 1306 0.0 2x\n", kBoxer, note,
       "invalid integer '2x' on unit 5 (standard input), record 3, column 11", 2},
  };
}

// Names each test after its row; without it they would be numbered, and a new row in the middle
// would rename those after it.
auto row_name = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Covregrid, BadInput, ::testing::ValuesIn(covregrid_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Boxer, BadInput, ::testing::ValuesIn(boxer_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Coverx, BadInput, ::testing::ValuesIn(coverx_rows()), row_name);
INSTANTIATE_TEST_SUITE_P(Covprobe, BadInput, ::testing::ValuesIn(covprobe_rows()), row_name);

// An empty cova.lib: the message as it was, and a line that says it is empty.
TEST(BadInputFile, AnEmptyCovarianceFileIsNamedAsOne) {
  // A row of the table cannot express this case, since an empty cova_lib there means no file. Here
  // none is given either, and the shell command in the last argument makes one of zero bytes.
  ProgramRun run = run_program(COVREGRID, kBoxerDeck, {}, kEarlierLibrary, ": > cova.lib");
  EXPECT_EQ(run.status, 1);
  // The first line is the one for a BOXER file without the boundary box, because a search through
  // an empty file finds nothing; the second tells the two cases apart.
  EXPECT_EQ(run.errors,
            "INPUT ERROR: no group boundaries of MAT 1306 on cova.lib\n"
            "cova.lib is empty; IBOX = 0 reads BOXER text\n");
  // The rule of the table holds here too: the earlier library keeps its bytes.
  EXPECT_EQ(run.file("cova.new"), kEarlierLibrary);
}

}  // namespace
}  // namespace cov::testing
