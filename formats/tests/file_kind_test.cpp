// What a covariance file looks like from its first bytes.
#include "formats/file_kind.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace cov::formats {
namespace {

std::string source_head(const std::string& relative) {
  std::ifstream in(std::string(COV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str().substr(0, 512);
}

struct KindCase {
  const char* name;
  std::string head;
  FileKind kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class GuessFileKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(GuessFileKind, TellsTheKindFromTheFirstBytes) {
  EXPECT_EQ(guess_file_kind(GetParam().head), GetParam().kind);
}

const std::string kBoxerHeader =
    "0   LIB -a- 30 MAT1306 COVR EXAMPLE  1306   2 1306   2  31 10  31  3   0  31   1";

INSTANTIATE_TEST_SUITE_P(
    Files, GuessFileKind,
    ::testing::Values(
        KindCase{"BundledBoxer", source_head("examples/files/fe56-6g.boxer"), FileKind::Boxer},
        KindCase{"RealBoxer", source_head("examples/regrid/c12-lanl30.boxer"), FileKind::Boxer},
        KindCase{"ProbeBoxer", source_head("examples/probe/boxer/cova.lib"), FileKind::Boxer},
        KindCase{"BoxerWithCrLf", kBoxerHeader + "\r\n", FileKind::Boxer},
        KindCase{"CoverxText", source_head("examples/files/fe56-6g.coverx"), FileKind::CoverxText},
        KindCase{"CoverxTextLowerCase", " 0v coverx HNAME  HUSE              1\n",
                 FileKind::CoverxText},
        KindCase{"CoverxBinary", source_head("examples/files/fe56-6g.coverx.bin"),
                 FileKind::CoverxBinary},
        KindCase{"ADeck", source_head("examples/files/boxer.deck"), FileKind::Unknown},
        KindCase{
            "AnEndfTape",
            " 2.60560+ 4 0.00000+ 0          0          0        -11          02631 1451    1\n",
            FileKind::Unknown},
        KindCase{"TextAfterTheMaterialColumns", kBoxerHeader.substr(0, 60) + "x",
                 FileKind::Unknown},
        KindCase{"Empty", "", FileKind::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cov::formats
