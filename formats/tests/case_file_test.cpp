// The case file beside a binary library: its lines as written, read back, the
// stamp of its library, and the lines it refuses.
#include "formats/case_file.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "runtime/stop.hpp"
#include "scratch_folder.hpp"

namespace cov::formats {
namespace {

// The reader gives back what the writer was given, apart from padding: the title "U-238 RUN   " is
// written without its trailing blanks, and the padded input column comes back as "BOXER". An empty
// title still leaves the two blanks between the columns, so the second line ends in blanks.
TEST(CaseFile, LinesAsWrittenAndReadBack) {
  TextOut out;
  write_case_header(out);
  write_case_line(out, {1, 9237, 92238.0f, 1, 2, 0, 175, "BOXER", "U-238 RUN   "});
  write_case_line(out, {2, 2631, 26056.0f, 102, 102, 2, 4, "COVERX binary", ""});
  EXPECT_EQ(out.text(),
            "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE\n"
            "     1  9237    92238.0     1     2     0   175  BOXER          U-238 RUN\n"
            "     2  2631    26056.0   102   102     2     4  COVERX binary  \n");
  auto in = TextIn::from_memory(out.text(), "cova.new.cases", 11);
  std::vector<CaseLine> lines = read_case_file(*in).lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].MAT, 9237);
  EXPECT_EQ(lines[0].ZA, 92238.0f);
  EXPECT_EQ(lines[0].MT1, 2);
  EXPECT_EQ(lines[0].IGM, 175);
  EXPECT_EQ(lines[0].input, "BOXER");
  EXPECT_EQ(lines[0].title, "U-238 RUN");
  EXPECT_EQ(lines[1].input, "COVERX binary");
  EXPECT_EQ(lines[1].MODE, 2);
}

// covtool regrid reads a file of any covariance kind; each is named on its
// lines, and read back.
TEST(CaseFile, TheInputKindOfEveryFileThatIsRegridded) {
  // Each name is padded to 13 columns, the length of "COVERX binary", so the title starts in the
  // same column whatever the kind.
  const std::pair<FileKind, std::string_view> table[] = {
      {FileKind::Boxer, "BOXER        "},        {FileKind::CoverxText, "COVERX       "},
      {FileKind::CoverxBinary, "COVERX binary"}, {FileKind::EndfTape, "ENDF-6 tape  "},
      {FileKind::Hdf5, "HDF5         "},         {FileKind::Library, "library      "},
  };
  for (const auto& [kind, written] : table) {
    TextOut out;
    write_case_header(out);
    write_case_line(out, {1, 2631, 26056.0f, 1, 1, 1, 30, std::string(case_input_kind(kind)), ""});
    // The newline that ends the header stands just before column 1 of the case line, so its
    // position plus 50 is column 50, and 13 characters reach column 62.
    EXPECT_EQ(out.text().substr(out.text().find('\n') + 50, 13), written);
    auto in = TextIn::from_memory(out.text(), "cova.new.cases", 11);
    EXPECT_EQ(read_case_file(*in).lines.at(0).input, case_input_kind(kind));
  }
}

// The stamp goes first as zeros and is written over once the library is
// complete; a case file without one reads as it did.
TEST(CaseFile, TheStampOfTheLibraryIsWrittenOverTheFirstLine) {
  testing::ScratchFolder f;
  const std::string library = f.write("lib", "library bytes");
  std::FILE* lib = std::fopen(library.c_str(), "rb");
  std::FILE* cases = std::fopen((f / "lib.cases").c_str(), "w+b");
  ASSERT_TRUE(lib && cases);
  {
    TextOut out(cases, "lib.cases", 11);
    // This line holds the place of the final stamp. Both must have the same length, or writing the
    // stamp over it would run into the header line or leave remains behind.
    write_library_stamp(out, {});
    write_case_header(out);
    write_case_line(out, {1, 9237, 92238.0f, 1, 2, 0, 175, "BOXER", "U-238"});
  }
  // The case lines must have left the stream's buffer before the first line is written over.
  std::fflush(cases);
  stamp_case_file(cases, lib, "lib.cases");
  std::fclose(cases);
  std::fclose(lib);
  // 13 bytes; zlib.crc32(b"library bytes") is 0x78482EF5.
  const std::string text = f.read("lib.cases");
  EXPECT_EQ(text.substr(0, text.find('\n')), " LIBRARY                  13 BYTES, CRC-32 78482EF5");
  auto in = TextIn::from_memory(text, "lib.cases", 11);
  const CaseFileContents contents = read_case_file(*in);
  ASSERT_TRUE(contents.library.has_value());
  EXPECT_EQ(*contents.library, (LibraryStamp{13, 0x78482EF5u}));
  EXPECT_EQ(library_stamp(library), contents.library);
  EXPECT_EQ(foreign_library(*contents.library, library, "lib"), std::nullopt);
  // The size agrees and only the CRC differs, so a library of equal length is still told apart.
  // The CRC is printed with leading zeros, as eight digits.
  EXPECT_EQ(*foreign_library({13, 1}, library, "lib"),
            "the case file of another library (13 bytes, CRC-32 00000001) than lib (13 bytes, "
            "CRC-32 78482EF5): a run ended before it had put both in place, or one of them was "
            "copied alone");
  ASSERT_EQ(contents.lines.size(), 1u);
  // Without the stamp line.
  auto old = TextIn::from_memory(text.substr(text.find('\n') + 1), "lib.cases", 11);
  // The text now starts at the header line, so the stamp is optional to the reader and its absence
  // leaves the field empty.
  const CaseFileContents unstamped = read_case_file(*old);
  EXPECT_FALSE(unstamped.library.has_value());
  EXPECT_EQ(unstamped.lines.size(), 1u);
}

TEST(CaseFile, RefusesAnotherHeaderAndAnUnknownInputKind) {
  const std::string header =
      "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE\n";
  struct Bad {
    std::string text, message;
  } table[] = {
      {"CASE MAT\n", "cova.new.cases, line 1: the header line of a case file expected"},
      {header + "     1  9237    92238.0     1     2     0   175  TAPE           T\n",
       "cova.new.cases, line 2: an input kind (BOXER, COVERX, COVERX binary, cards, ENDF-6 tape, "
       "library or HDF5) expected in columns 50-62, not \"TAPE\""},
      {header + "     1  92x7    92238.0     1     2     0   175  BOXER          T\n", "92x7"},
      {" LIBRARY                13x4 BYTES, CRC-32 7A47955E\n" + header,
       "cova.new.cases, line 1: the stamp of the library expected"},
      {" LIBRARY                1364 BYTES, CRC-32 7A47955E\nCASE MAT\n",
       "cova.new.cases, line 2: the header line of a case file expected"},
      // Quoted with its control bytes escaped: a terminal shows them, not obeys them.
      {header + "     1  9237    92238.0     1     2     0   175  \x1B[2JBOXER      T\n",
       "expected in columns 50-62, not \"\\x1B[2JBOXER\""},
  };
  for (const Bad& bad : table) {
    auto in = TextIn::from_memory(bad.text, "cova.new.cases", 11);
    try {
      read_case_file(*in);
      ADD_FAILURE() << bad.text;
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 2);
      // The expected text is searched for within the message, since some entries of the table hold
      // only a part of it, such as the field "92x7".
      EXPECT_NE(s.message().find(bad.message), std::string::npos) << s.message();
    }
  }
}

}  // namespace
}  // namespace cov::formats
