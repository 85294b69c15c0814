// What a file is from its first bytes, and the line a wrong kind adds to a
// stop of covregrid or covprobe.
#include "formats/file_kind.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "formats/boxer.hpp"
#include "formats/library.hpp"
#include "record_bytes.hpp"
#include "scratch_folder.hpp"

namespace cov::formats {
namespace {

// Reads in binary mode, so CR LF line ends and the bytes of the binary examples reach recognise()
// unchanged. The path is relative to the source tree. A file that does not open gives an empty
// string, not an error: a row that expects a kind then fails, because empty content is expected to
// have none (the Empty row).
std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(COV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One row of the table below. A kind of nullopt means the bytes must not be taken for any kind.
// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct KindCase {
  const char* name;
  std::string head;
  std::optional<FileKind> kind;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. Without it a failure would dump the head, which may be a whole binary file.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class Recognise : public ::testing::TestWithParam<KindCase> {};

// The head may be longer than recognise() needs: the rows from the examples pass whole files.
// Comparing optionals tells a wrong kind from no kind at all.
TEST_P(Recognise, TellsTheKindFromTheFirstBytes) {
  EXPECT_EQ(recognise(GetParam().head), GetParam().kind);
}

// Exactly 80 columns and no line end, so that each row adds its own ending. The rows cut it by
// column: substr(0, 68) keeps the three-column field 66-68 ("  3") whole, substr(0, 66) keeps only
// its first blank, and columns 59-61 (" 10") are the layout code that one row replaces by " 15".
// Moving a field here shifts every one of those cuts.
const std::string kBoxerHeader =
    "0   LIB -a- 30 MAT1306 COVR EXAMPLE  1306   2 1306   2  31 10  31  3   0  31   1";

// A first record of `n` bytes that begins with the COVERX label.
std::string coverx_first_record(std::size_t n) {
  std::string data = " 0V COVERX COVTOL CONVERTED   " + testing::int_bytes(1);
  // Cuts or pads to n before the record is framed, so a short one is a complete record of few
  // bytes, not a file broken off in the middle. At n = 20 the text ends at the "CO" of CONVERTED
  // and nothing of the integer is left.
  data.resize(n, ' ');
  return testing::record(data);
}

// The smallest library: one group, so two boundaries, and no case after the header. It comes from
// the real writer, so it follows the library's layout if that changes. The title is all blanks and
// gives no text to know the file by.
std::string library_head() {
  BinaryOut out;
  const std::vector<float> XF = {2.0e7f, 1.0e-5f}, XNL = {0.0f, 27.6f};
  write_library_header(out, {std::string(80, ' '), 1, XF, XNL});
  return out.bytes();
}

// Rows that must be refused stand beside the accepted ones they almost equal, so a looser or
// stricter check shows on one side. The HDF5 heads are built with an explicit length: the first
// holds NUL bytes, where a plain literal would end. The signature counts at byte 0 and also at
// byte 512, after a user block, but not when its eighth byte is missing.
INSTANTIATE_TEST_SUITE_P(
    Files, Recognise,
    ::testing::Values(
        KindCase{"BundledBoxer", source_file("examples/files/fe56-6g.boxer"), FileKind::Boxer},
        KindCase{"RealBoxer", source_file("examples/regrid/c12-lanl30.boxer"), FileKind::Boxer},
        KindCase{"ProbeBoxer", source_file("examples/probe/boxer/cova.lib"), FileKind::Boxer},
        KindCase{"BoxerWithCrLf", kBoxerHeader + "\r\n", FileKind::Boxer},
        KindCase{"BoxerWithBlanksAfterColumn80", kBoxerHeader + "   \n", FileKind::Boxer},
        // The reader reads a card cut short as if blanks filled it: cut after
        // NCF, its box reads; cut before (NVF or NCF 0), the reader stops.
        KindCase{"BoxerCutAfterNCF", kBoxerHeader.substr(0, 68) + "\n", FileKind::Boxer},
        KindCase{"BoxerCutInsideNCF", kBoxerHeader.substr(0, 66) + "\n", std::nullopt},
        KindCase{"BoxerCutAfterNCTL", kBoxerHeader.substr(0, 65) + "\n", std::nullopt},
        KindCase{"BoxerCutAfterMAT", kBoxerHeader.substr(0, 41) + "\n", std::nullopt},
        KindCase{"BoxerLayoutCodeOutOfRange",
                 kBoxerHeader.substr(0, 58) + " 15" + kBoxerHeader.substr(61), std::nullopt},
        KindCase{"TextAfterTheMaterialColumns", kBoxerHeader.substr(0, 60) + "x", std::nullopt},
        KindCase{"TextAfterColumn80", kBoxerHeader + " 12", std::nullopt},
        KindCase{"CoverxText", source_file("examples/files/fe56-6g.coverx"), FileKind::CoverxText},
        KindCase{"CoverxTextLowerCase", " 0v coverx HNAME  HUSE              1\n",
                 FileKind::CoverxText},
        KindCase{"CoverxBinary", source_file("examples/files/fe56-6g.coverx.bin"),
                 FileKind::CoverxBinary},
        // The reader reads the 33 bytes of the 0V items from a longer record,
        // and names a shorter one: both are COVERX binary files.
        KindCase{"CoverxBinaryLongerIdentification", coverx_first_record(34),
                 FileKind::CoverxBinary},
        KindCase{"CoverxBinaryShortIdentification", coverx_first_record(20),
                 FileKind::CoverxBinary},
        KindCase{"Library", library_head(), FileKind::Library},
        KindCase{"ErrorrTape", source_file("examples/u238-lanl30/u238-lanl30.errorr"),
                 FileKind::EndfTape},
        KindCase{
            "TapeWithoutItsTitleLine",
            " 2.60560+ 4 0.00000+ 0          0          0        -11          02631 1451    1\n",
            FileKind::EndfTape},
        KindCase{"Sdf", source_file("examples/sdf/HEU-MET-FAST-003-003.sdf"), FileKind::Sdf},
        KindCase{"SdfWithCrLf", "title\r\n       252 number of neutron groups\r\n", FileKind::Sdf},
        KindCase{"SdfCountNotANumber", "title\n      25x2 number of neutron groups\n",
                 std::nullopt},
        KindCase{"SdfTextOnTheFirstLine", "       252 number of neutron groups\n", std::nullopt},
        KindCase{"Hdf5", std::string("\x89HDF\r\n\x1a\n\0\0\0\0", 12), FileKind::Hdf5},
        KindCase{"Hdf5AfterAUserBlock", std::string(512, ' ') + std::string("\x89HDF\r\n\x1a\n", 8),
                 FileKind::Hdf5},
        KindCase{"Hdf5SignatureCutShort", std::string("\x89HDF\r\n\x1a", 7), std::nullopt},
        KindCase{"ADeck", source_file("examples/files/boxer.deck"), std::nullopt},
        KindCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The hint of a stop on the first records of cova.lib given the file.
std::string hint(const std::string& content, int IBOX, Readers program) {
  testing::ScratchFolder scratch;
  // hint_file_kind() takes a path, so the content has to be a real file. The scratch folder lives
  // until the hint has been made.
  const std::string path = scratch.write("cova.lib", content);
  // A plain stop for the hint to be added to; the table checks only the hint, not this message or
  // status.
  Stop s(Stop::Kind::Text, "STOPPED", 1);
  hint_file_kind(s, path, "cova.lib", IBOX, program);
  const std::string folder = scratch.path + "/";
  std::string line = s.hint();
  // The scratch folder's path would make the text differ from run to run. The expected lines name
  // cova.lib up to three times, so every occurrence goes, not just the first. Each erase shortens
  // the line, so the loop ends.
  for (std::size_t at; (at = line.find(folder)) != std::string::npos;)
    line.erase(at, folder.size());
  return line;
}

// IBOX decides the form a conversion is offered in: 0 gives boxer, 1 coverx, -1 coverx-binary.
// BOXER text given to covregrid needs only another IBOX, so no conversion is offered, while COVERX
// binary given to covprobe gets one. A sensitivity file is named but has no conversion. The hint
// stays empty when the file is the kind IBOX reads, when the kind is unknown, and for IBOX = 2.
TEST(FileKindHint, NamesWhatTheFileIsAndWhatReadsOrConvertsIt) {
  const std::string tape = source_file("examples/u238-lanl30/u238-lanl30.errorr");
  const std::string binary = source_file("examples/files/fe56-6g.coverx.bin");
  struct Row {
    const char* name;
    std::string content;
    int IBOX;
    Readers program;
    // The whole hint once the folder is stripped, compared exactly; empty where none may be added.
    std::string hint;
  } table[] = {
      {"BoxerAsCoverx", source_file("examples/files/fe56-6g.boxer"), 1, Readers::Regrid,
       "cova.lib looks like a BOXER file; IBOX = 1 reads COVERX text (IBOX = 0 reads BOXER "
       "text)"},
      {"TapeToCovregrid", tape, 0, Readers::Regrid,
       "cova.lib looks like an ENDF-6 tape; IBOX = 0 reads BOXER text (covtool convert cova.lib "
       "--to boxer -o cova.lib.boxer writes it as BOXER text)"},
      {"LibraryToCovprobe", library_head(), 1, Readers::Probe,
       "cova.lib looks like a covregrid library; IBOX = 1 reads COVERX text (covtool convert "
       "cova.lib --to coverx -o cova.lib.coverx writes it as COVERX text)"},
      {"CoverxBinaryToCovprobe", binary, 0, Readers::Probe,
       "cova.lib looks like a COVERX binary file; IBOX = 0 reads BOXER text (covtool convert "
       "cova.lib --to boxer -o cova.lib.boxer writes it as BOXER text)"},
      {"TapeAsCoverxBinary", tape, -1, Readers::Regrid,
       "cova.lib looks like an ENDF-6 tape; IBOX = -1 reads COVERX binary (covtool convert "
       "cova.lib --to coverx-binary -o cova.lib.coverx.bin writes it as COVERX binary)"},
      {"SdfToCovregrid", source_file("examples/sdf/HEU-MET-FAST-003-003.sdf"), 1, Readers::Regrid,
       "cova.lib looks like a sensitivity data file (SDF), not a covariance file; IBOX = 1 reads "
       "COVERX text"},
      {"SdfToCovprobe", source_file("examples/sdf/HEU-MET-FAST-003-003.sdf"), 0, Readers::Probe,
       "cova.lib looks like a sensitivity data file (SDF), not a covariance file; IBOX = 0 reads "
       "BOXER text"},
      {"Hdf5ToCovprobe", std::string("\x89HDF\r\n\x1a\n", 8), 0, Readers::Probe,
       "cova.lib looks like an HDF5 file; IBOX = 0 reads BOXER text (covtool convert cova.lib "
       "--to boxer -o cova.lib.boxer writes it as BOXER text)"},
      {"Empty", "", 0, Readers::Regrid, "cova.lib is empty; IBOX = 0 reads BOXER text"},
      {"TheKindIboxReads", binary, -1, Readers::Regrid, ""},
      {"NoKnownKind", "not a covariance file\n", 0, Readers::Regrid, ""},
      {"CardInput", tape, 2, Readers::Regrid, ""},
  };
  // Each row writes its own scratch file, and EXPECT lets the later rows run after a failure, with
  // the row's name in the report.
  for (const Row& row : table) {
    EXPECT_EQ(hint(row.content, row.IBOX, row.program), row.hint) << row.name;
  }
}

}  // namespace
}  // namespace cov::formats
