// The binary covariance library: records as written (against bytes laid out
// by hand), read back by the same types, and the files the reader refuses.
#include "formats/library.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "record_bytes.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {
namespace {

using testing::int_bytes;
using testing::reals_bytes;
using testing::record;

// Pads to the 80 characters of a title: "LIBRARY TITLE" has 13 and gets 67 blanks. The text may
// not be longer than 80, since the unsigned difference would wrap to a huge count.
std::string title(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Two groups: boundaries from the highest energy down, and a case of each MODE.
const std::vector<float> kXF = {2.0e7f, 1.0e5f, 1.0e-5f};
// Each value is ln(1.0e7 / E) of the boundary at the same place in kXF: 1.0e5 gives ln(100) =
// 4.60517, and 2.0e7, above the reference, gives a negative value.
const std::vector<float> kXNL = {-0.693147f, 4.60517f, 27.631f};
// The -0.0 equals 0.0 in a comparison but differs in its sign bit, so it shows whether the stored
// bits survive.
const std::vector<float> kNST1 = {0.25f, -0.0f};
const std::vector<float> kNST2 = {0.5f, 0.125f};
const std::vector<float> kMatrix = {1.0f, 0.25f, 0.25f, 1.0f};

std::string two_group_library(BinaryOut& out) {
  const std::string TIT = title("LIBRARY TITLE"), TIT2 = title("CASE TITLE");
  write_library_header(out, {TIT, 2, kXF, kXNL});
  // MODE 0 carries no deviations: both lists are empty and its second record is the matrix alone.
  write_library_case(out, {1, 0, 2, TIT2, {}, {}, kMatrix});
  write_library_case(out, {2, 1, 2, TIT2, kNST1, kNST2, kMatrix});
  write_library_case(out, {3, 2, 2, TIT2, kNST1, kNST2, kMatrix});
  write_library_case(out, {4, 3, 2, TIT2, kNST1, kNST2, kMatrix});  // writes no library
  return out.bytes();
}

TEST(Library, RecordsAsLaidOutAndReadBack) {
  BinaryOut out;
  const std::string bytes = two_group_library(out);
  // The second record of a case with MODE 1 or 2: both deviation lists, then the matrix, 2 + 2 + 4
  // = 8 values in one record.
  const std::string C2 = reals_bytes(kNST1) + reals_bytes(kNST2) + reals_bytes(kMatrix);
  EXPECT_EQ(
      bytes,
      record(title("LIBRARY TITLE")) + record(int_bytes(2) + reals_bytes(kXF) + reals_bytes(kXNL)) +
          record(int_bytes(1) + int_bytes(0) + int_bytes(2) + title("CASE TITLE")) +
          record(reals_bytes(kMatrix)) +
          record(int_bytes(2) + int_bytes(1) + int_bytes(2) + title("CASE TITLE")) + record(C2) +
          record(int_bytes(3) + int_bytes(2) + int_bytes(2) + title("CASE TITLE")) + record(C2));

  // The constructor already reads the title and boundary records, so header() is filled before the
  // first next().
  LibraryReader in(bytes, "cova.new");
  EXPECT_EQ(in.header().TIT, title("LIBRARY TITLE"));
  EXPECT_EQ(in.header().IGM, 2);
  EXPECT_EQ(std::vector(in.header().XF.begin(), in.header().XF.end()), kXF);
  EXPECT_EQ(std::vector(in.header().XNL.begin(), in.header().XNL.end()), kXNL);
  LibraryCase c;
  // The cases were written with MODE 0, 1, 2 as numbers 1, 2, 3, hence ICAS = MODE + 1. The same c
  // is filled again by each next(), so it is checked before the following call.
  for (int MODE = 0; MODE <= 2; ++MODE) {
    ASSERT_TRUE(in.next(c));
    EXPECT_EQ(c.ICAS, MODE + 1);
    EXPECT_EQ(c.MODE, MODE);
    EXPECT_EQ(c.TIT2, title("CASE TITLE"));
    EXPECT_EQ(std::vector(c.matrix.begin(), c.matrix.end()), kMatrix);
    EXPECT_EQ(c.NST1.size(), MODE == 0 ? 0u : 2u);
    // Guards the indexing: NST1 is empty for MODE 0.
    if (MODE != 0) {
      EXPECT_TRUE(std::signbit(c.NST1[1]));  // a stored -0.0 comes back as it was
      EXPECT_EQ(std::vector(c.NST2.begin(), c.NST2.end()), kNST2);
    }
  }
  // The MODE 3 case left no records, so the file ends here, and a clean end is false, not a stop.
  EXPECT_FALSE(in.next(c));
}

TEST(Library, RefusesRecordsThatAreNotTheLayout) {
  // H1 and H2 are valid, and each row puts its damage after as much of them as it needs, so the
  // reader gets as far as the record under test.
  const std::string H1 = record(title("T"));
  const std::string H2 = record(int_bytes(2) + reals_bytes(kXF) + reals_bytes(kXNL));
  // The first record of a case, with MODE and IGM free: C1(0, 3) contradicts the 2 groups of H2,
  // and C1(1, 2) followed by the matrix alone has 4 values where MODE 1 needs 8.
  auto C1 = [](int MODE, int IGM) {
    return record(int_bytes(1) + int_bytes(MODE) + int_bytes(IGM) + title("C"));
  };
  struct Bad {
    std::string bytes, message;
  } table[] = {
      {"", "the title record of a covariance library"},
      {H1, "the boundary record of a covariance library"},
      {H1 + record(int_bytes(100000) + reals_bytes(kXF)), "record 2: IGM = 100000 does not fit"},
      {H1 + record(int_bytes(0)), "record 2: IGM = 0 does not fit"},
      {H1 + record(int_bytes(2) + reals_bytes({1.0f, 2.0f, 3.0f}) + reals_bytes(kXNL)),
       "record 2: output boundaries from the highest energy down expected"},
      // Two equal boundaries: a group of no width.
      {H1 + record(int_bytes(2) + reals_bytes({3.0f, 2.0f, 2.0f}) + reals_bytes(kXNL)),
       "record 2: output boundaries from the highest energy down expected: group boundary 3 (2 "
       "eV) is not below boundary 2 (2 eV); the boundaries decrease strictly, highest first"},
      {H1 + H2 + C1(3, 2), "record 3: MODE 0, 1 or 2 expected, not 3"},
      {H1 + H2 + C1(0, 3), "record 3: IGM = 2 (the boundary record's) expected, not 3"},
      {H1 + H2 + C1(0, 2), "the second record of a case"},
      {H1 + H2 + C1(1, 2) + record(reals_bytes(kMatrix)), "record 4"},
  };
  for (const Bad& bad : table) {
    try {
      // Construction belongs inside the try, because damage to the title or boundary record
      // already stops there. Damage to a case shows only in next(), so the loop reads to the end.
      LibraryReader in(bad.bytes, "cova.new");
      for (LibraryCase c; in.next(c);) {
      }
      ADD_FAILURE() << bad.message;
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2);
      // The expected text is a fragment, so the file name and other parts of the message may
      // change without breaking the row.
      EXPECT_NE(s.message().find(bad.message), std::string::npos) << s.message();
    }
  }
}

}  // namespace
}  // namespace cov::formats
