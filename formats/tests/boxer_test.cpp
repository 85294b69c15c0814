// The BOXER reader on literal card images: the search, the layouts of the value
// and control lines, the decoding of the control words, the reversal of the
// group order, every stop, and the real carbon file in tests/data.
#include "formats/boxer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tests/filled_words.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {
namespace {

// A header card has 80 columns; a fixture that miscounts them does not compile.
template <std::size_t N>
constexpr std::string_view card(const char (&text)[N]) {
  // The literal's array length counts its closing null, so 80 columns give N = 81; the view
  // returned drops the null, and file_of adds the line end.
  static_assert(N == 81, "a BOXER header card has 80 columns");
  return {text, N - 1};
}

// Copies the lines into one string and ends every line, the last one too, with a single '\n'. The
// byte offsets that the index tests expect rest on this: an 80-column card takes 81 bytes.
std::string file_of(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.push_back('\n');
  }
  return text;
}

// One reader with its file and listing, as a program holds them.
struct Reader {
  // The name "cova.lib" is what the stop tests look for in a message, so a change here has to be
  // made there too.
  explicit Reader(std::string content)
      : file(TextIn::from_memory(std::move(content), "cova.lib", 20)) {}
  // The reader works on this object's own file and listing, so the object must outlive the call;
  // the tests read the messages afterwards from `listing`.
  BoxerIo io() { return {*file, listing}; }

  // File position, listing and state carry over from one request to the next on the same Reader.
  // Tests of a sequence of requests keep one Reader, while tables of independent cases make a new
  // one per case.
  std::unique_ptr<TextIn> file;
  TextOut listing;
  BoxerState state;
};

// Pool words filled with a value no box holds.
constexpr float kUntouched = -99.0f;
using Words = FilledWords<kUntouched>;

using Keys = BoxerRequest;

// covregrid's request: the values stored, whether the box was found and the
// shape found.
struct Result {
  // The whole room handed to the request, not just the part stored, so a test also sees which
  // words were left alone.
  std::vector<float> out;
  bool found = false;
  // Keeps its default when no box was found.
  BoxerFound shape;
};

// One request on a reader (a Reader or a CarbonReader), into `room` words.
template <class AnyReader>
Result request(AnyReader& r, Keys k, int NDIM, std::size_t room) {
  // Each word starts as kUntouched, so a word that the request did not store shows up in the
  // comparison.
  Words out(room);
  Result result;
  // NDIM is the leading dimension of the result: column s starts at word (s - 1) * NDIM. An empty
  // optional means that no box has the keys; other failures leave this function as a Stop.
  const std::optional<BoxerFound> found = boxr_regrid(r.state, r.io(), k, {out.view(), NDIM});
  result.found = found.has_value();
  if (found) result.shape = *found;
  result.out = out.values();
  return result;
}

// The stop that ends `body`; the test fails when it ends normally.
Stop stop_of(const std::function<void()>& body) {
  // Catches nothing but Stop, so another exception goes through to the test framework and fails
  // the test there.
  try {
    body();
  } catch (const Stop& s) {
    return s;
  }
  // ADD_FAILURE records the failure without leaving the function, so a Stop still has to be
  // returned. Its text "(no stop)" makes the checks that follow in the caller easy to recognise as
  // a consequence.
  ADD_FAILURE() << "the call ended without a stop";
  return Stop(Stop::Kind::Text, "(no stop)", 0);
}

// ---------------------------------------------------------------------------
// Fixtures

// The symmetric 3 x 3 box: values 5, 6, 7, control words -1 -2 1 -1 1.
const std::string kSymmetric3 = file_of({
    card("3    LIB TEST CASE                   1306   2 1306   2   3 10   5  3   0   3   0"),
    " 5.000E+00 6.000E+00 7.000E+00",
    " -1 -2  1 -1  1",
});

// A 2 x 2 full matrix, rows (1, 2) and (3, 4) in the file, as ITYPE 3 (2/4)
// and as ITYPE 4 without a second reaction.
const std::string kFull2 = file_of({
    card("3    LIB TEST CASE                   1306   2 1306   4   4 10   4  3   0   2   2"),
    " 1.000E+00 2.000E+00 3.000E+00 4.000E+00",
    " -1 -1 -1 -1",
    card("4    LIB TEST CASE                   1306   2    0   0   4 10   4  3   0   2   2"),
    " 1.000E+00 2.000E+00 3.000E+00 4.000E+00",
    " -1 -1 -1 -1",
    card("4    LIB TEST CASE                   1306   2 1306   4   4 10   4  3   0   2   2"),
    " 1.000E+00 2.000E+00 3.000E+00 4.000E+00",
    " -1 -1 -1 -1",
});

// Boxes that tell the search rules apart: each holds a one-value vector whose
// value names the box.
const std::string kSearch = file_of({
    card("2    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
    " 1.000E+00",
    " -1",
    card("0    LIB TEST CASE                   1307   0    0   0   1 10   1  3   0   1   1"),
    " 2.000E+00",
    " -1",
    card("0    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
    " 3.000E+00",
    " -1",
    card("2    LIB TEST CASE                   1306   4 1307  18   1 10   1  3   0   1   1"),
    " 4.000E+00",
    " -1",
    card("3    LIB TEST CASE                   1306   2 1306   4   1 10   1  3   0   1   1"),
    " 5.000E+00",
    " -1",
    card("3    LIB TEST CASE                   1306   2 1307   2   1 10   1  3   0   1   1"),
    " 6.000E+00",
    " -1",
    card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
    " 7.000E+00",
    " -1",
});

// The keys are part of the text, in fields of five columns, so this message fits only a request
// for 3, 1306, 4, 1306, 2. The last line belongs to boxr_regrid; boxr_probe writes the message
// without it.
const std::string kNotFoundMessage =
    "\n"
    " ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 1306    4 1306    2\n"
    " ****   ZERO ASSUMED   ****\n";

// ---------------------------------------------------------------------------
// Decoding and the result

TEST(BoxerDecoding, DecodesMirrorsAndReversesTheSymmetricExample) {
  // Decoded rows (5, 6, 6), (6, 6, 7), (6, 7, 7); returned reversed in both
  // indices: rows (7, 7, 6), (7, 6, 6), (6, 6, 5), column by column.
  for (int NDIM : {3, 4}) {
    // The result is the same matrix for both leading dimensions; only the place of its columns in
    // the 12 words differs.
    SCOPED_TRACE(NDIM);
    Reader r(kSymmetric3);
    // The five words fill the upper triangle row by row: -1 puts 5 at (1,1), -2 puts 6 at (1,2)
    // and (1,3), 1 copies the 6 above into (2,2), -1 puts 7 at (2,3), and 1 copies that 7 into
    // (3,3). The lower triangle is the mirror image.
    Result got = request(r, {3, 1306, 2, 1306, 2}, NDIM, 12);
    const float u = kUntouched;
    // With NDIM 3 the nine values lie together and the last three words stay untouched. With NDIM
    // 4 the columns start at words 0, 4 and 8, and the fourth word of each column stays untouched.
    std::vector<float> want = NDIM == 3 ? std::vector<float>{7, 7, 6, 7, 6, 6, 6, 6, 5, u, u, u}
                                        : std::vector<float>{7, 7, 6, u, 7, 6, 6, u, 6, 6, 5, u};
    EXPECT_EQ(got.out, want);
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.shape.NROW, 3);
    EXPECT_EQ(got.shape.ncol, 3);
    // A request that finds its box writes nothing to the listing.
    EXPECT_EQ(r.listing.text(), "");
  }
}

TEST(BoxerDecoding, ReturnsAVectorInReversedOrder) {
  Reader r(file_of({
      card("2    LIB TEST CASE                   1306   2    0   0   4 10   4  3   0   4   1"),
      " 1.000E+00 2.000E+00 3.000E+00 4.000E+00",
      " -1 -1 -1 -1",
  }));
  // Room for five words where the box holds four: the fifth must keep its fill, which shows that
  // the store stops at the length of the vector.
  Result got = request(r, {2, 1306, 2, 0, 0}, 4, 5);
  EXPECT_EQ(got.out, (std::vector<float>{4, 3, 2, 1, kUntouched}));
  EXPECT_EQ(got.shape.NROW, 4);
  EXPECT_EQ(got.shape.ncol, 1);
}

// The file rows (1, 2), (3, 4) reversed in both indices become (4, 3), (2, 1), stored by columns
// as 4, 2, 3, 1. Left in file order they are stored as 1, 3, 2, 4. The second ITYPE 4 box shows
// that the exception depends on the missing second reaction, not on the type alone.
TEST(BoxerDecoding, ReversesBothIndicesExceptForType4WithoutSecondReaction) {
  struct Case {
    Keys keys;
    std::vector<float> want;
  } cases[] = {
      {{3, 1306, 2, 1306, 4}, {4, 2, 3, 1}},
      {{4, 1306, 2, 0, 0}, {1, 3, 2, 4}},
      {{4, 1306, 2, 1306, 4}, {4, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    // Gives 34, 40 and 44, a different trace number for each of the three cases.
    SCOPED_TRACE(c.keys.ITYPE * 10 + c.keys.MT1);
    Reader r(kFull2);
    EXPECT_EQ(request(r, c.keys, 2, 4).out, c.want);
  }
}

TEST(BoxerDecoding, PositiveWordsReadZerosInTheFirstRowOfEveryBox) {
  // Row 1 is (1, 1). A positive word over row 2 copies it within one box, but
  // reads zeros when row 2 is the first row of a continuation box.
  Reader one_box(file_of({
      card("3    LIB TEST CASE                   1306   2 1306   2   1 10   2  3   0   2   2"),
      " 1.000E+00",
      " -2  2",
  }));
  // The word -2 fills row 1 with the value 1, and the word 2 takes for each element of row 2 the
  // one above it, so the four elements are equal.
  EXPECT_EQ(request(one_box, {3, 1306, 2, 1306, 2}, 2, 4).out, (std::vector<float>{1, 1, 1, 1}));

  // The 1 before the shape in the first card announces a continuation box. The second card has a
  // value count of 0, so its control line follows the header directly, with no value line between
  // them.
  Reader continued(file_of({
      card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   1   2   2"),
      " 1.000E+00",
      " -2",
      card("3    LIB TEST CASE                   1306   2 1306   2   0 10   1  3   0   2   2"),
      "  2",
  }));
  // Decoded rows (1, 1), (0, 0); reversed rows (0, 0), (1, 1).
  Result got = request(continued, {3, 1306, 2, 1306, 2}, 2, 4);
  // Stored by columns: the first column holds 0 from file row 2 and then 1 from file row 1, and
  // the second column holds the same.
  EXPECT_EQ(got.out, (std::vector<float>{0, 1, 0, 1}));
  EXPECT_TRUE(got.found);
}

// The upper triangle of a 3 x 3 matrix has 3 + 2 + 1 = 6 elements. The first box covers the 3 of
// row 1, which is a whole row, as a box that is continued has to end on one; the second covers the
// other 3.
TEST(BoxerDecoding, ContinuationBoxesGoOnWithTheNextRowAndTheirOwnValues) {
  // A symmetric 3 x 3 matrix over two boxes: row 1 (1, 2, 3) in the first box,
  // rows 2 and 3 (4, 5 / 6) with new values in the second. Keys of the
  // continuation box are not compared.
  Reader r(file_of({
      card("3    LIB TEST CASE                   1306   2 1306   2   3 10   3  3   1   3   0"),
      " 1.000E+00 2.000E+00 3.000E+00",
      " -1 -1 -1",
      card("3    LIB OTHER KEYS                  9999  99 9999  99   3 10   3  3   0   3   0"),
      " 4.000E+00 5.000E+00 6.000E+00",
      " -1 -1 -1",
  }));
  // File rows (1, 2, 3), (2, 4, 5), (3, 5, 6); reversed rows (6, 5, 3),
  // (5, 4, 2), (3, 2, 1).
  Result got = request(r, {3, 1306, 2, 1306, 2}, 3, 9);
  EXPECT_EQ(got.out, (std::vector<float>{6, 5, 3, 5, 4, 2, 3, 2, 1}));
  // The labels are kept untrimmed: the 35 columns after the type digit, as they stand on the card.
  // The first box and its continuation have separate places, so the second card does not overwrite
  // the label of the first.
  EXPECT_EQ(r.state.first_label, "    LIB TEST CASE                  ");
  EXPECT_EQ(r.state.continuation_label, "    LIB OTHER KEYS                 ");
}

TEST(BoxerDecoding, ValuesLeftOverAfterTheControlWordsAreIgnored) {
  Reader r(file_of({
      card("2    LIB TEST CASE                   1306   2    0   0   3 10   1  3   0   2   1"),
      " 8.000E+00 9.000E+00 1.000E+01",
      " -2",
  }));
  // The word -2 spreads the first value, 8, over both rows and ends the vector. The values 9 and
  // 10 are read with the list but have no word that takes them.
  EXPECT_EQ(request(r, {2, 1306, 2, 0, 0}, 2, 2).out, (std::vector<float>{8, 8}));
}

// ---------------------------------------------------------------------------
// The layouts of the value and control lines

TEST(BoxerLayouts, ReadsValueLinesUnderEveryRealLayout) {
  // Two values per line in the field width of the layout; a 2-row vector comes
  // back reversed. Fields without a decimal point take d implied decimals,
  // and under 1P a field without an exponent is divided by 10.
  struct Case {
    // The layout number put into the card; the widths and decimals behind it show in the test of
    // setfor below. Layout 7 is F7.4, so the field "  25000" with its four implied decimals is
    // 25000 / 10000 = 2.5.
    int NVF;
    std::string_view line;
    float first, second;
  } cases[] = {
      {7, " 1.2500  25000", 1.25f, 2.5f},
      {8, " 1.25000  250000", 1.25f, 2.5f},
      {9, " 1.25E+00     2.50", 1.25f, 0.25f},
      {10, "       1.5   1.5E+00", 0.15f, 1.5f},
      {11, " 1.2500E+00 2.5000E+00", 1.25f, 2.5f},
      {12, " 1.25000E+00 2.50000E+00", 1.25f, 2.5f},
      {13, " 1.250000E+00 2.500000E+00", 1.25f, 2.5f},
      {14, " 1.2500000E+00 2.5000000E+00", 1.25f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NVF);
    std::string head(
        card("2    LIB TEST CASE                   1306   2    0   0   2 10   2  3   0   2   1"));
    // Characters 58 to 60, counted from 0, are the three-column field of the value layout. The new
    // text has to be three characters long as well, since card() checked the width before this
    // edit and the later fields would shift otherwise.
    head.replace(58, 3, (c.NVF < 10 ? "  " : " ") + std::to_string(c.NVF));
    Reader r(file_of({head, c.line, " -1 -1"}));
    Result got = request(r, {2, 1306, 2, 0, 0}, 2, 2);
    // The two words -1 give one value to each row, and a vector comes back in reversed order, so
    // the second field of the line is the first value of the result.
    EXPECT_EQ(got.out, (std::vector<float>{c.second, c.first}));
  }
}

TEST(BoxerLayouts, ReadsControlLinesUnderEveryIntegerLayout) {
  // Words -1 and -2 in the field width over a 3-row vector (width 1 holds
  // only positive words).
  struct Case {
    int NCF;
    std::string_view line;
    // Empty for width 1: that case ends in a stop and leaves the loop before any values are
    // compared.
    std::vector<float> want;
  } cases[] = {
      {1, "11", {}},
      {2, "-1-2", {2, 2, 1}},
      {3, " -1 -2", {2, 2, 1}},
      {4, "  -1  -2", {2, 2, 1}},
      {5, "   -1   -2", {2, 2, 1}},
      {6, "    -1    -2", {2, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NCF);
    std::string head(
        card("2    LIB TEST CASE                   1306   2    0   0   2 10   2  3   0   3   1"));
    // Character 67, counted from 0, is the last column of the control layout field. One digit is
    // enough for the layouts 1 to 6, and the blanks before it stay.
    head[67] = static_cast<char>('0' + c.NCF);
    Reader r(file_of({head, " 1.000E+00 2.000E+00", c.line}));
    if (c.NCF == 1) {
      // Two positive words cover 2 of the 3 rows: stop 12 shows that "11" was
      // read as two words, not as the word 11 (which would stop with 10).
      Stop s = stop_of([&] { request(r, {2, 1306, 2, 0, 0}, 3, 3); });
      EXPECT_EQ(s.kind(), Stop::Kind::Code);
      EXPECT_EQ(s.code(), 12);
      continue;
    }
    // The word -1 puts 1 into row 1 and -2 puts 2 into rows 2 and 3, so the vector 1, 2, 2 comes
    // back as 2, 2, 1. Words split at the wrong width would give other counts.
    EXPECT_EQ(request(r, {2, 1306, 2, 0, 0}, 3, 3).out, c.want);
  }
}

TEST(BoxerLayouts, ValueAndControlListsRunOverSeveralLines) {
  // Nine values under layout 10 take two lines (8 + 1); 27 control words
  // under layout 3 take two lines (26 + 1).
  Reader r(file_of({
      card("2    LIB TEST CASE                   1306   2    0   0   9 10  27  3   0  27   1"),
      " 1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00 6.000E+00 7.000E+00 8.000E+00",
      " 9.000E+00",
      " -1 -1 -1 -1 -1 -1 -1 -1 -1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1",
      "  1",
  }));
  // The control list has nine words -1 and then eighteen words 1, of which seventeen are on the
  // first line. A reader that left out the second line would cover only 26 of the 27 rows.
  Result got = request(r, {2, 1306, 2, 0, 0}, 27, 27);
  // File rows 1..9 hold 1..9, rows 10..27 copy row 9.
  std::vector<float> want(18, 9.0f);
  // After the 18 copies from rows 27 to 10 come the file rows 9 down to 1, so the value 9 stands
  // 19 times in the expected vector.
  for (float v = 9; v >= 1; --v) want.push_back(v);
  EXPECT_EQ(got.out, want);
}

// Each layout takes as many fields as fit into 80 columns: 80 / 7 gives 11 fields of F7.4, and 80
// / 3 gives 26 of I3. The text is filled up with blanks to 12 characters.
TEST(BoxerLayouts, SetforReturnsTheTwelveCharacterLayouts) {
  TextOut listing;
  std::string FMTV, FMTC;
  setfor(10, 3, listing, FMTV, FMTC);
  EXPECT_EQ(FMTV, "(1P8E10.3)  ");
  EXPECT_EQ(FMTC, "(26I3)      ");
  // The same two strings are passed again, so this also shows that a call replaces what the call
  // before it left there.
  setfor(7, 6, listing, FMTV, FMTC);
  EXPECT_EQ(FMTV, "(11F7.4)    ");
  EXPECT_EQ(FMTC, "(13I6)      ");
  setfor(14, 1, listing, FMTV, FMTC);
  EXPECT_EQ(FMTV, "(1P5E14.7)  ");
  EXPECT_EQ(FMTC, "(80I1)      ");
  // Legal pairs of layouts write nothing; an illegal pair is reported in the listing, as the stop
  // cases below show.
  EXPECT_EQ(listing.text(), "");
}

// ---------------------------------------------------------------------------
// The search

TEST(BoxerSearch, MatchesByTheKeysThatTheRequestKindUses) {
  struct Case {
    const char* why;
    Keys keys;
    float value;
  } cases[] = {
      {"ITYPE 0 matches on MAT whatever MT", {0, 1306, 0, 0, 0}, 3},
      {"ITYPE 2 matches MAT and MT", {2, 1306, 2, 0, 0}, 1},
      {"ITYPE 2 ignores MAT1 and MT1 of the header", {2, 1306, 4, 0, 0}, 4},
      {"ITYPE 3 needs MAT1 and MT1 as well", {3, 1306, 2, 1306, 2}, 7},
      {"ITYPE 3 with another MT1", {3, 1306, 2, 1306, 4}, 5},
      {"ITYPE 3 with another MAT1", {3, 1306, 2, 1307, 2}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Reader r(kSearch);
    Result got = request(r, c.keys, 1, 1);
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.out, std::vector<float>{c.value});
  }
}

// The last box is asked for first, so the two requests after it succeed only if the search starts
// again at the top. Asking twice for the same keys gives the same box; boxr_probe differs here and
// goes on to the next one.
TEST(BoxerSearch, RewindsAtEveryRequest) {
  Reader r(kSearch);
  EXPECT_EQ(request(r, {3, 1306, 2, 1306, 2}, 1, 1).out, std::vector<float>{7});
  EXPECT_EQ(request(r, {2, 1306, 2, 0, 0}, 1, 1).out, std::vector<float>{1});
  EXPECT_EQ(request(r, {2, 1306, 2, 0, 0}, 1, 1).out, std::vector<float>{1});
}

TEST(BoxerSearch, NotFoundWritesTheMessageAndLeavesOutUntouched) {
  Reader r(kSearch);
  Result got = request(r, {3, 1306, 4, 1306, 2}, 2, 2);
  EXPECT_FALSE(got.found);
  // Although the message speaks of zeros, nothing is stored: both words keep their fill. A caller
  // that wants zeros has to set them itself.
  EXPECT_EQ(got.out, (std::vector<float>{kUntouched, kUntouched}));
  EXPECT_EQ(r.listing.text(), kNotFoundMessage);
}

// The box after the end card has exactly the keys asked for. A search that read past the type 9
// header would return its value 1 instead of reporting that nothing was found.
TEST(BoxerSearch, TypeNineHeaderEndsTheSearchEvenBeforeTheWantedBox) {
  Reader r(file_of({
      card("9    LIB END OF DATA                    0   0    0   0   0  0   0  0   0   0   0"),
      card("3    LIB TEST CASE                   1306   4 1306   2   1 10   1  3   0   1   1"),
      " 1.000E+00",
      " -1",
  }));
  Result got = request(r, {3, 1306, 4, 1306, 2}, 1, 1);
  EXPECT_FALSE(got.found);
  EXPECT_EQ(got.out, std::vector<float>{kUntouched});
  EXPECT_EQ(r.listing.text(), kNotFoundMessage);
}

// End of file where a header could start means that the box is not there. The same end inside a
// box, or where a continuation header is due, is a stop of kind Io.
TEST(BoxerSearch, AnEmptyFileHoldsNothing) {
  Reader r("");
  Result got = request(r, {3, 1306, 4, 1306, 2}, 1, 1);
  EXPECT_FALSE(got.found);
  EXPECT_EQ(r.listing.text(), kNotFoundMessage);
}

TEST(BoxerSearch, MaterialZeroStopsWithOneLineAndReadsNothing) {
  Reader r(kSearch);
  Words out(1);
  Stop s = stop_of([&] { boxr_regrid(r.state, r.io(), {0, 0, 0, 0, 0}, {out.view(), 1}); });
  EXPECT_EQ(s.kind(), Stop::Kind::Text);
  EXPECT_EQ(s.text(), "INPUT ERROR: the BOXER reader needs a MAT number (MAT = 0 requested)");
  // The message has to fit on one line, so it must hold no line break.
  EXPECT_EQ(s.message().find('\n'), std::string::npos);
  EXPECT_EQ(r.listing.text(), "");
  // Record 0 means that no record has been read: the request is checked before the search begins.
  EXPECT_EQ(r.file->record_number(), 0);
}

// ---------------------------------------------------------------------------
// Stops

struct StopCase {
  // Becomes the last part of the test's name through the lambda at the end of the suite, so it may
  // hold only letters, digits and underscores and must be different for each case.
  const char* name;
  std::string file;
  Keys keys;
  Stop::Kind kind;
  // Compared only when the kind is Code; the other cases give 0 here, and it is not looked at.
  int code;
  // The whole listing expected after the stop. It is compared for all kinds, so an empty string
  // requires that nothing was written.
  std::string listing;
};

// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// StopCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Needs no members of its own; TEST_P requires a class that carries the parameter type.
class BoxerStops : public testing::TestWithParam<StopCase> {};

TEST_P(BoxerStops, EndsTheRunAsTheFormatSays) {
  const StopCase& c = GetParam();
  Reader r(c.file);
  // Leading dimension 3 and nine words hold a full 3 x 3 matrix. The cases with larger shapes must
  // therefore stop for their own reason before the room for the result is checked, as a lack of
  // room would give a stop of kind Text.
  Stop s = stop_of([&] { request(r, c.keys, 3, 9); });
  EXPECT_EQ(s.kind(), c.kind);
  if (c.kind == Stop::Kind::Code) {
    EXPECT_EQ(s.code(), c.code);
  }
  EXPECT_EQ(r.listing.text(), c.listing);
}

// The self-covariance of MT 2. The group limit is not given, so the default applies, which is why
// shapes of 201 rows or columns are refused in the cases below.
const Keys k22{3, 1306, 2, 1306, 2};

// The elements covered decide between stops 10, 11 and 12. The words -1 -2 1 -1 2 cover 7 elements
// where a symmetric 3 x 3 box has 6: stop 10. A continued box with -2 ends after two of three
// columns: stop 11. Two boxes with -3 each cover 6 of 9 elements: stop 12. In the first two cases
// the file ends after the header, so a reader that checked the list sizes only after reading would
// give an Io stop instead of 3 or 4.
INSTANTIATE_TEST_SUITE_P(
    Box, BoxerStops,
    testing::Values(
        StopCase{"MoreThan880ValuesBeforeReadingThem",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2 881 10   "
                               "1  3   0   3   0")}),
                 k22, Stop::Kind::Code, 3, ""},
        StopCase{"MoreThan900ControlWordsBeforeReadingThem",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10 "
                               "901  3   0   3   0")}),
                 k22, Stop::Kind::Code, 4, ""},
        StopCase{"ListSizesAreCheckedInBoxesThatAreNotWanted",
                 file_of({card("2    LIB TEST CASE                   1306   2    0   0 881 10   "
                               "1  3   0   3   1"),
                          card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   0   1   1"),
                          " 1.000E+00", " -1"}),
                 k22, Stop::Kind::Code, 3, ""},
        StopCase{"ControlWordZero",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "2  3   0   3   0"),
                          " 1.000E+00", " -1  0"}),
                 k22, Stop::Kind::Code, 6, ""},
        StopCase{"NegativeWordAfterTheValuesAreUsedUp",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "2  3   0   3   0"),
                          " 1.000E+00", " -1 -1"}),
                 k22, Stop::Kind::Code, 7, ""},
        StopCase{"RunPastTheLastRow",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   3 10   "
                               "5  3   0   3   0"),
                          " 5.000E+00 6.000E+00 7.000E+00", " -1 -2  1 -1  2"}),
                 k22, Stop::Kind::Code, 10, ""},
        StopCase{"ContinuedBoxEndingInsideARow",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   1   3   3"),
                          " 1.000E+00", " -2",
                          card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   0   3   3"),
                          " 1.000E+00", " -7"}),
                 k22, Stop::Kind::Code, 11, ""},
        StopCase{"LastBoxCoversTooFewElements",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   1   3   3"),
                          " 1.000E+00", " -3",
                          card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   0   3   3"),
                          " 2.000E+00", " -3"}),
                 k22, Stop::Kind::Code, 12, ""},
        // The second box goes on in row 5, which its 4 rows do not have,
        // and mirrors into column 5, which its 4 columns do not have.
        StopCase{"ContinuationBoxOfAnotherShape",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   5 10   "
                               "5  3   1   5   1"),
                          " 1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00", " -1 -1 -1 -1 -1",
                          card("3    LIB TEST CASE                   1306   2 1306   2   4 10   "
                               "4  3   0   4   0"),
                          " 6.000E+00 7.000E+00 8.000E+00 9.000E+00", " -1 -1 -1 -1"}),
                 k22, Stop::Kind::Code, 10, ""},
        StopCase{"MoreThan200Rows",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   0 201   1"),
                          " 1.000E+00", " -1"}),
                 k22, Stop::Kind::Silent, 0,
                 "\n ***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS 200\n"},
        StopCase{"MoreThan200Columns",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   0   1 201"),
                          " 1.000E+00", " -1"}),
                 k22, Stop::Kind::Silent, 0,
                 "\n ***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS 200\n"},
        StopCase{"IntegerLayoutForValues",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1  3   "
                               "1  3   0   1   1"),
                          "1", "-1"}),
                 k22, Stop::Kind::Silent, 0,
                 "\n ***ERROR IN SETFOR***NVF (=  3) OR NCF (=  3) IS ILLEGAL.\n"},
        StopCase{"RealLayoutForControlWords",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  7   0   1   1"),
                          " 1.000E+00", " -1"}),
                 k22, Stop::Kind::Silent, 0,
                 "\n ***ERROR IN SETFOR***NVF (= 10) OR NCF (=  7) IS ILLEGAL.\n"},
        StopCase{"EndOfFileInsideTheValueList",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   9 10   "
                               "1  3   0   3   0"),
                          " 5.000E+00 6.000E+00 7.000E+00 5.000E+00 6.000E+00 7.000E+00 "
                          "5.000E+00 6.000E+00"}),
                 k22, Stop::Kind::Io, 0, ""},
        StopCase{"EndOfFileBeforeAContinuationHeader",
                 file_of({card("3    LIB TEST CASE                   1306   2 1306   2   1 10   "
                               "1  3   1   1   1"),
                          " 1.000E+00", " -1"}),
                 k22, Stop::Kind::Io, 0, ""},
        StopCase{"UnreadableHeaderField",
                 file_of({card("3    LIB TEST CASE                   13O6   2 1306   2   1 10   "
                               "1  3   0   1   1"),
                          " 1.000E+00", " -1"}),
                 k22, Stop::Kind::Io, 0, ""}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The file ends after the value line, where the control line is due. The message must name the
// file, so that a user with several libraries knows which one is cut short.
TEST(BoxerStopsDetail, EndOfFileInsideABoxNamesTheFile) {
  Reader r(file_of({
      card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
      " 1.000E+00",
  }));
  Stop s = stop_of([&] { request(r, k22, 1, 1); });
  EXPECT_EQ(s.kind(), Stop::Kind::Io);
  EXPECT_NE(s.text().find("cova.lib"), std::string::npos) << s.text();
}

// ---------------------------------------------------------------------------
// The group limit of a run

// One box of MAT 1306, MT 2 (both indices): NROW x NCOL (NCOL 0 symmetric),
// every element 1.5, made with one control word.
std::string box_of(int ITYPE, int NROW, int NCOL) {
  // A symmetric box lists only its upper triangle: 5 rows give 5 * 6 / 2 = 15 elements. Otherwise
  // the count is the full product, and a vector is the case NCOL = 1.
  const int elements = NCOL == 0 ? NROW * (NROW + 1) / 2 : NROW * NCOL;
  TextOut out;
  // The 32-character label is cut into pieces of 4 for the eight A4 fields. The widths add up to 1
  // + 3 + 32 + 18 + 14 + 12 = 80 columns, which card() cannot check here because the text is made
  // at run time.
  write(out, "(I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)",
        {ITYPE, "   ", Out::pieces("LIB TEST CASE                   ", 4), 1306, 2, 1306, 2, 1, 10,
         1, 6, 0, NROW, NCOL});
  write(out, "(1P8E10.3)", {1.5f});
  // One negative word spreads the single value over the whole box. The I6 field holds runs down to
  // -99999; the largest box of the tests needs -2002.
  write(out, "(13I6)", {-elements});
  return out.text();
}

// A matrix may have up to N rows and N columns, but a vector may have N + 1 values, as the
// boundaries of N groups number one more than the groups. With 3 groups, 4 boundaries pass and 5
// do not, and a 3 x 4 matrix fails by its columns alone.
TEST(BoxerLimits, NGroupsTakeMatricesOfNAndVectorsOfTheirNPlusOneBoundaries) {
  struct Case {
    const char* why;
    std::string file;
    BoxerLimit limit;
    // The number stands in a field of four columns, which is why 1000 follows EXCEEDS without a
    // blank.
    const char* message;  // empty when the box is taken
  } cases[] = {
      {"the 4 boundaries of 3 groups", box_of(0, 4, 1), BoxerLimit::of_groups(3), ""},
      {"5 values for 3 groups", box_of(0, 5, 1), BoxerLimit::of_groups(3), "EXCEEDS   3"},
      {"a symmetric 3 x 3", box_of(0, 3, 0), BoxerLimit::of_groups(3), ""},
      {"a symmetric 4 x 4 for 3 groups", box_of(0, 4, 0), BoxerLimit::of_groups(3), "EXCEEDS   3"},
      {"a 3 x 4 for 3 groups", box_of(0, 3, 4), BoxerLimit::of_groups(3), "EXCEEDS   3"},
      {"the boundaries of 1000 groups", box_of(0, 1001, 1), BoxerLimit::of_groups(1000), ""},
      {"1001 rows in a matrix", box_of(0, 1001, 2), BoxerLimit::of_groups(1000), "EXCEEDS1000"},
      // Without a group count the reader's own limit: 200 rows in every box.
      {"201 boundaries by default", box_of(0, 201, 1), BoxerLimit{}, "EXCEEDS 200"},
      {"200 boundaries by default", box_of(0, 200, 1), BoxerLimit{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Reader r(c.file);
    // ITYPE 0 finds a box by its MAT alone, so MT and the second reaction can stay 0 although the
    // card carries MT 2.
    const Keys keys{0, 1306, 0, 0, 0, c.limit};
    if (*c.message) {
      // Room for a single value is enough here, because the group limit is checked before the
      // room: the stop must be Silent with its text in the listing, not the Text stop of a result
      // that is too large.
      Stop s = stop_of([&] { request(r, keys, 1, 1); });
      EXPECT_EQ(s.kind(), Stop::Kind::Silent);
      EXPECT_EQ(r.listing.text(),
                std::string("\n ***ERROR IN BOXR*** NUMBER OF GROUPS ") + c.message + "\n");
      continue;
    }
    // The leading dimension has to hold the tallest box that is taken, 1001 rows. Four columns are
    // more than the widest one, the symmetric 3 x 3, needs.
    Result got = request(r, keys, 1001, 1001 * 4);
    EXPECT_TRUE(got.found);
    // The elements of the box are all equal, so the check does not depend on the order in which
    // they are returned.
    EXPECT_EQ(got.out[0], 1.5f);
    EXPECT_EQ(r.listing.text(), "");
  }
}

TEST(BoxerLimits, TheDecodedValuesTakeTheRoomOfTheBoxNotOfTheLimit) {
  // Two boxes in one file, so that one state decodes a long vector and then a small matrix.
  Reader r(box_of(0, 1001, 1) + box_of(3, 5, 0));
  const BoxerLimit limit = BoxerLimit::of_groups(1000);
  EXPECT_TRUE(request(r, {0, 1306, 0, 0, 0, limit}, 1001, 1001).found);
  // The boundaries take 1001 elements. Room for the limit would be 1000 x 1000, a million.
  EXPECT_EQ(r.state.decoded.elements.size(), 1001u);
  EXPECT_TRUE(request(r, {3, 1306, 2, 1306, 2, limit}, 5, 25).found);
  // The symmetric box lists 15 elements but is decoded into the full 5 x 5 square. The size also
  // goes down again from 1001, so it follows the current box and not the largest one so far.
  EXPECT_EQ(r.state.decoded.elements.size(), 25u);
}

TEST(BoxerLimits, ACheckerStoreGrowsToWhatIsFoundUpToItsMost) {
  const Keys k{3, 1306, 2, 1306, 2};
  // The decoded rows (7, 7, 6), (7, 6, 6), (6, 6, 5) stored by columns, as in the first test of
  // this file.
  const std::vector<double> decoded{7, 7, 6, 7, 6, 6, 6, 6, 5};
  {
    Reader r(kSymmetric3);
    std::vector<double> store;
    // Here the caller passes the vector itself and the most values it may come to hold. The store
    // starts empty and is made as long as the matrix needs, 3 x 3 = 9.
    boxr_probe(r.state, r.io(), k, {store, 9});
    EXPECT_EQ(store, decoded);
  }
  {
    // A store longer than the matrix keeps what lies beyond it.
    Reader r(kSymmetric3);
    // Eleven words are already more than the most given, 9. That is accepted, since the most
    // bounds what a matrix may need and not the length that the store already has.
    std::vector<double> store(11, kUntouched);
    boxr_probe(r.state, r.io(), k, {store, 9});
    std::vector<double> want = decoded;
    want.insert(want.end(), 2, kUntouched);
    EXPECT_EQ(store, want);
  }
  {
    Reader r(kSymmetric3);
    std::vector<double> store(2, kUntouched);
    // The matrix needs 9 values and the most is 8. The check comes before the store is resized or
    // written, so its length and contents survive the stop. The 3 rows in the message are those of
    // the box, as this call gives no leading dimension.
    Stop s = stop_of([&] { boxr_probe(r.state, r.io(), k, {store, 8}); });
    EXPECT_NE(s.text().find("room for 3 rows and 8 values"), std::string::npos) << s.text();
    EXPECT_EQ(store, std::vector<double>(2, kUntouched));
  }
}

// The second case has words enough, 100, but a leading dimension of 2: a third row would overlap
// the start of the next column. Rows and total size are therefore both checked, and before the
// first value is stored.
TEST(BoxerRoom, AResultLargerThanOutIsNeverStored) {
  struct Case {
    const char* why;
    std::string file;
    Keys keys;
    int NDIM;
    std::size_t room;
    std::vector<std::string> in_text;
  } cases[] = {
      {"a vector of 3 values into room for 2",
       file_of(
           {card("2    LIB TEST CASE                   1306   2    0   0   1 10   1  3   0   3   "
                 "1"),
            " 1.000E+00", " -3"}),
       {2, 1306, 2, 0, 0},
       3,
       2,
       {"ITYPE=2 MAT=1306 MT=2 MAT1=0 MT1=0", "holds 3 values", "room for 2"}},
      {"a 3 x 3 matrix with leading dimension 2",
       kSymmetric3,
       {3, 1306, 2, 1306, 2},
       2,
       100,
       {"ITYPE=3 MAT=1306 MT=2 MAT1=1306 MT1=2", "3 x 3 matrix", "room for 2 rows"}},
      {"a 3 x 3 matrix into 8 words",
       kSymmetric3,
       {3, 1306, 2, 1306, 2},
       3,
       8,
       {"3 x 3 matrix", "room for 3 rows and 8 values"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Reader r(c.file);
    Words out(c.room);
    Stop s = stop_of([&] { boxr_regrid(r.state, r.io(), c.keys, {out.view(), c.NDIM}); });
    EXPECT_EQ(s.kind(), Stop::Kind::Text);
    // With start position 0, rfind can match only at the very beginning, so this tests that the
    // message starts with the prefix.
    EXPECT_EQ(s.text().rfind("INPUT ERROR: ", 0), 0u) << s.text();
    for (const std::string& part : c.in_text) {
      EXPECT_NE(s.text().find(part), std::string::npos) << s.text();
    }
    EXPECT_NE(s.text().find("cova.lib"), std::string::npos) << s.text();
    // The whole room is compared with its fill, so a result stored in part before the stop would
    // also be caught.
    EXPECT_EQ(out.values(), std::vector<float>(c.room, kUntouched));
  }
}

// ---------------------------------------------------------------------------
// The covprobe variant

struct ProbeResult {
  std::vector<double> out;
  BoxerFound shape;
};

// Unlike request, this needs no flag for a box that was not found: boxr_probe ends such a search
// with a stop. A span gives it a fixed room, which cannot grow as a vector passed with a most can.
ProbeResult probe(Reader& r, Keys k, std::size_t room = 9) {
  std::vector<double> out(room, kUntouched);
  const BoxerFound shape = boxr_probe(r.state, r.io(), k, std::span<double>(out));
  return {out, shape};
}

// Two boxes with the same keys (values 1 and 2) and one with other keys (3).
const std::string kRepeated = file_of({
    card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
    " 1.000E+00",
    " -1",
    card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
    " 2.000E+00",
    " -1",
    card("3    LIB TEST CASE                   1306   4 1306   4   1 10   1  3   0   1   1"),
    " 3.000E+00",
    " -1",
});

TEST(BoxerProbe, SearchGoesOnFromWhereThePreviousRequestEnded) {
  Reader r(kRepeated);
  // The same request finds the next box with its keys each time, wrapping at
  // the end of the file.
  EXPECT_EQ(probe(r, k22, 1).out, std::vector<double>{1});
  EXPECT_EQ(probe(r, k22, 1).out, std::vector<double>{2});
  EXPECT_EQ(probe(r, k22, 1).out, std::vector<double>{1});
  // The request before this one ended after the first box. The search passes the second box, whose
  // MT is 2, and takes the third.
  EXPECT_EQ(probe(r, {3, 1306, 4, 1306, 4}, 1).out, std::vector<double>{3});
  // The third box is the last one, so the search meets the end of the file, rewinds and takes the
  // first box again, not the second.
  EXPECT_EQ(probe(r, k22, 1).out, std::vector<double>{1});
  // Wrapping round at the end of the file is a normal part of the search and leaves no message.
  EXPECT_EQ(r.listing.text(), "");
}

TEST(BoxerProbe, NotFoundAfterOneRewindWritesTheMessageWithoutItsLastLineAndStops) {
  Reader r(kRepeated);
  // Leaves the file at its end, so that the search below has to rewind before it can look at any
  // box.
  EXPECT_EQ(probe(r, {3, 1306, 4, 1306, 4}, 1).out, std::vector<double>{3});
  // After the one rewind the search goes through the whole file again and meets its end a second
  // time. That ends it; without such a bound a missing box would keep it going round forever.
  Stop s = stop_of([&] { probe(r, {3, 1306, 4, 1306, 2}, 1); });
  EXPECT_EQ(s.kind(), Stop::Kind::Silent);
  EXPECT_EQ(r.listing.text(),
            "\n"
            " ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 1306    4 1306    2\n");
}

TEST(BoxerProbe, TypeNineHeaderMeansNotFoundAtOnce) {
  const std::string file = file_of({
      card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
      " 1.000E+00",
      " -1",
      card("9    LIB END OF DATA                    0   0    0   0   0  0   0  0   0   0   0"),
      card("3    LIB TEST CASE                   1306   4 1306   4   1 10   1  3   0   1   1"),
      " 3.000E+00",
      " -1",
  });
  {
    // From the start: the end card comes before the box.
    Reader r(file);
    Stop s = stop_of([&] { probe(r, {3, 1306, 4, 1306, 4}, 1); });
    EXPECT_EQ(s.kind(), Stop::Kind::Silent);
  }
  {
    // After the first box: the search meets the end card, not the end of the
    // file, so it does not rewind either.
    Reader r(file);
    EXPECT_EQ(probe(r, k22, 1).out, std::vector<double>{1});
    // A rewind would find the first box again and return 1, so the stop itself shows that there
    // was none.
    Stop s = stop_of([&] { probe(r, k22, 1); });
    EXPECT_EQ(s.kind(), Stop::Kind::Silent);
    EXPECT_EQ(r.listing.text(),
              "\n"
              " ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 1306    2 1306    2\n");
  }
}

TEST(BoxerProbe, StoresAMatrixWithItsOwnRowCountAndReturnsIt) {
  // With room for 3 x 2, the 2 x 2 box is stored with 2 as leading dimension.
  Reader r(kFull2);
  // The values lie together in the first four words. With a leading dimension of 3, taken from the
  // room, the third word would have been left untouched instead. The caller therefore needs the
  // returned NROW to address the elements.
  ProbeResult got = probe(r, {3, 1306, 2, 1306, 4}, 6);
  EXPECT_EQ(got.out, (std::vector<double>{4, 2, 3, 1, kUntouched, kUntouched}));
  EXPECT_EQ(got.shape.NROW, 2);
}

TEST(BoxerProbe, WidensTheDecodedValues) {
  Reader r(file_of({
      card("0    LIB TEST CASE                   1306   0    0   0   2 10   2  3   0   2   1"),
      " 1.000E-01 2.000E+07",
      " -1 -1",
  }));
  ProbeResult got = probe(r, {0, 1306, 0, 0, 0}, 2);
  // The values are decoded in single precision and then widened. The float nearest to 0.1 is not
  // the double nearest to 0.1, so the expected numbers are cast from float literals; plain double
  // literals would fail for 0.1.
  EXPECT_EQ(got.out, (std::vector<double>{static_cast<double>(2.0e7f), static_cast<double>(0.1f)}));
  EXPECT_EQ(got.shape.NROW, 2);
}

TEST(BoxerProbe, MaterialZeroStops) {
  Reader r(kRepeated);
  Stop s = stop_of([&] { probe(r, {0, 0, 0, 0, 0}, 1); });
  EXPECT_EQ(s.kind(), Stop::Kind::Text);
  EXPECT_NE(s.text().find("needs a MAT number"), std::string::npos);
}

TEST(BoxerProbe, AResultLargerThanOutIsNeverStored) {
  Reader r(kSymmetric3);
  // One word short of the nine that the matrix needs. A span cannot be made longer, so the request
  // has to stop.
  std::vector<double> out(8, kUntouched);
  Stop s = stop_of([&] {
    boxr_probe(r.state, r.io(), {3, 1306, 2, 1306, 2}, std::span<double>(out));
  });
  EXPECT_EQ(s.kind(), Stop::Kind::Text);
  EXPECT_NE(s.text().find("3 x 3 matrix"), std::string::npos) << s.text();
  EXPECT_EQ(out, std::vector<double>(8, kUntouched));
}

// ---------------------------------------------------------------------------
// The real carbon file (MAT 1306, 30 groups, boundaries in increasing energy)

std::unique_ptr<TextIn> carbon_file() {
  // COV_SOURCE_DIR has to come from the build as a string literal. The file is read from the
  // source tree, so these tests cannot run without it.
  return TextIn::open(std::string(COV_SOURCE_DIR) + "/formats/tests/data/c12-lanl30.boxer", 20);
}

// Has the same member names as Reader, which lets the template request take either. The helper
// probe takes only a Reader, so the tests on this file call boxr_probe directly.
struct CarbonReader {
  std::unique_ptr<TextIn> file = carbon_file();
  TextOut listing;
  BoxerState state;
  BoxerIo io() { return {*file, listing}; }
};

// Element (g, s) of a 30 x 30 result, from 1.
float at(const Result& r, int g, int s) {
  // Columns lie 30 words apart: element (30, 21) is word 20 * 30 + 29 = 629. This holds only for
  // results that were requested with a leading dimension of 30.
  return r.out[static_cast<std::size_t>((s - 1) * 30 + g - 1)];
}

TEST(BoxerCarbonFile, BoundariesComeOutInDecreasingEnergy) {
  CarbonReader r;
  // 30 groups have 31 boundaries, and the default limit of 200 rows lets them pass.
  Result got = request(r, {0, 1306, 0, 0, 0}, 31, 31);
  EXPECT_TRUE(got.found);
  EXPECT_EQ(got.shape.NROW, 31);
  EXPECT_EQ(got.shape.ncol, 1);
  // Exact comparison is meant: the field in the file and the literal are the same decimal number,
  // and both become the nearest float.
  EXPECT_EQ(got.out.front(), 1.700e7f);
  EXPECT_EQ(got.out[1], 1.500e7f);
  EXPECT_EQ(got.out.back(), 1.390e-4f);
  // Strictly less, so two equal neighbours, which would make a group of zero width, fail as well.
  for (std::size_t g = 1; g < got.out.size(); ++g) EXPECT_LT(got.out[g], got.out[g - 1]) << g;
}

TEST(BoxerCarbonFile, StandardDeviationsComeOutReversed) {
  CarbonReader r;
  // MT 2: file rows 1-9 2.000E-03, row 10 1.851E-03, rows 11-15 4.583E-03,
  // row 30 7.632E-02.
  Result mt2 = request(r, {2, 1306, 2, 0, 0}, 30, 30);
  // File row r comes back at index 30 - r: row 30 is at 0, row 14 at 16, row 10 at 20 and row 1 at
  // 29.
  EXPECT_EQ(mt2.out[0], 7.632e-2f);
  EXPECT_EQ(mt2.out[20], 1.851e-3f);
  EXPECT_EQ(mt2.out[16], 4.583e-3f);
  EXPECT_EQ(mt2.out[29], 2.000e-3f);
  // MT 4: 23 zeros (a positive word in the first row), then rows 24-30.
  Result mt4 = request(r, {2, 1306, 4, 0, 0}, 30, 30);
  EXPECT_EQ(mt4.out[0], 1.894e-1f);
  EXPECT_EQ(mt4.out[6], 2.795e-1f);
  // File rows 23 down to 1, the zeros, are at the indices 7 to 29.
  for (std::size_t g = 7; g < 30; ++g) EXPECT_EQ(mt4.out[g], 0.0f) << g;
}

TEST(BoxerCarbonFile, DecodesTheSymmetricSelfCovariance) {
  CarbonReader r;
  Result got = request(r, {3, 1306, 2, 1306, 2}, 30, 900);
  EXPECT_TRUE(got.found);
  EXPECT_EQ(got.shape.NROW, 30);
  EXPECT_EQ(got.shape.ncol, 30);
  // File (1,1..9) = 4.000E-06, (1,10) = 3.157E-06, (1,11..30) = 0 (224 in the
  // first row), rows 2-9 copy row 1 from their diagonal on, (10,10) =
  // 3.425E-06, (10,11..15) = 4.428E-06, (11,11) = 2.100E-05; the last word
  // takes the last value, 5.825E-03, at (30,30). Returned as (31-g, 31-s).
  EXPECT_EQ(at(got, 30, 30), 4.000e-6f);
  EXPECT_EQ(at(got, 22, 22), 4.000e-6f);  // file (9,9), copied down
  EXPECT_EQ(at(got, 30, 21), 3.157e-6f);  // file (1,10)
  EXPECT_EQ(at(got, 21, 30), 3.157e-6f);  // mirrored
  EXPECT_EQ(at(got, 30, 1), 0.0f);        // file (1,30)
  EXPECT_EQ(at(got, 21, 21), 3.425e-6f);  // file (10,10)
  EXPECT_EQ(at(got, 21, 20), 4.428e-6f);  // file (10,11)
  EXPECT_EQ(at(got, 16, 21), 4.428e-6f);  // file (15,10), mirrored
  EXPECT_EQ(at(got, 20, 20), 2.100e-5f);  // file (11,11)
  EXPECT_EQ(at(got, 1, 1), 5.825e-3f);    // file (30,30)
  // The file gives only the triangle from the diagonal on, and the other half is made by
  // mirroring. The loops compare all 900 elements with their mirror images, where the checks above
  // look at single ones.
  for (int g = 1; g <= 30; ++g) {
    for (int s = 1; s <= 30; ++s) EXPECT_EQ(at(got, g, s), at(got, s, g)) << g << "," << s;
  }
}

TEST(BoxerCarbonFile, DecodesTheFullCrossCovariance) {
  CarbonReader r;
  Result got = request(r, {3, 1306, 2, 1306, 4}, 30, 900);
  EXPECT_EQ(got.shape.NROW, 30);
  EXPECT_EQ(got.shape.ncol, 30);
  // 623 zeros (rows 1-20 and (21,1..23)); (21,24..30) = -1.215E-04 ...
  // -2.086E-05; 23 zeros; (22,24..30) = -2.651E-04 ... -4.552E-05; 53 copies:
  // row 23 = row 22 and (24,1..23) = 0; (24,24..26) = -1.084E-03, -1.956E-04,
  // -1.303E-04; 27 copies: (24,27..30) = row 23.
  EXPECT_EQ(at(got, 10, 7), -1.215e-4f);  // file (21,24)
  EXPECT_EQ(at(got, 10, 1), -2.086e-5f);  // file (21,30)
  EXPECT_EQ(at(got, 10, 8), 0.0f);        // file (21,23)
  EXPECT_EQ(at(got, 9, 7), -2.651e-4f);   // file (22,24)
  EXPECT_EQ(at(got, 8, 7), -2.651e-4f);   // file (23,24), copied
  EXPECT_EQ(at(got, 8, 1), -4.552e-5f);   // file (23,30), copied
  EXPECT_EQ(at(got, 7, 7), -1.084e-3f);   // file (24,24)
  EXPECT_EQ(at(got, 7, 5), -1.303e-4f);   // file (24,26)
  // A copied element takes the one directly above it, and that may itself be a copy: (24,27) takes
  // (23,27), which was taken from (22,27).
  EXPECT_EQ(at(got, 7, 4), -4.441e-5f);   // file (24,27) = (22,27)
  EXPECT_EQ(at(got, 30, 30), 0.0f);       // file (1,1)
  // A zero reached by the same chain of copies, through rows 23 and 22 of column 21.
  EXPECT_EQ(at(got, 7, 10), 0.0f);        // file (24,21)
}

// The file does hold the pair 2/4, as the test before this one shows. The search does not swap the
// two reactions of a request, so a caller who wants 4/2 has to ask for 2/4 and transpose the
// result.
TEST(BoxerCarbonFile, NullMatricesAreNotOnTheFile) {
  CarbonReader r;
  Result got = request(r, {3, 1306, 4, 1306, 2}, 30, 900);
  EXPECT_FALSE(got.found);
  EXPECT_EQ(r.listing.text(), kNotFoundMessage);
}

TEST(BoxerCarbonFile, TheCheckerReadsBoundariesThenTheSelfCovariances) {
  CarbonReader r;
  // Larger than this file needs: 40000 words hold a matrix of 200 x 200, the default limit. A 30 x
  // 30 result fills only the first 900.
  std::vector<double> scratch(20000), cov(40000);
  EXPECT_EQ(boxr_probe(r.state, r.io(), {0, 1306, 0, 0, 0}, std::span<double>(scratch)).NROW, 31);
  EXPECT_EQ(scratch[0], static_cast<double>(1.700e7f));
  // The second request for MT 2 asks for a box that lies before the one of MT 4, so it is found
  // only after the search has wrapped round at the end of the file.
  for (int MT : {2, 4, 2}) {
    SCOPED_TRACE(MT);
    EXPECT_EQ(boxr_probe(r.state, r.io(), {3, 1306, MT, 1306, MT}, std::span<double>(cov)).NROW,
              30);
    // The first word is the element of the last group in the file, (30,30). It changes with MT, so
    // a matrix left over from the request before would be noticed.
    EXPECT_EQ(cov[0], MT == 2 ? static_cast<double>(5.825e-3f) : static_cast<double>(3.589e-2f));
  }
  EXPECT_EQ(r.listing.text(), "");
}

// ---------------------------------------------------------------------------
// The index of the boxes met

TEST(BoxerIndex, NotesEveryBoxMetWithItsPositionAndKeys) {
  // Each box of kSearch is three records: an 80-column header (81 bytes with
  // its line end), " 1.000E+00" (11) and " -1" (4), 96 bytes in all.
  Reader r(kSearch);
  // The box with these keys is the last of the seven, so the search has to pass all of them and
  // note each one on the way.
  request(r, {3, 1306, 2, 1306, 2}, 1, 1);
  ASSERT_EQ(r.state.index.boxes.size(), 7u);
  // The MT1 column of the seven cards in file order. No two neighbours but the last are equal, so
  // entries shifted by one would show.
  const int MT1[] = {2, 0, 2, 18, 4, 2, 2};
  for (std::size_t n = 0; n < 7; ++n) {
    SCOPED_TRACE(n);
    const BoxerIndexEntry& e = r.state.index.boxes[n];
    EXPECT_EQ(e.offset, 96 * n);
    EXPECT_EQ(e.record, static_cast<long>(3 * n));
    EXPECT_TRUE(e.read_in_full);
    EXPECT_EQ(e.next_offset(), 96 * (n + 1));
    EXPECT_EQ(e.next_record(), static_cast<long>(3 * n + 3));
    EXPECT_EQ(e.MT1, MT1[n]);
  }
}

TEST(BoxerIndex, LaterRequestsParseOnlyTheCardsTheyHaveNotMet) {
  Reader r(kSearch);
  request(r, {3, 1306, 2, 1306, 2}, 1, 1);  // the last box: all 7 cards
  EXPECT_EQ(r.state.index.cards_parsed, 7);
  // A box that is found is read again, its card included, which adds one card. Boxes that are
  // passed are compared by their noted keys only.
  EXPECT_EQ(request(r, {3, 1306, 2, 1306, 2}, 1, 1).out, std::vector<float>{7});
  EXPECT_EQ(request(r, {2, 1306, 4, 0, 0}, 1, 1).out, std::vector<float>{4});
  EXPECT_EQ(request(r, {3, 1306, 4, 1306, 2}, 1, 1).found, false);  // passes all, parses none
  // 7 cards for the first request, 1 for each of the two boxes found after it, and none for the
  // request that found nothing.
  EXPECT_EQ(r.state.index.cards_parsed, 9);
  EXPECT_EQ(r.listing.text(), kNotFoundMessage);
}

TEST(BoxerIndex, TheCheckerParsesEachCardOfTheCarbonFileOnceBesidesTheBoxesFound) {
  CarbonReader r;
  std::vector<double> scratch(20000), cov(40000);
  boxr_probe(r.state, r.io(), {0, 1306, 0, 0, 0}, std::span<double>(scratch));  // card 1
  BoxerFound last;
  for (int MT : {4, 2, 4, 2}) {
    last = boxr_probe(r.state, r.io(), {3, 1306, MT, 1306, MT}, std::span<double>(cov));
  }
  // 4/4: cards 2-8; 2/2: card 4 after one rewind; 4/4 and 2/2 again: one card
  // each. Without the index the same requests parse 1 + 7 + 4 + 4 + 4 = 20.
  EXPECT_EQ(r.state.index.cards_parsed, 1 + 7 + 1 + 1 + 1);
  EXPECT_EQ(last.NROW, 30);
  EXPECT_EQ(cov[0], static_cast<double>(5.825e-3f));
}

// What a sequence of requests does, written down step by step: values,
// whether found, the shape, and the stop that ends it.
struct Step {
  // True for boxr_probe, false for boxr_regrid.
  bool probe;
  Keys keys;
};

std::string transcript(const std::string& file, const std::vector<Step>& steps, bool keep_index) {
  // One Reader serves all the steps, because the place where a request leaves the file decides
  // what the next boxr_probe finds.
  Reader r(file);
  std::string t;
  for (const Step& step : steps) {
    // Clears nothing but the index. The rest of the state and the position in the file stay, so
    // the two kinds of transcript differ only in what was noted about boxes met before.
    if (!keep_index) r.state.index = BoxerIndex{};
    const Keys& k = step.keys;
    try {
      if (step.probe) {
        // The unused words keep their fill and go into the text too, so a difference in how much
        // was stored also shows.
        std::vector<double> out(16, kUntouched);
        const BoxerFound shape = boxr_probe(r.state, r.io(), k, std::span<double>(out));
        t += "probe " + std::to_string(shape.NROW) + "x" + std::to_string(shape.ncol);
        for (double v : out) t += " " + std::to_string(v);
      } else {
        Result got = request(r, k, 4, 16);
        t += "regrid found=" + std::to_string(got.found) + " " + std::to_string(got.shape.NROW) +
             "x" + std::to_string(got.shape.ncol);
        for (float v : got.out) t += " " + std::to_string(v);
      }
      // The record reached is part of what must agree: a request that uses the index has to leave
      // the file exactly where one without it would.
      t += " at record " + std::to_string(r.file->record_number()) + "\n";
    } catch (const Stop& s) {
      t += "stop " + std::to_string(static_cast<int>(s.kind())) + " " + std::to_string(s.code()) +
           " " + s.text() + "\n";
      // A stop ends the run of a real program, so the steps after it are not made. A case that
      // means to end in a stop has to put it last.
      break;
    }
  }
  return t + r.listing.text();
}

TEST(BoxerIndex, RequestsFindTheSameBoxesAndWriteTheSameAsWithoutIt) {
  // The first card announces a continuation, so a request for its box goes on into the type 9 card
  // after it, while a type 9 header met in a search ends the search. The steps below ask for boxes
  // on both sides of it, so that the index is tested in both roles of the card.
  const std::string with_end_card = file_of({
      card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   1   1   1"),
      " 1.000E+00",
      " -1",
      card("9    LIB END CARD READ AS A BOX      1306   2 1306   2   1 10   1  3   0   2   1"),
      " 2.000E+00",
      " -1",
      card("3    LIB TEST CASE                   1306   4 1306   4   1 10   1  3   0   1   1"),
      " 3.000E+00",
      " -1",
      card("9    LIB END OF DATA                    0   0    0   0   0  0   0  0   0   0   0"),
      card("3    LIB AFTER THE END               1306   4 1306   4   1 10   1  3   0   1   1"),
      " 4.000E+00",
      " -1",
  });
  const Keys k44{3, 1306, 4, 1306, 4};
  // None of the fixtures holds this pair, so it is the request that finds nothing. With boxr_probe
  // it ends in a stop and therefore comes last in its list.
  const Keys k42{3, 1306, 4, 1306, 2};
  struct Case {
    const char* why;
    std::string file;
    std::vector<Step> steps;
  } cases[] = {
      {"covregrid over the search fixture",
       kSearch,
       {{false, {3, 1306, 2, 1306, 2}},
        {false, {0, 1306, 0, 0, 0}},
        {false, k42},
        {false, {3, 1306, 2, 1307, 2}},
        {false, {2, 1306, 4, 0, 0}},
        {false, {3, 1306, 2, 1306, 2}}}},
      {"covprobe over repeated keys",
       kRepeated,
       {{true, k22}, {true, k22}, {true, k44}, {true, k22}, {true, k22}, {true, k42}}},
      {"both over an end card read as a continuation box",
       with_end_card,
       {{false, k44}, {false, k22}, {false, k44}, {true, k44}, {true, k22}, {true, k22}}},
      {"covregrid then a stop in a box not met before",
       file_of({
           card("3    LIB TEST CASE                   1306   2 1306   2   1 10   1  3   0   1   1"),
           " 1.000E+00",
           " -1",
           card("3    LIB TEST CASE                   1306   4 1306   4   1  3   1  3   0   1   1"),
       }),
       {{false, k22}, {false, k22}, {false, k44}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The transcript without the index sets the standard. In the last case the third request is
    // the first to meet the second box, whose layout 3 is not one for values, so the stop has to
    // come with the same message although the box before it is already in the index.
    const std::string plain = transcript(c.file, c.steps, false);
    EXPECT_EQ(transcript(c.file, c.steps, true), plain);
    // Two empty transcripts would also be equal; this makes sure that the steps wrote something to
    // compare.
    EXPECT_NE(plain.find("\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace cov::formats
