// Text units read records where they lie in the read-ahead buffer of a file
// (64 KiB at a time) and put together only those that run past it; these
// tests read records that cross that buffer in every way.
#include "records/text_io.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/stop.hpp"

namespace cov {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kLongest = 1 << 20;

// A file with the content, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    char name[] = "/tmp/text_io_test.XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path_ = name;
    std::FILE* f = fdopen(fd, "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string line(std::size_t n, char c) {
  std::string s(n, c);
  for (std::size_t k = 0; k < n; k += 7) s[k] = static_cast<char>('a' + k % 26);
  return s;
}

TEST(TextIn, RecordsAcrossTheReadAheadBufferOfAFile) {
  // Records of lengths about the buffer's, ended by LF or CRLF; one CRLF is
  // split by the buffer's end, one record ends exactly at it, one is empty.
  std::vector<std::string> records = {line(kChunk - 1, 'x'),     "",      line(kChunk - 2, 'y'),
                                      line(3 * kChunk + 5, 'z'), "short", line(kChunk, 'w')};
  std::vector<const char*> ends = {"\r\n", "\n", "\r\n", "\n", "\r\n", "\n"};
  std::string content;
  std::vector<std::uint64_t> offsets;
  for (std::size_t k = 0; k < records.size(); ++k) {
    content += records[k] + ends[k];
    offsets.push_back(content.size());
  }
  content += "no line end at the end";
  records.push_back("no line end at the end");
  offsets.push_back(content.size());
  ASSERT_EQ(content[kChunk - 1], '\r');  // the first CRLF is split by the buffer's end
  TempFile file(content);
  for (int pass = 0; pass < 2; ++pass) {
    auto in = pass == 0 ? TextIn::open(file.path(), 20, "cova.lib")
                        : TextIn::from_memory(content, "cova.lib", 20);
    std::string_view r;
    for (std::size_t k = 0; k < records.size(); ++k) {
      ASSERT_TRUE(in->next(r)) << k;
      EXPECT_EQ(r, records[k]) << "pass " << pass << ", record " << k;
      EXPECT_EQ(in->record_number(), static_cast<long>(k + 1));
      EXPECT_EQ(in->offset(), offsets[k]);
    }
    EXPECT_FALSE(in->next(r));
    // Back to the fourth record, which runs past three buffers.
    in->seek(offsets[2], 3);
    ASSERT_TRUE(in->next(r));
    EXPECT_EQ(r, records[3]);
    EXPECT_EQ(in->record_number(), 4);
  }
}

// Records of every length up to some past the few hundred characters in
// which the line end is looked for sixteen at a time.
TEST(TextIn, RecordsOfEveryShortLength) {
  std::string content;
  for (std::size_t n = 0; n <= 300; ++n) content += line(n, 'v') + (n % 2 ? "\r\n" : "\n");
  auto in = TextIn::from_memory(content, "deck", 5);
  std::string_view r;
  for (std::size_t n = 0; n <= 300; ++n) {
    ASSERT_TRUE(in->next(r)) << n;
    EXPECT_EQ(r, line(n, 'v')) << n;
  }
  EXPECT_FALSE(in->next(r));
}

// Whether reading may wait for a writer: a pipe may, a file and memory never.
TEST(TextIn, APipeMayWaitAFileDoesNot) {
  TempFile file("a record\n");
  std::FILE* regular = std::fopen(file.path().c_str(), "r");
  std::FILE* pipe = popen("echo a record", "r");
  ASSERT_TRUE(regular && pipe);
  EXPECT_FALSE(TextIn(Source::from_stream(regular), "standard input", 5).may_wait());
  EXPECT_TRUE(TextIn(Source::from_stream(pipe), "standard input", 5).may_wait());
  EXPECT_FALSE(TextIn::from_memory("a record\n", "deck", 5)->may_wait());
  EXPECT_FALSE(TextIn::open(file.path(), 20, "cova.lib")->may_wait());
  std::fclose(regular);
  pclose(pipe);
}

// The line end is not part of the record, but a carriage return before it
// counts toward the longest record as it is read.
TEST(TextIn, RecordsOfAtMostTwoToTheTwentiethCharacters) {
  const std::string longest = line(kLongest, 'q');
  struct Case {
    std::string end;
    bool fits;
  };
  for (const Case& c : {Case{"\n", true}, Case{"\r\n", false}, Case{"q\n", false}}) {
    const std::string content = "first\n" + longest + c.end + "last\n";
    TempFile file(content);
    for (int pass = 0; pass < 2; ++pass) {
      auto in = pass == 0 ? TextIn::open(file.path(), 20, "cova.lib")
                          : TextIn::from_memory(content, "cova.lib", 20);
      std::string_view r;
      ASSERT_TRUE(in->next(r));
      if (c.fits) {
        ASSERT_TRUE(in->next(r));
        EXPECT_EQ(r, longest);
        ASSERT_TRUE(in->next(r));
        EXPECT_EQ(r, "last");
        continue;
      }
      try {
        in->next(r);
        ADD_FAILURE() << "a record of more than 2^20 characters was read";
      } catch (const Stop& stop) {
        EXPECT_EQ(stop.kind(), Stop::Kind::Io);
        EXPECT_EQ(stop.text(),
                  "record 2 on unit 20 (cova.lib) is longer than 1048576 characters: not a text "
                  "file of the expected kind");
      }
    }
  }
}

// A flush hands the unit's records to the file's descriptor: what stdio
// still holds for the same file (the copy of an earlier library) goes first,
// records of every size arrive whole and in order, and a file that takes
// nothing (a full device) stops the run with the unit's name.
TEST(TextOut, FlushWritesBehindWhatStdioHoldsAndReportsAFullDevice) {
  TempFile file("");
  std::FILE* f = std::fopen(file.path().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("kept by stdio\n", f);
  std::string expected = "kept by stdio\n";
  {
    TextOut out(f, "cova.new", 10);
    for (std::size_t n :
         {std::size_t{0}, std::size_t{5}, kChunk - 1, 4 * kChunk + 3, std::size_t{7}}) {
      out.put(line(n, 'q'));
      expected += line(n, 'q') + "\n";
    }
    out.flush();
    out.put("written by the destructor");
    expected += "written by the destructor\n";
  }
  std::fclose(f);
  std::FILE* back = std::fopen(file.path().c_str(), "rb");
  std::string content(expected.size() + 1, '\0');
  content.resize(std::fread(content.data(), 1, content.size(), back));
  std::fclose(back);
  EXPECT_EQ(content, expected);

  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  TextOut out(full, "listing", 6);
  out.put("a record");
  try {
    out.flush();
    ADD_FAILURE() << "a write to a full device was taken as done";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.kind(), Stop::Kind::Io);
    EXPECT_EQ(stop.text(), "cannot write to unit 6 (listing): No space left on device");
  }
  std::fclose(full);
}

}  // namespace
}  // namespace cov
