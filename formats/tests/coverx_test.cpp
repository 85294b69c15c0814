// The COVERX reader on literal text records and on binary records built in
// memory: boundaries, reaction lists, standard deviations and matrices of both
// programs' variants, the label and limit checks with their messages, the band
// unpacking, matrices in several blocks, and the refusal of files that do not
// fit the caller's arrays.
#include "formats/coverx.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tests/filled_words.hpp"
#include "records/binary.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {
namespace {

using ::testing::FloatEq;
using ::testing::Pointwise;

// Ends each line with a newline, the last one included. An empty string gives an empty line, which
// the layouts need after a record that exactly fills its line.
std::string file_of(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.push_back('\n');
  }
  return text;
}

// The text with one whole line replaced; the line must be there exactly once.
std::string with_line(std::string text, std::string_view line, std::string_view replacement) {
  // The newlines on both sides make the match cover a whole line, not a part of a longer one. The
  // text is searched with a newline put before it, so that its first line can match as well.
  std::string whole = "\n" + std::string(line) + "\n";
  // The added newline shifts the text by one, and the match starts one character before the line.
  // The two cancel out, so this position is the start of the line in the text without the added
  // newline.
  std::size_t at = ("\n" + text).find(whole);
  EXPECT_NE(at, std::string::npos) << "no line '" << line << "'";
  EXPECT_EQ(("\n" + text).find(whole, at + 1), std::string::npos) << "line '" << line << "' twice";
  // The expectations above record a failure but do not leave the function, and replacing at npos
  // would throw.
  if (at == std::string::npos) return text;
  text.replace(at, line.size(), replacement);
  return text;
}

// The text up to and including the line.
std::string up_to_line(const std::string& text, std::string_view line) {
  std::size_t at = ("\n" + text).find("\n" + std::string(line) + "\n");
  EXPECT_NE(at, std::string::npos);
  // The extra character is the newline, so the result ends in a complete line.
  return text.substr(0, at + line.size() + 1);
}

// ---------------------------------------------------------------------------
// The sample file: material 9228 on three groups, pairs (9228, 1), (9228, 102),
// (26056, 1), (9228, 18) and (9228, 18) again, and five matrices:
//   1  (9228, 1, 9228, 1)      full bands, B(g) = ngroup;
//   2  (9228, 102, 9228, 1)    B = 0, 1 (D says 5), 2;
//   3  (9228, 102, 9228, 102)  two blocks of 1 and 2 groups; the second 9D
//                              has exactly five values, so an empty line follows;
//   4  (9228, 18, 9228, 18)    bands of 2, 3, 2;
//   5  (9228, 51, 9228, 51)    diagonal, for a reaction without a pair.
// Some labels are in lower case.

const std::string kSampleText = file_of({
    " 0V COVERX SAMPLE TEST LIBRARY      1",
    " 1D      3     3     2     0     5     5     2",
    " 2D  FIRST WORDS ",
    " 3d   0.1000E+08  0.1000E+06  0.1000E+04  0.1000E-04",
    " 4D   0.2000E+08  0.1000E+07  0.1000E+05",
    " 5D   9228     1     0  9228   102     0 26056     1     0  9228    18",
    "     0  9228    18     0",
    " 6D   0.5000E+00  0.5000E+00  0.5000E+00  0.1100E-01  0.1200E-01",
    "  0.1300E-01",
    " 6D   0.5000E+00  0.5000E+00  0.5000E+00  0.2100E-01  0.2200E-01",
    "  0.2300E-01",
    " 6d   0.5000E+00  0.5000E+00  0.5000E+00  0.3100E-01  0.3200E-01",
    "  0.3300E-01",
    " 6D   0.5000E+00  0.5000E+00  0.5000E+00  0.4100E-01  0.4200E-01",
    "  0.4300E-01",
    " 6D   0.5000E+00  0.5000E+00  0.5000E+00  0.5100E-01  0.5200E-01",
    "  0.5300E-01",
    " 7D   9228     1  9228     1     1",
    " 8D      3     1     3     2     3     3     3",
    " 9D   0.1100E+01  0.2100E+01  0.3100E+01  0.1200E+01  0.2200E+01",
    "  0.3200E+01  0.1300E+01  0.2300E+01  0.3300E+01",
    " 7D   9228   102  9228     1     1",
    " 8D      0     0     1     5     2     2     3",
    " 9D   0.7000E+01  0.8000E+01  0.9000E+01",
    " 7D   9228   102  9228   102     2",
    " 8d      1     1     2     2     3     1     1     2",
    " 9D   0.4000E+01",
    " 9d   0.5000E+01  0.6000E+01  0.7000E+01  0.8000E+01  0.9000E+01",
    "",
    " 7D   9228    18  9228    18     1",
    " 8D      2     1     3     2     2     2     3",
    " 9D   0.1000E+01  0.2000E+01  0.3000E+01  0.4000E+01  0.5000E+01",
    "  0.6000E+01  0.7000E+01",
    " 7d   9228    51  9228    51     1",
    " 8D      1     1     1     1     1     1     3",
    " 9D   0.2500E+00  0.5000E+00  0.7500E+00",
});

// What may change in the binary form of the sample, for the bad-file cases.
struct SampleRecords {
  std::string ident = " 0V COVERX ";
  std::string sizes_label = " 1D ";
  // The counts in the order of 1D, as the messages below name them: ngroup, nngrup, the count for
  // the 4D record, a zero, nmmp pairs, nmtrix matrices and nholl words.
  std::vector<int> sizes = {3, 3, 2, 0, 5, 5, 2};
  // A band length and a diagonal position for each group, then the number of groups in each block.
  // Here three bands of 3 have their diagonals at 1, 2 and 3, and one block takes all 3 groups.
  std::vector<int> first_bands = {3, 1, 3, 2, 3, 3, 3};  // the 8D of matrix 1
};

// The sample, record for record, as binary records.
std::string sample_binary(const SampleRecords& r = {}) {
  // Builds the same content as the text sample, so that both forms can be held to the same
  // expected results. Each label and its values make one record however many there are, so the
  // continuation lines and the empty line of the text have no counterpart here.
  BinaryOut out;
  auto reals = [&](std::string_view label, const std::vector<float>& v) {
    out.write_record({label, std::span<const float>(v)});
  };
  auto ints = [&](std::string_view label, const std::vector<int>& v) {
    out.write_record({label, std::span<const int>(v)});
  };
  out.write_record({r.ident, "SAMPLE", "TEST LIBRARY", 1});
  ints(r.sizes_label, r.sizes);
  out.write_record({" 2D ", "FIRST ", "WORDS "});
  reals(" 3d ", {1.0e7f, 1.0e5f, 1.0e3f, 1.0e-5f});
  reals(" 4D ", {2.0e7f, 1.0e6f, 1.0e4f});
  // Three integers for each pair: material, reaction and a zero. The pair (9228, 18) stands here
  // twice, with different deviations in its two 6D records below.
  ints(" 5D ", {9228, 1, 0, 9228, 102, 0, 26056, 1, 0, 9228, 18, 0, 9228, 18, 0});
  // One 6D record for each pair, in the order of 5D. Its first three values are not what the
  // requests return: the deviations expected below are the second three.
  reals(" 6D ", {0.5f, 0.5f, 0.5f, 0.011f, 0.012f, 0.013f});
  reals(" 6D ", {0.5f, 0.5f, 0.5f, 0.021f, 0.022f, 0.023f});
  reals(" 6d ", {0.5f, 0.5f, 0.5f, 0.031f, 0.032f, 0.033f});
  reals(" 6D ", {0.5f, 0.5f, 0.5f, 0.041f, 0.042f, 0.043f});
  reals(" 6D ", {0.5f, 0.5f, 0.5f, 0.051f, 0.052f, 0.053f});
  ints(" 7D ", {9228, 1, 9228, 1, 1});
  ints(" 8D ", r.first_bands);
  reals(" 9D ", {1.1f, 2.1f, 3.1f, 1.2f, 2.2f, 3.2f, 1.3f, 2.3f, 3.3f});
  ints(" 7D ", {9228, 102, 9228, 1, 1});
  // Group 1 has no band and takes no value from 9D. Group 2 has one value, which goes on the
  // diagonal although its position says 5. Group 3 has two, in rows 2 and 3, so 9D holds 0 + 1 + 2
  // = 3 values.
  ints(" 8D ", {0, 0, 1, 5, 2, 2, 3});
  reals(" 9D ", {7, 8, 9});
  ints(" 7D ", {9228, 102, 9228, 102, 2});
  // Six integers for the bands of three groups, then the block sizes 1 and 2. The first 9D
  // therefore holds the one value of group 1, and the second the 2 + 3 values of groups 2 and 3.
  ints(" 8d ", {1, 1, 2, 2, 3, 1, 1, 2});
  reals(" 9D ", {4});
  reals(" 9d ", {5, 6, 7, 8, 9});
  ints(" 7D ", {9228, 18, 9228, 18, 1});
  ints(" 8D ", {2, 1, 3, 2, 2, 2, 3});
  reals(" 9D ", {1, 2, 3, 4, 5, 6, 7});
  ints(" 7d ", {9228, 51, 9228, 51, 1});
  ints(" 8D ", {1, 1, 1, 1, 1, 1, 3});
  reals(" 9D ", {0.25f, 0.5f, 0.75f});
  return out.bytes();
}

// Three groups have four boundaries, from the highest energy down.
const std::vector<float> kBoundaries = {1.0e7f, 1.0e5f, 1.0e3f, 1.0e-5f};
const std::vector<float> kPair1 = {0.011f, 0.012f, 0.013f};
const std::vector<float> kPair2 = {0.021f, 0.022f, 0.023f};
const std::vector<float> kPair3 = {0.031f, 0.032f, 0.033f};
// There are no expected values for pair 4: it is the first (9228, 18), and a request for that
// reaction gets the deviations of the fifth pair.
const std::vector<float> kPair5 = {0.051f, 0.052f, 0.053f};
// The deviations returned for a reaction that has a matrix but no pair.
const std::vector<float> kZeros = {0, 0, 0};
// Matrices column by column.
const std::vector<float> kMatrix1 = {1.1f, 2.1f, 3.1f, 1.2f, 2.2f, 3.2f, 1.3f, 2.3f, 3.3f};
// Column 3 has a band of 2 with its diagonal at position 2, so it starts in row 3 - 2 + 1 = 2 and
// gives 0, 8, 9. Rows outside a band are stored as zeros.
const std::vector<float> kMatrix2 = {0, 0, 0, 0, 7, 0, 0, 8, 9};
// Column 3 has a band of 3, as long as the matrix. It fills rows 1 to 3 although its diagonal
// position is 1, which for a shorter band would mean a start in row 3.
const std::vector<float> kMatrix3 = {4, 0, 0, 5, 6, 0, 7, 8, 9};
// The bands of 2, 3 and 2 start in rows 1, 1 and 2, which leaves a zero at the bottom of column 1
// and one at the top of column 3.
const std::vector<float> kMatrix4 = {1, 2, 0, 3, 4, 5, 0, 6, 7};
const std::vector<float> kMatrix5 = {0.25f, 0, 0, 0, 0.5f, 0, 0, 0, 0.75f};

// Free-form integers take 11 columns.
const std::string k9228 = "       9228";

// ---------------------------------------------------------------------------
// Running the reader

enum class Form { Text, Binary };

// GoogleTest finds this function by its name and argument type, and prints the form as a word
// where a parameter is shown.
void PrintTo(Form f, std::ostream* os) { *os << (f == Form::Text ? "Text" : "Binary"); }

// The file of one run, with the listing and the reader's state, as a program holds them.
struct Unit {
  // Opens just one of the two inputs, and the other pointer stays null. The form must keep its
  // value afterwards, since io() uses it to choose which pointer to follow.
  Unit(Form form, std::string content) : form(form) {
    if (form == Form::Text) {
      text = TextIn::from_memory(std::move(content), "cova.lib", 20);
    } else {
      binary = BinaryIn::from_memory(std::move(content), "cova.lib", 20);
    }
  }
  // Builds a new description of the file and listing at each call, while the state and the
  // position in the file stay with the unit. This is how several requests share one run.
  CoverxIo io() { return {form == Form::Text ? CoverxFile(*text) : CoverxFile(*binary), listing}; }

  Form form;
  std::unique_ptr<TextIn> text;
  std::unique_ptr<BinaryIn> binary;
  TextOut listing;
  CoverxState state;
};

// Pool words filled with a value no file holds.
constexpr float kUntouched = -7.0f;
using Words = FilledWords<kUntouched>;

// What an output of n values looks like when a request has not written to it.
std::vector<float> untouched(std::size_t n) { return std::vector<float>(n, kUntouched); }

// The four numbers that name a matrix: material and reaction of its first side, then of its
// second.
struct Keys {
  int MAT, MT, MAT1, MT1;
};

// What one covregrid request leaves.
struct Result {
  std::vector<float> EB, SD1, SD2, CV;
  bool stored = false;
  std::string listing;  // written by this request
};

// The sizes of the caller's arrays. The defaults fit three groups: 4 boundaries, 3 deviations and
// 3 x 3 = 9 matrix values. Tests with other group counts, or with arrays meant to be too small,
// give their own.
struct Room {
  std::size_t EB = 4, SD = 3, CV = 9;
};

// Makes one request with outputs that are filled beforehand, so that the result shows what was
// written and what was left alone. NCAS only decides whether a reaction list is asked for: 0 asks
// for it, and other values do not.
Result request(Unit& unit, Keys k, int NG = 3, int NCAS = 1, Room room = {}) {
  Words EB(room.EB), SD1(room.SD), SD2(room.SD), CV(room.CV);
  Result r;
  // The listing grows over the whole run, so its length is noted here and only what this request
  // adds goes into the result.
  std::size_t before = unit.listing.text().size();
  r.stored = rdcvx_regrid(unit.state, unit.io(), {k.MAT, k.MT, k.MAT1, k.MT1, NG, NCAS == 0},
                          {EB.view(), SD1.view(), SD2.view(), CV.view()})
                 .stored;
  r.EB = EB.values();
  r.SD1 = SD1.values();
  r.SD2 = SD2.values();
  r.CV = CV.values();
  r.listing = unit.listing.text().substr(before);
  return r;
}

// The stop that ends `f`, with the listing written by then.
struct Stopped {
  // A value to start with, for the case that nothing stops. The flag below tells the two cases
  // apart, so this stop is not taken for a real one.
  Stop stop{Stop::Kind::Silent, "", 0};
  bool stopped = false;
};

// Catches only a Stop. Another exception passes through and fails the test by itself.
Stopped stop_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Stop& s) {
    return {s, true};
  }
  return {};
}

// How a run is expected to end.
struct Ending {
  // The code counts only for the kind Code and the text only for the kind Text. For the kind Io,
  // the kind alone is compared.
  Stop::Kind kind;
  int code = 0;
  std::string text;
};

// The assertion leaves only this function, so a caller goes on to its next check even when the
// request did not stop.
void expect_ending(const Stopped& s, const Ending& e) {
  ASSERT_TRUE(s.stopped) << "the request did not stop";
  EXPECT_EQ(s.stop.kind(), e.kind) << s.stop.message();
  if (e.kind == Stop::Kind::Code) {
    EXPECT_EQ(s.stop.code(), e.code);
  }
  if (e.kind == Stop::Kind::Text) {
    EXPECT_EQ(s.stop.text(), e.text);
  }
}

// The frame that the reader puts around its own messages: an empty line, a title line, then the
// given lines.
std::string message(std::initializer_list<std::string_view> lines) {
  return "\n *** error message from rdcvx ***\n" + file_of(lines);
}

// ---------------------------------------------------------------------------
// covregrid requests on the sample, text and binary

struct SampleCase {
  // One request and all that it may leave behind. Boundaries have no field here, because every
  // request in the table must return the same ones.
  const char* name;
  Keys keys;
  bool stored;
  std::vector<float> SD1, SD2, CV;  // empty: left alone
  std::string listing;
};

// Other tests pick entries by position: 1 is FullBands, 4 is TwoBlocks and 5 is
// LaterDuplicatePairWins, so new entries belong at the end. The table is static because a test
// keeps pointers to its entries. Two entries look alike but differ: a matrix without a pair gives
// zero deviations, while a request with neither pair nor matrix leaves them alone.
const std::vector<SampleCase>& regrid_cases() {
  static const std::vector<SampleCase> cases = {
      {"BoundariesOnly", {0, 0, 0, 0}, true, {}, {}, {}, ""},
      {"FullBands", {9228, 1, 9228, 1}, true, kPair1, kPair1, kMatrix1, ""},
      {"TransposedOnly",
       {9228, 1, 9228, 102},
       false,
       kPair1,
       kPair2,
       {},
       " WARNING: Covariance MT         102available but not considered !\n"},
      {"ZeroAndDiagonalBands", {9228, 102, 9228, 1}, true, kPair2, kPair1, kMatrix2, ""},
      {"TwoBlocks", {9228, 102, 9228, 102}, true, kPair2, kPair2, kMatrix3, ""},
      {"LaterDuplicatePairWins", {9228, 18, 9228, 18}, true, kPair5, kPair5, kMatrix4, ""},
      {"PairMissingGivesZeroDeviations", {9228, 51, 9228, 51}, true, kZeros, kZeros, kMatrix5, ""},
      {"PairsWithoutMatrix", {26056, 1, 26056, 1}, false, kPair3, kPair3, {}, ""},
      {"NothingOnTheFile", {9228, 2, 9228, 2}, false, {}, {}, {}, ""},
  };
  return cases;
}

void expect_sample_case(const SampleCase& c, const Result& r) {
  SCOPED_TRACE(c.name);
  // Checked even when nothing is stored: the boundaries are returned before it is known whether
  // the matrix exists.
  EXPECT_THAT(r.EB, Pointwise(FloatEq(), kBoundaries));
  EXPECT_EQ(r.stored, c.stored);
  EXPECT_THAT(r.SD1, Pointwise(FloatEq(), c.SD1.empty() ? untouched(3) : c.SD1));
  EXPECT_THAT(r.SD2, Pointwise(FloatEq(), c.SD2.empty() ? untouched(3) : c.SD2));
  EXPECT_THAT(r.CV, Pointwise(FloatEq(), c.CV.empty() ? untouched(9) : c.CV));
  EXPECT_EQ(r.listing, c.listing);
}

std::string sample(Form form) { return form == Form::Text ? kSampleText : sample_binary(); }

class RegridSample : public ::testing::TestWithParam<Form> {};

// A new unit for each case starts with an empty state, so no answer can depend on an earlier
// request.
TEST_P(RegridSample, AnswersEachRequestAlone) {
  for (const SampleCase& c : regrid_cases()) {
    Unit unit(GetParam(), sample(GetParam()));
    expect_sample_case(c, request(unit, c.keys));
  }
}

// One state serves a whole run; requests in any order give what they give alone.
TEST_P(RegridSample, AnswersRequestsOfOneRunInAnyOrder) {
  // Pointers into the static table, so reversing the order does not move the cases themselves.
  std::vector<const SampleCase*> order;
  for (const SampleCase& c : regrid_cases()) order.push_back(&c);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in file order");
    if (reversed) std::reverse(order.begin(), order.end());
    Unit unit(GetParam(), sample(GetParam()));
    // In the second pass the state has already met the whole file, so the answers must be the same
    // whether a record is found for the first time or looked up again. Deviations or a warning
    // carried over from the request before would show here.
    for (int pass = 0; pass < 2; ++pass) {
      for (const SampleCase* c : order) expect_sample_case(*c, request(unit, c->keys));
    }
  }
}

TEST_P(RegridSample, ListsTheMaterialsReactionsWhenNCASIsZero) {
  Unit unit(GetParam(), sample(GetParam()));
  Words EB(4), SD1(3), SD2(3), CV(9);
  const CoverxResult r = rdcvx_regrid(unit.state, unit.io(), {9228, 0, 0, 0, 3, true},
                                      {EB.view(), SD1.view(), SD2.view(), CV.view()});
  // The reactions come in the order of the pairs, without sorting, and a repeated pair is listed
  // twice. The reaction of material 26056 is left out.
  EXPECT_EQ(r.reactions, (std::vector<int>{1, 102, 18, 18}));
  // A list request counts as stored although no matrix is returned. The deviations and the matrix
  // are left alone.
  EXPECT_TRUE(r.stored);
  EXPECT_THAT(EB.values(), Pointwise(FloatEq(), kBoundaries));
  EXPECT_EQ(SD1.values(), untouched(3));
  EXPECT_EQ(SD2.values(), untouched(3));
  EXPECT_EQ(CV.values(), untouched(9));
  EXPECT_EQ(unit.listing.text(), "");
}

TEST_P(RegridSample, BoundaryRequestWithAReactionListReadsTheWholeFile) {
  // The first call of a run with a given case list asks for (MAT, 0, 0, 0):
  // no such matrix, nothing stored, nothing written.
  Unit unit(GetParam(), sample(GetParam()));
  // Unlike a request with MAT = 0, which stops after the boundaries and reports success, this one
  // looks for a matrix, finds none and reports that nothing was stored.
  Result r = request(unit, {9228, 0, 0, 0});
  EXPECT_FALSE(r.stored);
  EXPECT_THAT(r.EB, Pointwise(FloatEq(), kBoundaries));
  EXPECT_EQ(r.listing, "");
}

INSTANTIATE_TEST_SUITE_P(Forms, RegridSample, ::testing::Values(Form::Text, Form::Binary),
                         [](const auto& info) {
                           // The word becomes the last part of the test's name, so a failure shows
                           // which form of the file it came from.
                           return info.param == Form::Text ? "Text" : "Binary";
                         });

TEST(CoverxRegrid, ReturnsAfterTheBoundariesWhenMATIsZero) {
  // Nothing after the 3D record is read: here it is not even a COVERX record.
  std::string text =
      up_to_line(kSampleText, " 3d   0.1000E+08  0.1000E+06  0.1000E+04  0.1000E-04") +
      "not a record\n";
  Unit unit(Form::Text, text);
  // The second call must succeed as well: with the boundaries known, it must not go on to the line
  // that is not a record.
  for (int call = 0; call < 2; ++call) {
    Result r = request(unit, {0, 0, 0, 0});
    EXPECT_TRUE(r.stored);
    EXPECT_THAT(r.EB, Pointwise(FloatEq(), kBoundaries));
    EXPECT_EQ(r.SD1, untouched(3));
    EXPECT_EQ(r.CV, untouched(9));
  }
}

// ---------------------------------------------------------------------------
// A file in lower case throughout, on four groups, whose records exactly fill
// the first line of their layouts (11 words of 2D, 5 boundaries of 3D, 11
// integers of 8D): each is followed by the empty line that its layout's slash
// writes. Its one matrix has three blocks of 1, 2 and 1 groups.

const std::string kLowerText = file_of({
    " 0v coverx LOWER  LOWER CASE        2",
    " 1d      4     4     0     0     1     1    11",
    " 2d  W01   W02   W03   W04   W05   W06   W07   W08   W09   W10   W11   ",
    "",
    " 3d   0.2000E+08  0.1000E+07  0.1000E+05  0.1000E+03  0.1000E+01",
    "",
    " 5d   1001     2     0",
    " 6d   0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.1000E+00",
    "  0.2000E+00  0.3000E+00  0.4000E+00",
    " 7d   1001     2  1001     2     3",
    " 8d      1     1     4     1     2     1     1     9     1     2     1",
    "",
    " 9d   0.1000E+01",
    " 9d   0.2000E+01  0.3000E+01  0.4000E+01  0.5000E+01  0.6000E+01",
    "  0.7000E+01",
    " 9d   0.8000E+01",
});

// The lower-case file as binary records. A record that fills its text line needs nothing after it
// here, so there are no empty records in place of the empty lines.
std::string lower_binary() {
  BinaryOut out;
  auto reals = [&](std::string_view label, const std::vector<float>& v) {
    out.write_record({label, std::span<const float>(v)});
  };
  auto ints = [&](std::string_view label, const std::vector<int>& v) {
    out.write_record({label, std::span<const int>(v)});
  };
  out.write_record({" 0v coverx ", "LOWER ", "LOWER CASE  ", 2});
  ints(" 1d ", {4, 4, 0, 0, 1, 1, 11});
  // Eleven words of six characters, passed as one string of 66 after the label.
  out.write_record({" 2d ", "W01   W02   W03   W04   W05   W06   W07   W08   W09   W10   W11   "});
  reals(" 3d ", {2.0e7f, 1.0e6f, 1.0e4f, 1.0e2f, 1.0f});
  ints(" 5d ", {1001, 2, 0});
  reals(" 6d ", {0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f});
  ints(" 7d ", {1001, 2, 1001, 2, 3});
  // The bands are 1, 4, 2 and 1, with the diagonal positions 1, 1, 1 and 9, followed by the block
  // sizes 1, 2 and 1. The 9D records below therefore hold 1, 4 + 2 = 6 and 1 values.
  ints(" 8d ", {1, 1, 4, 1, 2, 1, 1, 9, 1, 2, 1});
  reals(" 9d ", {1});
  reals(" 9d ", {2, 3, 4, 5, 6, 7});
  reals(" 9d ", {8});
  return out.bytes();
}

TEST(CoverxRegrid, ReadsLowerCaseLabelsAndAMatrixOfThreeBlocks) {
  for (Form form : {Form::Text, Form::Binary}) {
    SCOPED_TRACE(form == Form::Text ? "text" : "binary");
    Unit unit(form, form == Form::Text ? kLowerText : lower_binary());
    // The room for four groups: 5 boundaries, 4 deviations and 16 matrix values.
    Result r = request(unit, {1001, 2, 1001, 2}, 4, 1, {5, 4, 16});
    EXPECT_TRUE(r.stored);
    EXPECT_THAT(r.EB, Pointwise(FloatEq(), {2.0e7f, 1.0e6f, 1.0e4f, 1.0e2f, 1.0f}));
    EXPECT_THAT(r.SD1, Pointwise(FloatEq(), {0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_THAT(r.SD2, Pointwise(FloatEq(), {0.1f, 0.2f, 0.3f, 0.4f}));
    // Band of group 4 has one value: the diagonal, whatever D(4) = 9 says.
    EXPECT_THAT(r.CV, Pointwise(FloatEq(), {1, 0, 0, 0, 2, 3, 4, 5, 0, 0, 6, 7, 0, 0, 0, 8}));
    EXPECT_EQ(r.listing, "");
  }
}

TEST(CoverxRegrid, WarnsOnceOfATransposedMatrixOfSeveralBlocks) {
  // The file now holds the matrix (2, 16), and the request asks for (16, 2). The warning names
  // reaction 2, the second one of the request, and comes once although the matrix has three
  // blocks.
  Unit unit(Form::Text, with_line(kLowerText, " 7d   1001     2  1001     2     3",
                                  " 7d   1001     2  1001    16     3"));
  Result r = request(unit, {1001, 16, 1001, 2}, 4, 1, {5, 4, 16});
  EXPECT_FALSE(r.stored);
  EXPECT_EQ(r.listing, " WARNING: Covariance MT           2available but not considered !\n");
  EXPECT_EQ(r.CV, untouched(16));
}

// ---------------------------------------------------------------------------
// Bad text files: the message written and how the run ends.

const std::string kIdent = " 0V COVERX SAMPLE TEST LIBRARY      1";
// The 1D line of the sample, kept apart because several cases replace it.
const std::string kSizes = " 1D      3     3     2     0     5     5     2";

// A faulty file with the request that meets the fault. NG is the caller's group count, which some
// cases set to differ from the file's.
struct BadFile {
  const char* name;
  std::string text;
  Keys keys;
  int NG;
  std::string listing;
  Ending ending;
};

std::string sample_with(std::string_view line, std::string_view replacement) {
  return with_line(kSampleText, line, replacement);
}

// Code 902 ends a run on a wrong label, and 903 on a count above its limit. The stops with a text
// stand for numbers that contradict each other, and the last kind for records that cannot be read.
const Ending k902{Stop::Kind::Code, 902, ""};
const Ending k903{Stop::Kind::Code, 903, ""};
const Ending kInconsistentGroups{Stop::Kind::Text, 0, "inconsistent en. group number in COVERX"};
const Ending kBadBlocks{Stop::Kind::Text, 0, "inconsistent matrix blocks in COVERX"};
const Ending kBadBand{Stop::Kind::Text, 0, "band outside the matrix in COVERX"};
const Ending kInputError{Stop::Kind::Io, 0, ""};

// Where a file has several faults, the expected message fixes the order of the checks: 44 groups
// against the caller's 45 come before the wrong label, and 201 groups break the limit of 200
// before they are compared with the caller's 3. The keys must make the reader reach the fault. MAT
// = 0 is enough up to the 3D record, while NegativeBand asks for matrix 4 and stops at matrix 2,
// so the bands of matrices that are passed over are checked too.
const std::vector<BadFile>& bad_text_files() {
  static const std::vector<BadFile> files = {
      {"MixedCaseIdentification",
       sample_with(kIdent, " 0V coverx SAMPLE TEST LIBRARY      1"),
       {9228, 1, 9228, 1},
       3,
       message({" first identification label was not \" 0V COVERS \".",
                " label= 0V coverx    hname=SAMPLE   huse=TEST LIBRARY   ivers=     1"}),
       k902},
      {"IdentificationNotBlankInColumnOne",
       sample_with(kIdent, "*0V COVERX SAMPLE TEST LIBRARY      1"),
       {0, 0, 0, 0},
       3,
       message({" first identification label was not \" 0V COVERS \".",
                " label=*0V COVERX    hname=SAMPLE   huse=TEST LIBRARY   ivers=     1"}),
       k902},
      {"IdentificationNotBlankInColumnFour",
       sample_with(kIdent, " 0V-COVERX SAMPLE TEST LIBRARY      1"),
       {0, 0, 0, 0},
       3,
       message({" first identification label was not \" 0V COVERS \".",
                " label= 0V-COVERX    hname=SAMPLE   huse=TEST LIBRARY   ivers=     1"}),
       k902},
      {"IdentificationNotBlankInColumnEleven",
       sample_with(kIdent, " 0V COVERX*SAMPLE TEST LIBRARY      1"),
       {0, 0, 0, 0},
       3,
       message({" first identification label was not \" 0V COVERS \".",
                " label= 0V COVERX*   hname=SAMPLE   huse=TEST LIBRARY   ivers=     1"}),
       k902},
      {"GroupCountCheckedBeforeTheLabel",
       file_of({kIdent, " 1X     44    44     0     0     0     0     0"}),
       {0, 0, 0, 0},
       45,
       "  nngrup=          44ng=          45\n",
       kInconsistentGroups},
      {"WrongSizesLabel",
       sample_with(kSizes, " 1X      3     3     2     0     5     5     2"),
       {0, 0, 0, 0},
       3,
       message({" record identification label was different.", " label= 1D    reading label= 1X "}),
       k902},
      {"TooManyGroups",
       file_of({kIdent, " 1D    201     3     0     0     0     0     0"}),
       {0, 0, 0, 0},
       3,
       message({" number of energy group was exceeded.",
                " maxgrp=   200   ngroup=   201   nngrup=     3"}),
       k903},
      // The file ends after 1D: the limits are checked before anything else is read.
      {"TooManyPairsCheckedFirst",
       file_of({kIdent, " 1D      3     3     0     0   901   711   132"}),
       {0, 0, 0, 0},
       3,
       message({" number of MAT-MT pair was exceeded.", " mxpair=   900   nmmp=   901"}),
       k903},
      {"TooManyMatrices",
       file_of({kIdent, " 1D      3     3     0     0     5   711   132"}),
       {0, 0, 0, 0},
       3,
       message({" number of matrixes was exceeded.", " maxmrx=   710   nmtrix=   711"}),
       k903},
      {"TooManyWords",
       file_of({kIdent, " 1D      3     3     0     0     5     5   132"}),
       {0, 0, 0, 0},
       3,
       message({" number of description words was exceeded.", " maxhol=   131   nholl=   132"}),
       k903},
      {"TooMany4DValues",
       file_of({kIdent, " 1D      3     3 35000     0     5     5     2"}),
       {0, 0, 0, 0},
       3,
       message(
           {" number of values in the 4D record was exceeded.", " mxkmax=  35000   n4d=  35000"}),
       k903},
      {"MatrixGroupsDifferFromTheCaller",
       sample_with(kSizes, " 1D      4     3     2     0     5     5     2"),
       {0, 0, 0, 0},
       3,
       "  ngroup=           4ng=           3\n",
       kInconsistentGroups},
      {"WrongWordsLabel",
       sample_with(" 2D  FIRST WORDS ", " 2X  FIRST WORDS "),
       {0, 0, 0, 0},
       3,
       message({" record identification label was different.", " label= 2D    reading label= 2X "}),
       k902},
      {"WrongBoundariesLabel",
       sample_with(" 3d   0.1000E+08  0.1000E+06  0.1000E+04  0.1000E-04",
                   " 3x   0.1000E+08  0.1000E+06  0.1000E+04  0.1000E-04"),
       {0, 0, 0, 0},
       3,
       message({" record identification label was different.", " label= 3D    reading label= 3x "}),
       k902},
      {"WrongPairsLabel",
       sample_with(" 5D   9228     1     0  9228   102     0 26056     1     0  9228    18",
                   " 5X   9228     1     0  9228   102     0 26056     1     0  9228    18"),
       {9228, 1, 9228, 1},
       3,
       message({" record identification label was different.", " label= 5D    reading label= 5X "}),
       k902},
      {"FieldThatIsNotANumber",
       sample_with(" 5D   9228     1     0  9228   102     0 26056     1     0  9228    18",
                   " 5D   9228     1     0  9228   102     0 26056     1     0  9228    1X"),
       {9228, 1, 9228, 1},
       3,
       "",
       kInputError},
      {"WrongDeviationLabel",
       sample_with(" 6D   0.5000E+00  0.5000E+00  0.5000E+00  0.2100E-01  0.2200E-01",
                   " 6E   0.5000E+00  0.5000E+00  0.5000E+00  0.2100E-01  0.2200E-01"),
       {9228, 1, 9228, 1},
       3,
       message({" record identification label was different.",
                " label= 6D    reading label= 6E   i=   2"}),
       k902},
      {"WrongMatrixLabel",
       sample_with(" 7D   9228   102  9228     1     1", " 7E   9228   102  9228     1     1"),
       {9228, 102, 9228, 102},
       3,
       message({" record identification label was different.",
                " label= 7D    reading label= 7E   i=   2"}),
       k902},
      {"WrongBandsLabel",
       sample_with(" 8D      2     1     3     2     2     2     3",
                   " 8D-     2     1     3     2     2     2     3"),
       {9228, 18, 9228, 18},
       3,
       message({" record identification label was different.",
                " label= 8D    reading label= 8D-  i=   4"}),
       k902},
      {"WrongValuesLabelOfTheSecondBlock",
       sample_with(" 9d   0.5000E+01  0.6000E+01  0.7000E+01  0.8000E+01  0.9000E+01",
                   " 9X   0.5000E+01  0.6000E+01  0.7000E+01  0.8000E+01  0.9000E+01"),
       {9228, 18, 9228, 18},
       3,
       message({" record identification label was different.",
                " label= 9D    reading label= 9X   i=   3  n=   2"}),
       k902},
      {"BandAboveTheFirstRow",
       sample_with(" 8D      3     1     3     2     3     3     3",
                   " 8D      2     2     3     2     3     3     3"),
       {9228, 1, 9228, 1},
       3,
       message({" band of a matrix reaches outside its groups.",
                " g=   1   band=     2   diagonal=     2   ngroup=     3  i=   1"}),
       kBadBand},
      {"BandBelowTheLastRow",
       sample_with(" 8D      2     1     3     2     2     2     3",
                   " 8D      2     1     3     2     2     1     3"),
       {9228, 18, 9228, 18},
       3,
       message({" band of a matrix reaches outside its groups.",
                " g=   3   band=     2   diagonal=     1   ngroup=     3  i=   4"}),
       kBadBand},
      {"NegativeBand",
       sample_with(" 8D      0     0     1     5     2     2     3",
                   " 8D      0     0    -1     5     2     2     3"),
       {9228, 18, 9228, 18},
       3,
       message({" band of a matrix reaches outside its groups.",
                " g=   2   band=    -1   diagonal=     5   ngroup=     3  i=   2"}),
       kBadBand},
      {"BlocksShortOfTheGroups",
       sample_with(" 8D      3     1     3     2     3     3     3",
                   " 8D      3     1     3     2     3     3     2"),
       {9228, 1, 9228, 1},
       3,
       message({" blocks of a matrix do not cover its groups.",
                " groups=     2   ngroup=     3  i=   1"}),
       kBadBlocks},
      {"NoBlocks",
       sample_with(" 7D   9228     1  9228     1     1", " 7D   9228     1  9228     1     0"),
       {9228, 1, 9228, 1},
       3,
       message({" number of blocks of a matrix is not valid.",
                " nblock=     0   ngroup=     3  i=   1"}),
       kBadBlocks},
      {"EndOfFileInsideTheMatrices",
       up_to_line(kSampleText, " 8D      0     0     1     5     2     2     3"),
       {9228, 18, 9228, 18},
       3,
       "",
       kInputError},
  };
  return files;
}

TEST(CoverxRegrid, RefusesBadTextFilesWithTheirMessages) {
  for (const BadFile& f : bad_text_files()) {
    SCOPED_TRACE(f.name);
    Unit unit(Form::Text, f.text);
    // The request's own result is dropped. What counts is the stop and the listing, which keeps
    // the message because it belongs to the unit and not to the request.
    Stopped s = stop_of([&] { request(unit, f.keys, f.NG); });
    expect_ending(s, f.ending);
    EXPECT_EQ(unit.listing.text(), f.listing);
  }
}

TEST(CoverxRegrid, RefusesBadBinaryFilesWithTheirMessages) {
  struct BadBinary {
    const char* name;
    // Only the fields named in an entry differ from the sample. The others keep their defaults, so
    // each file has just the faults it sets.
    SampleRecords records;
    int NG;
    std::string listing;
    Ending ending;
  };
  // In the last entry, the band of group 3 would start in row 3 + 2147483646 + 1 = 2147483650,
  // just beyond the largest 32-bit integer, 2147483647. The diagonal position does not fit its six
  // columns either, so the message shows asterisks.
  const std::vector<BadBinary> files = {
      {"MixedCaseIdentification",
       {.ident = " 0v COVERX "},
       3,
       message({" first identification label was not \" 0V COVERS \".",
                " label= 0v COVERX    hname=SAMPLE   huse=TEST LIBRARY   ivers=     1"}),
       k902},
      {"GroupCountCheckedBeforeTheLabel",
       {.sizes_label = " 1E ", .sizes = {44, 44, 0, 0, 0, 0, 0}},
       45,
       "  nngrup=          44ng=          45\n",
       kInconsistentGroups},
      {"WrongSizesLabel",
       {.sizes_label = " 1d-"},
       3,
       message({" record identification label was different.", " label= 1D    reading label= 1d-"}),
       k902},
      {"TooManyMatrices",
       {.sizes = {3, 3, 2, 0, 5, 711, 2}},
       3,
       message({" number of matrixes was exceeded.", " maxmrx=   710   nmtrix=   711"}),
       k903},
      // Only a binary file holds a D(g) this far from the groups; it must not overflow.
      {"DiagonalFarBelowTheGroups",
       {.first_bands = {3, 1, 3, 2, 2, -2147483646, 3}},
       3,
       message({" band of a matrix reaches outside its groups.",
                " g=   3   band=     2   diagonal=******   ngroup=     3  i=   1"}),
       kBadBand},
  };
  for (const BadBinary& f : files) {
    SCOPED_TRACE(f.name);
    Unit unit(Form::Binary, sample_binary(f.records));
    // The request is for the first matrix, which is the one whose bands an entry can change.
    Stopped s = stop_of([&] { request(unit, {9228, 1, 9228, 1}, f.NG); });
    expect_ending(s, f.ending);
    EXPECT_EQ(unit.listing.text(), f.listing);
  }
}

TEST(CoverxRegrid, BinaryFileCutInsideARecordIsAnInputError) {
  std::string bytes = sample_binary();
  bytes.resize(bytes.size() - 6);  // inside the last 9D record
  Unit unit(Form::Binary, bytes);
  // The diagonal matrix is the last on the file, so its values are in the record that was cut.
  expect_ending(stop_of([&] { request(unit, {9228, 51, 9228, 51}); }), kInputError);
  // What lies before the cut is read as usual.
  Unit before_cut(Form::Binary, bytes);
  // Entry 1 is the request with full bands, answered from the first matrix.
  expect_sample_case(regrid_cases()[1], request(before_cut, {9228, 1, 9228, 1}));
}

// The caller's arrays must hold what the file stores; nothing is written past them.
TEST(CoverxRegrid, RefusesOutputsTooSmallForTheFile) {
  struct Small {
    const char* name;
    Room room;
    std::string text;
  };
  // Each entry makes one array a single value too short for three groups. Both deviation arrays
  // have the same size here, and the message names SD1, so that one is checked first.
  const std::vector<Small> cases = {
      {"EB", {3, 3, 9}, "rdcvx: the output EB holds 3 values, the file needs 4"},
      {"SD", {4, 2, 9}, "rdcvx: the output SD1 holds 2 values, the file needs 3"},
      {"CV", {4, 3, 8}, "rdcvx: the output CV holds 8 values, the file needs 9"},
  };
  for (const Small& c : cases) {
    SCOPED_TRACE(c.name);
    Unit unit(Form::Text, kSampleText);
    Stopped s = stop_of([&] { request(unit, {9228, 1, 9228, 1}, 3, 1, c.room); });
    expect_ending(s, {Stop::Kind::Text, 0, c.text});
  }
}

// ---------------------------------------------------------------------------
// Large files, written with the record layouts.

// A 200-group file with the one pair (9228, 1) whose one matrix (9228, 1, 9228, 1)
// has the band lengths `band` and diagonal positions `diagonal`; its 9D is left out.
std::string large_file(int band, const std::function<int(int)>& diagonal) {
  // The group count equals the reader's default limit, so the file passes that check and the test
  // reaches the storage of a block.
  const int n = 200;
  TextOut out;
  write(out, "(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "LARGE ", "200 GROUPS  ", 1});
  write(out, "(A4,7I6)", {" 1D ", n, n, 0, 0, 1, 1, 0});
  std::vector<float> bounds(n + 1);
  for (int g = 0; g <= n; ++g) bounds[g] = 2.0e7f / static_cast<float>(g + 1);
  write(out, "(A4,5E12.4/(6E12.4))", {" 3D ", std::span<const float>(bounds)});
  write(out, "(A4,11I6/(12I6))", {" 5D ", 9228, 1, 0});
  // Twice the group count, because a 6D record has n values before the n deviations.
  std::vector<float> deviations(2 * n, 0.01f);
  write(out, "(A4,5E12.4/(6E12.4))", {" 6D ", std::span<const float>(deviations)});
  write(out, "(A4,5I6)", {" 7D ", 9228, 1, 9228, 1, 1});
  std::vector<int> bands;
  for (int g = 1; g <= n; ++g) {
    bands.push_back(band);
    bands.push_back(diagonal(g));
  }
  // The bands end with the size of the only block, which covers all the groups.
  bands.push_back(n);
  write(out, "(A4,11I6/(12I6))", {" 8D ", std::span<const int>(bands)});
  return out.text();
}

TEST(CoverxRegrid, RefusesABlockLargerThanItsStorage) {
  // A band of 200 is as long as the matrix, so the diagonal position 1 is accepted for every
  // group. The block then needs 200 x 200 = 40000 values, more than the 35000 of its storage.
  Unit unit(Form::Text, large_file(200, [](int) { return 1; }));
  // The caller's arrays are large enough, so they cannot be what ends the request. The file has no
  // 9D record, so the size must be refused before the values are read.
  Stopped s = stop_of([&] { request(unit, {9228, 1, 9228, 1}, 200, 1, {201, 200, 40000}); });
  expect_ending(s, k903);
  EXPECT_EQ(unit.listing.text(), message({" number of covariance data in a block was exceeded.",
                                          " mxkmax=  35000   kmax=  40000"}));
}

// An n-group file with the one pair (9228, 1) whose matrix is diagonal, the
// value of group g being g.
std::string diagonal_file(int n) {
  // With one value for each group, the block stays small however many groups there are. This lets
  // a test go beyond 200 groups without meeting the limit on a block.
  TextOut out;
  write(out, "(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "LARGE ", "DIAGONAL    ", 1});
  write(out, "(A4,7I6)", {" 1D ", n, n, 0, 0, 1, 1, 0});
  std::vector<float> bounds(static_cast<std::size_t>(n) + 1), values;
  for (int g = 0; g <= n; ++g) bounds[g] = 2.0e7f / static_cast<float>(g + 1);
  write(out, "(A4,5E12.4/(6E12.4))", {" 3D ", std::span<const float>(bounds)});
  write(out, "(A4,11I6/(12I6))", {" 5D ", 9228, 1, 0});
  std::vector<float> deviations(2 * static_cast<std::size_t>(n), 0.01f);
  write(out, "(A4,5E12.4/(6E12.4))", {" 6D ", std::span<const float>(deviations)});
  write(out, "(A4,5I6)", {" 7D ", 9228, 1, 9228, 1, 1});
  std::vector<int> bands;
  for (int g = 1; g <= n; ++g) {
    // A band of length 1 with its diagonal at position 1.
    bands.insert(bands.end(), {1, 1});
    values.push_back(static_cast<float>(g));
  }
  bands.push_back(n);
  write(out, "(A4,11I6/(12I6))", {" 8D ", std::span<const int>(bands)});
  write(out, "(A4,5E12.4/(6E12.4))", {" 9D ", std::span<const float>(values)});
  return out.text();
}

TEST(CoverxLimits, ARequestTakesAsManyGroupsAsItsRunAllows) {
  const int n = 250;
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  CoverxState state;
  auto file = TextIn::from_memory(diagonal_file(n), "cova.lib", 20);
  TextOut listing;
  const CoverxIo io{CoverxFile(*file), listing};
  std::vector<float> EB(n + 1), SD1(n), SD2(n), CV(nn);
  const CoverxStore<float> out{EB, SD1, SD2, CV};
  // The last value of the request is its group limit, set to 250 here. The default of 200 would
  // refuse this file.
  ASSERT_TRUE(rdcvx_regrid(state, io, {9228, 1, 9228, 1, n, false, n}, out).stored);
  for (int g = 1; g <= n; ++g) {
    // The diagonal of a matrix stored column by column is n + 1 places apart: group 1 is at 0,
    // group 2 at 251 and group 250 at 62499, the last place.
    EXPECT_EQ(CV[static_cast<std::size_t>(g - 1) * (n + 1)], static_cast<float>(g));
  }
  // The one scratch area serves for boundaries and both deviations, so it needs the size of the
  // largest of them, n + 1.
  std::vector<double> scratch(n + 1), wide(nn);
  EXPECT_TRUE(
      rdcvx_probe(state, io, {9228, 1, 9228, 1, n, false, n}, {scratch, scratch, scratch, wide})
          .stored);
  EXPECT_EQ(wide[nn - 1], n);
  EXPECT_EQ(listing.text(), "");
  // Each request is held to its own limit, also once the 1D record is known;
  // by default the limit is 200.
  for (int maxgrp : {n - 1, 200}) {
    SCOPED_TRACE(maxgrp);
    TextOut refused;
    CoverxRequest rq{9228, 1, 9228, 1, n};
    // In the second pass the field is left as it is, so the refusal shows the default itself and
    // not a 200 set here.
    if (maxgrp != 200) rq.max_groups = maxgrp;
    // The state has already served two requests for this file. The message goes to a new listing
    // in each pass, so that it can be compared whole.
    Stopped s = stop_of([&] { rdcvx_regrid(state, {CoverxFile(*file), refused}, rq, out); });
    expect_ending(s, k903);
    char line[64];
    std::snprintf(line, sizeof line, " maxgrp=%6d   ngroup=%6d   nngrup=%6d", maxgrp, n, n);
    EXPECT_EQ(refused.text(), message({" number of energy group was exceeded.", line}));
  }
}

// ---------------------------------------------------------------------------
// One state over a run

TEST(CoverxRegrid, ChecksEachRequestsGroupCountAgainstTheFile) {
  Unit unit(Form::Text, kSampleText);
  expect_sample_case(regrid_cases()[1], request(unit, {9228, 1, 9228, 1}));
  // The state knows the file's 3 groups from the request before, and still the caller's 4 must be
  // compared with them. Otherwise the caller would get three groups laid out in arrays meant for
  // four.
  Stopped s = stop_of([&] { request(unit, {9228, 1, 9228, 1}, 4); });
  expect_ending(s, kInconsistentGroups);
  EXPECT_EQ(unit.listing.text(), "  nngrup=           3ng=           4\n");
}

TEST(CoverxRegrid, RequestsAfterAStopStillReadWhatLiesBeforeTheFault) {
  Unit unit(Form::Text, sample_with(" 7D   9228    18  9228    18     1",
                                    " 7X   9228    18  9228    18     1"));
  // Matrix 5 lies behind the faulty label of matrix 4, so the search stops there.
  expect_ending(stop_of([&] { request(unit, {9228, 51, 9228, 51}); }), k902);
  EXPECT_EQ(unit.listing.text(), message({" record identification label was different.",
                                          " label= 7D    reading label= 7X   i=   4"}));
  // Entry 4 asks for matrix 3, which lies before the fault. The stopped request must have left the
  // state usable for it.
  expect_sample_case(regrid_cases()[4], request(unit, {9228, 102, 9228, 102}));
  // The fault is met again and not skipped: a second request that gets as far as matrix 4 ends in
  // the same way.
  expect_ending(stop_of([&] { request(unit, {9228, 18, 9228, 18}); }), k902);
}

TEST(CoverxRegrid, StateFollowsTheFileItIsGiven) {
  Unit unit(Form::Text, kSampleText);
  expect_sample_case(regrid_cases()[5], request(unit, {9228, 18, 9228, 18}));
  Unit lower(Form::Text, kLowerText);
  Words EB(5), SD1(4), SD2(4), CV(16);
  // The state of the three-group sample is used with another file. It must drop the old sizes,
  // pairs and matrices, since the new file has four groups and a different material.
  EXPECT_TRUE(rdcvx_regrid(unit.state, lower.io(), {1001, 2, 1001, 2, 4},
                           {EB.view(), SD1.view(), SD2.view(), CV.view()})
                  .stored);
  EXPECT_THAT(SD1.values(), Pointwise(FloatEq(), {0.1f, 0.2f, 0.3f, 0.4f}));
}

// A file of 700 three-group matrices (9228, k, 9228, k), one pair (9228, 1),
// far longer than what one read of the file brings into memory.
std::string many_matrices() {
  TextOut out;
  write(out, "(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "MANY  ", "MATRICES    ", 1});
  // The 700 matrices stay below the limit of 710.
  write(out, "(A4,7I6)", {" 1D ", 3, 3, 0, 0, 1, 700, 0});
  write(out, "(A4,5E12.4/(6E12.4))", {" 3D ", std::span<const float>(kBoundaries)});
  write(out, "(A4,11I6/(12I6))", {" 5D ", 9228, 1, 0});
  std::vector<float> deviations = {0.5f, 0.5f, 0.5f, 0.011f, 0.012f, 0.013f};
  write(out, "(A4,5E12.4/(6E12.4))", {" 6D ", std::span<const float>(deviations)});
  const std::vector<int> full = {3, 1, 3, 2, 3, 3, 3};
  for (int k = 1; k <= 700; ++k) {
    write(out, "(A4,5I6)", {" 7D ", 9228, k, 9228, k, 1});
    write(out, "(A4,11I6/(12I6))", {" 8D ", std::span<const int>(full)});
    std::vector<float> values = kMatrix1;
    // The first value is the matrix's own number, so a result shows which matrix it was read from.
    values[0] = static_cast<float>(k);
    write(out, "(A4,5E12.4/(6E12.4))", {" 9D ", std::span<const float>(values)});
  }
  return out.text();
}

// Once a request has gone through the whole file, a request reads again only
// the records it returns: here every other record is overwritten on disk
// and the request for matrix 1 still succeeds, while one for matrix 700,
// whose records are gone, fails.
TEST(CoverxRegrid, LaterRequestsReadOnlyTheRecordsTheyReturn) {
  std::string text = many_matrices();
  // Makes sure that the text is longer than 131072 bytes. In a short file the later records might
  // still be in memory, and overwriting them on disk would show nothing.
  ASSERT_GT(text.size(), 1u << 17);
  std::string path = ::testing::TempDir() + "coverx_many_matrices.lib";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  auto file = TextIn::open(path, 20);
  TextOut listing;
  CoverxState state;
  auto ask = [&](int MT) {
    Words EB(4), SD1(3), SD2(3), CV(9);
    const bool stored = rdcvx_regrid(state, {CoverxFile(*file), listing}, {9228, MT, 9228, MT, 3},
                                     {EB.view(), SD1.view(), SD2.view(), CV.view()})
                            .stored;
    // This also holds after the 3D record has been overwritten, so later requests must take the
    // boundaries from the state and not from the file.
    EXPECT_THAT(EB.values(), Pointwise(FloatEq(), kBoundaries));
    return std::pair(stored, CV.values());
  };
  EXPECT_FALSE(ask(0).first);  // no such matrix: the whole file is read

  // Keep the 6D record of pair 1 and the 8D and 9D records of matrix 1.
  std::string kept = text;
  // The first 6D label begins the only such record, which runs up to the 7D of matrix 1. From the
  // next 8D label to the 7D of matrix 2 lie the bands and values of matrix 1.
  std::size_t keep_from = text.find(" 6D ");
  std::size_t keep_to = text.find(" 7D ", keep_from);
  std::size_t bands_from = text.find(" 8D ", keep_to);
  std::size_t bands_to = text.find(" 7D ", bands_from);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    bool needed = (i >= keep_from && i < keep_to) || (i >= bands_from && i < bands_to);
    // Each character is replaced by one other and the newlines stay, so every record keeps its
    // place and the positions held in the state still apply.
    if (!needed && kept[i] != '\n') kept[i] = '#';
  }
  {
    // This mode writes over the file from its start without emptying it first, while the reader
    // still has it open.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(kept.data(), 1, kept.size(), f);
    std::fclose(f);
  }
  auto [stored, CV] = ask(1);
  EXPECT_TRUE(stored);
  std::vector<float> matrix1 = kMatrix1;
  // The file has the matrix number in this place, not the 1.1 of the sample.
  matrix1[0] = 1;
  EXPECT_THAT(CV, Pointwise(FloatEq(), matrix1));
  // The request goes back to the file for matrix 700 and finds characters that are not numbers. A
  // result kept in memory would have succeeded.
  expect_ending(stop_of([&] { ask(700); }), kInputError);
  std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// covprobe

struct ProbeResult {
  // The same as for covregrid, but in double precision. The last member is not set when a result
  // is built from a list, and starts as false.
  std::vector<double> EB, SD1, SD2, CV;
  std::string listing;
  bool stored = false;
};

// Not on any of the files, so a value that was left alone can be recognised.
constexpr double kProbeUntouched = -9.0;

ProbeResult probe_request(Unit& unit, Keys k, int NG = 3, int NCAS = 1) {
  ProbeResult r{std::vector<double>(4, kProbeUntouched), std::vector<double>(3, kProbeUntouched),
                std::vector<double>(3, kProbeUntouched), std::vector<double>(9, kProbeUntouched),
                ""};
  std::size_t before = unit.listing.text().size();
  r.stored = rdcvx_probe(unit.state, unit.io(), {k.MAT, k.MT, k.MAT1, k.MT1, NG, NCAS == 0},
                         {r.EB, r.SD1, r.SD2, r.CV})
                 .stored;
  r.listing = unit.listing.text().substr(before);
  return r;
}

// Turns each float into the double of the same value. The widened 0.011f is not the double 0.011,
// so comparing with these shows that the probe's values pass through single precision.
std::vector<double> widened(const std::vector<float>& v) { return {v.begin(), v.end()}; }

TEST(CoverxProbe, ReadsSelfCovariancesInDoublePrecision) {
  struct Case {
    const char* name;
    Keys keys;
    std::vector<float> SD, CV;  // empty: left alone
    std::string listing;
  };
  // The message for a pair that the file does not have. The four integers take 11 columns each,
  // which is why 51 follows nine blanks.
  const std::string missing =
      " MAT/MT on the COVERX file: " + k9228 + "         51" + k9228 + "         51\n";
  const std::vector<Case> cases = {
      {"FullBands", {9228, 1, 9228, 1}, kPair1, kMatrix1, ""},
      {"TwoBlocks", {9228, 102, 9228, 102}, kPair2, kMatrix3, ""},
      {"LaterDuplicatePairWins", {9228, 18, 9228, 18}, kPair5, kMatrix4, ""},
      // A missing pair ends the request at once: no 6D record is read.
      {"PairMissing", {9228, 51, 9228, 51}, {}, {}, missing},
      {"PairsWithoutMatrix", {26056, 1, 26056, 1}, kPair3, {}, ""},
  };
  Unit run(Form::Text, kSampleText);
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Unit alone(Form::Text, kSampleText);
      // Each case runs on a file of its own and also on one shared by all the cases, and both must
      // give the same. In the second pass, the shared state has already seen every request.
      for (Unit* unit : {&alone, &run}) {
        ProbeResult r = probe_request(*unit, c.keys);
        EXPECT_THAT(r.EB, Pointwise(::testing::DoubleEq(), widened(kBoundaries)));
        std::vector<double> sd =
            c.SD.empty() ? std::vector<double>(3, kProbeUntouched) : widened(c.SD);
        EXPECT_EQ(r.SD1, sd);
        EXPECT_EQ(r.SD2, sd);
        EXPECT_EQ(r.CV, c.CV.empty() ? std::vector<double>(9, kProbeUntouched) : widened(c.CV));
        // A matrix is expected exactly where the case lists one. For the reaction without a pair
        // nothing is stored, although the file has its matrix and covregrid returns it.
        EXPECT_EQ(r.stored, !c.CV.empty());
        EXPECT_EQ(r.listing, c.listing);
      }
    }
  }
}

TEST(CoverxProbe, WritesNoTransposedWarning) {
  Unit unit(Form::Text, kSampleText);
  // The file has this matrix only the other way round. For the same request covregrid writes a
  // warning, while the probe leaves both the listing and the matrix as they were.
  ProbeResult r = probe_request(unit, {9228, 1, 9228, 102});
  EXPECT_FALSE(r.stored);
  EXPECT_EQ(r.listing, "");
  EXPECT_EQ(r.CV, std::vector<double>(9, kProbeUntouched));
}

TEST(CoverxProbe, PreparationReadWithAReactionListNamesTheMissingPair) {
  Unit unit(Form::Text, kSampleText);
  // The 3 is like any value other than 0: it does not ask for a list. The probe then takes the
  // zeros as a reaction to look for and names them in its message, but the boundaries are already
  // stored.
  ProbeResult r = probe_request(unit, {9228, 0, 0, 0}, 3, 3);
  EXPECT_EQ(r.listing,
            " MAT/MT on the COVERX file: " + k9228 + "          0          0          0\n");
  EXPECT_THAT(r.EB, Pointwise(::testing::DoubleEq(), widened(kBoundaries)));
}

TEST(CoverxProbe, VectorsMayShareOneScratchArea) {
  Unit unit(Form::Text, kSampleText);
  std::vector<double> scratch(20000, kProbeUntouched), CV(40000, kProbeUntouched);
  // Boundaries and both deviations go to the same place, so the later ones win. Finding deviations
  // at the start shows that they are stored after the boundaries. Both sides are the same
  // reaction, so the order between SD1 and SD2 makes no difference.
  rdcvx_probe(unit.state, unit.io(), {9228, 18, 9228, 18, 3}, {scratch, scratch, scratch, CV});
  EXPECT_THAT(std::vector<double>(scratch.begin(), scratch.begin() + 3),
              Pointwise(::testing::DoubleEq(), widened(kPair5)));
  // The matrix is packed for the 3 groups of the request, not for the size of the array: its nine
  // values stand together at the front.
  EXPECT_EQ(std::vector<double>(CV.begin(), CV.begin() + 9), widened(kMatrix4));
  // The place just behind the matrix must not be written.
  EXPECT_EQ(CV[9], kProbeUntouched);
}

TEST(CoverxProbe, ListsEveryReactionOfTheMaterialInPairOrder) {
  // 101 reactions of material 26 and one of material 27.
  std::vector<int> pairs;
  // Reaction numbers rise from 1 in the order of the pairs, so the expected entry at place k is k
  // + 1.
  for (int mt = 1; mt <= 101; ++mt) pairs.insert(pairs.end(), {26, mt, 0});
  pairs.insert(pairs.end(), {27, 500, 0});
  TextOut out;
  write(out, "(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "MANY  ", "REACTIONS   ", 1});
  // The file promises 102 pairs but ends after the 5D record, with no 6D. The list must therefore
  // be complete before any deviations are read.
  write(out, "(A4,7I6)", {" 1D ", 3, 3, 0, 0, 102, 0, 0});
  write(out, "(A4,5E12.4/(6E12.4))", {" 3D ", std::span<const float>(kBoundaries)});
  write(out, "(A4,11I6/(12I6))", {" 5D ", std::span<const int>(pairs)});
  Unit unit(Form::Text, out.text());
  std::vector<double> scratch(20000), CV(40000);
  const CoverxResult r =
      rdcvx_probe(unit.state, unit.io(), {26, 0, 0, 0, 3, true}, {scratch, scratch, scratch, CV});
  // An assertion and not an expectation, because the loop below would read past the end of a
  // shorter list.
  ASSERT_EQ(r.reactions.size(), 101u);
  for (int k = 0; k < 101; ++k) EXPECT_EQ(r.reactions[static_cast<std::size_t>(k)], k + 1);
}

TEST(CoverxProbe, BlockStorageHolds30000Values) {
  // Bands of 160 values placed within the groups: kmax = 32000.
  Unit unit(Form::Text, large_file(160, [](int g) { return std::max(1, g - 40); }));
  std::vector<double> scratch(20000), CV(40000);
  Stopped s = stop_of([&] {
    rdcvx_probe(unit.state, unit.io(), {9228, 1, 9228, 1, 200}, {scratch, scratch, scratch, CV});
  });
  expect_ending(s, k903);
  EXPECT_EQ(unit.listing.text(), message({" number of covariance data in a block was exceeded.",
                                          " mxkmax=  30000   kmax=  32000"}));
}

TEST(CoverxProbe, StopsOnAGroupCountOtherThanTheCallers) {
  Unit unit(Form::Text, kSampleText);
  // The probe must make the same comparison with the caller's group count as covregrid, and writes
  // the same line before it stops.
  Stopped s = stop_of([&] { probe_request(unit, {9228, 1, 9228, 1}, 4); });
  expect_ending(s, kInconsistentGroups);
  EXPECT_EQ(unit.listing.text(), "  nngrup=           3ng=           4\n");
}

}  // namespace
}  // namespace cov::formats
