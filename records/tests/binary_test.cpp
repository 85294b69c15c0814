/*
 * Checks the binary record format, in which the data of a record stands between two equal 4-byte
 * lengths, low byte first. The writing tests compare the bytes BinaryOut collects in memory or
 * sends to a real file. The reading tests give BinaryIn bytes from memory, and damaged input or a
 * failed write must surface as a Stop with the exact text.
 */
#include "records/binary.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "record_bytes.hpp"
#include "runtime/stop.hpp"

namespace cov {
namespace {

using testing::le32;

TEST(BinaryRecords, TitleRecordIs88BytesOnDisk) {
  BinaryOut out;
  std::string title(80, 'T');
  out.write_record({title});
  EXPECT_EQ(out.bytes(), le32(80) + title + le32(80));
}

TEST(BinaryRecords, IntegersRealsAndTextWithoutPadding) {
  BinaryOut out;
  std::string title(80, ' ');
  // Three 4-byte integers and 80 characters make 92 bytes, so the closing length is at 4 + 92 =
  // 96. The empty record then takes bytes 100 to 107, and the last record starts at 108.
  out.write_record({1, 0, 2, title});
  out.write_record({});
  out.write_record({0.01f, -2.0f});
  const std::string& b = out.bytes();
  EXPECT_EQ(b.substr(0, 4), le32(92));
  EXPECT_EQ(b.substr(4, 12), le32(1) + le32(0) + le32(2));
  EXPECT_EQ(b.substr(96, 4), le32(92));
  EXPECT_EQ(b.substr(100, 8), le32(0) + le32(0));  // a record with no items
  EXPECT_EQ(b.substr(108, 4), le32(8));
  EXPECT_EQ(b.substr(112, 4), le32(0x3C23D70A));  // 0.01f
  EXPECT_EQ(b.substr(116, 4), le32(0xC0000000));  // -2.0f
}

// An array of 4-byte reals is written as its elements one by one are,
// special values included.
TEST(BinaryRecords, ArraysOfRealsAsTheirElementsOneByOne) {
  // The bit patterns include two NaNs with payloads and the smallest subnormal. Since a NaN never
  // equals itself, the test compares the bytes written, not the values.
  const std::vector<float> v = {1.5f,
                                -0.0f,
                                std::bit_cast<float>(0x7F800001u),
                                std::bit_cast<float>(0x7FC00002u),
                                std::bit_cast<float>(0x00000001u),
                                -std::numeric_limits<float>::infinity()};
  BinaryOut array, items;
  array.write_record({7, std::span<const float>(v), 8});
  items.write_record({7, v[0], v[1], v[2], v[3], v[4], v[5], 8});
  EXPECT_EQ(array.bytes(), items.bytes());
}

TEST(BinaryRecords, ShortReadSkipsTheRestAndRewindStartsOver) {
  BinaryOut out;
  out.write_record({1, 0, 2, std::string(80, 'x')});
  out.write_record({7});
  auto in = BinaryIn::from_memory(out.bytes(), "cova.lib", 20);
  int a = 0, b = 0, c = 0;
  // Takes 8 of the 92 bytes; the other 84 must be passed over for the next read to find the 7.
  ASSERT_TRUE(in->read_record({a, b}));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  ASSERT_TRUE(in->read_record({c}));
  EXPECT_EQ(c, 7);
  EXPECT_FALSE(in->read_record({c}));
  in->rewind();
  std::vector<int> three(3);
  std::string text(80, ' ');
  ASSERT_TRUE(in->read_record({std::span<int>(three), text}));
  EXPECT_EQ(three, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(text, std::string(80, 'x'));
}

TEST(BinaryRecords, DamagedFilesEndTheRunWithADiagnostic) {
  std::string good = le32(8) + le32(1) + le32(2) + le32(8);
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The cut record promises 8 bytes but only 6 follow its length. In the text case the first four
  // characters, bytes 20 30 56 20 in hexadecimal, are taken as the length 0x20563020, which is
  // 542519328.
  std::vector<Case> cases = {
      {good.substr(0, 10),
       "a record of 8 bytes runs past the end of the file (truncated, or not a binary record "
       "file) on unit 20 (cova.lib), record 1"},
      {le32(8) + le32(1) + le32(2) + le32(12),
       "the closing length 12 differs from the leading length 8 on unit 20 (cova.lib), record 1"},
      {" 0V COVERX  hname huse\n",
       "a record of 542519328 bytes runs past the end of the file (truncated, or not a binary "
       "record file) on unit 20 (cova.lib), record 1"},
      {good + "ab", "the file ends inside the leading length on unit 20 (cova.lib), record 2"},
  };
  for (const Case& c : cases) {
    auto in = BinaryIn::from_memory(c.bytes, "cova.lib", 20);
    int a = 0, b = 0;
    try {
      // Reads until the Stop, because the last case has a good first record and fails only on the
      // second. A normal end of file would leave the loop and count as a failure.
      while (in->read_record({a, b})) {
      }
      ADD_FAILURE() << c.message;
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2);
      EXPECT_EQ(s.text(), c.message);
    }
  }
  auto in = BinaryIn::from_memory(good, "cova.lib", 20);
  int a = 0, b = 0, c = 0;
  try {
    // Three integers need 12 bytes and the record holds 8: a record may be longer than its items,
    // but not shorter.
    in->read_record({a, b, c});
    ADD_FAILURE();
  } catch (const Stop& s) {
    EXPECT_EQ(
        s.text(),
        "the record holds 8 bytes, fewer than its items need on unit 20 (cova.lib), record 1");
  }
}

// The binary unit goes through the sink of the text unit (text_io_test):
// records flushed as they fill its buffer, the rest by the destructor, and a
// full device stops the run with the unit's name.
TEST(BinaryRecords, RecordsReachTheFileWholeAndAFullDeviceStopsTheRun) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::vector<float> reals(40000, 1.5f);  // larger than the buffer
  std::string expected;
  {
    // The inner scope ends before the file is read back, since the destructor writes what is still
    // buffered. The stream stays open after it and is closed by the test.
    BinaryOut out(f, "cova.new", 10);
    BinaryOut memory;
    for (int k = 0; k < 3; ++k) {
      out.write_record({k, std::span<const float>(reals)});
      memory.write_record({k, std::span<const float>(reals)});
    }
    expected = memory.bytes();
  }
  std::rewind(f);
  // One byte more than expected, so that surplus output would show up as a difference.
  std::string content(expected.size() + 1, '\0');
  content.resize(std::fread(content.data(), 1, content.size(), f));
  std::fclose(f);
  EXPECT_EQ(content, expected);

  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  BinaryOut out(full, "cova.new", 10);
  // These 12 bytes stay in the buffer, so the error appears only at the flush, inside the try
  // block.
  out.write_record({1});
  try {
    out.flush();
    ADD_FAILURE() << "a write to a full device was taken as done";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.kind(), Stop::Kind::Io);
    EXPECT_EQ(stop.text(), "cannot write to unit 10 (cova.new): No space left on device");
  }
  std::fclose(full);
}

}  // namespace
}  // namespace cov
