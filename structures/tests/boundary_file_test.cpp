// Boundary files as users give them: text, CSV and .npy, and every way one
// can be wrong, each with its message.
#include "structures/boundary_file.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/stop.hpp"
#include "scratch_folder.hpp"
#include "structures/choice.hpp"

namespace cov::structures {
namespace {

// A .npy file of version 1.0 as numpy.save writes it: the header padded with
// blanks to a multiple of 64 bytes and ended by a line feed.
std::string npy(const std::string& descr, const std::string& shape, const std::string& data) {
  // With descr '<f8' and shape (4,) the dictionary text has 57 characters. The 10 bytes before it
  // and the line feed make 68, so blanks bring it to 117 and the whole header to 128 bytes.
  std::string dict = "{'descr': '" + descr + "', 'fortran_order': False, 'shape': " + shape + ", }";
  while ((10 + dict.size() + 1) % 64 != 0) dict += ' ';
  dict += '\n';
  std::string out = "\x93NUMPY\x01";
  // The minor version 0 is added as a character: a zero byte inside the literal above would end it
  // when it is turned into a string.
  out += '\0';
  // The header length, line feed included, goes out in two bytes with the low one first: 118 for
  // the example above gives 0x76 and then 0x00.
  out += static_cast<char>(dict.size() & 0xFF);
  out += static_cast<char>(dict.size() >> 8);
  return out + dict + data;
}

// Gives the little-endian bytes whatever the byte order of the machine: the bits of each value
// become an unsigned word of the same width, and shifting by 8 * b picks its bytes from the lowest
// up. The double 1.0, 0x3FF0000000000000, gives six zero bytes, then F0 and 3F.
template <typename T>
std::string little_endian(const std::vector<T>& values) {
  std::string out;
  for (T v : values) {
    auto word = std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(v);
    for (std::size_t b = 0; b < sizeof(T); ++b) out += static_cast<char>(word >> (8 * b) & 0xFF);
  }
  return out;
}

// The content is refused with status 2 and this message.
void expect_refusal(const std::string& content, const std::string& message, const char* what) {
  // A return without a Stop reaches ADD_FAILURE, which records the failure and lets the caller's
  // loop go on to its next case. The label b passed here is the one that begins the expected
  // messages.
  try {
    read_boundaries(content, "b");
    ADD_FAILURE() << what << ": no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2) << what;
    EXPECT_EQ(s.text(), message) << what;
  }
}

// Each content must give exactly these doubles, with no tolerance. In the Fortran row 6.25-1 has
// no letter before its exponent and means 6.25E-1 = 0.625; 1.0+05 means 1E+05.
TEST(BoundaryFile, ReadsTextCsvAndNpy) {
  const std::vector<double> expected = {1e-5, 0.625, 1e5, 2e7};
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"one a line", "1e-5\n0.625\n1.0E+05\n2e7\n"},
      {"comments, blanks, CRLF",
       "# LANL\r\n\r\n  1e-05 \r\n0.625\r\n# the fast groups\r\n1e5\r\n2e7"},
      {"a CSV header", "energy_eV\n1e-05\n0.625\n100000\n20000000\n"},
      {"several on a line", "1e-5, 0.625; 1e5\t2e+07,\n"},
      {"Fortran exponents", "1.0D-05\n6.25-1\n1.0+05\n2.0E7\n"},
      {"npy of 8-byte reals", npy("<f8", "(4,)", little_endian(expected))},
      {"npy of one column", npy("<f8", "(4, 1)", little_endian(expected))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_boundaries(c.content, "b"), expected) << c.what;
  }
  // The 4-byte reals are compared with their own widened values: 1e-5f is not the double 1e-5, so
  // the list above would not match.
  const std::vector<float> singles = {1e-5f, 0.625f, 1e5f, 2e7f};
  std::vector<double> widened(singles.begin(), singles.end());
  EXPECT_EQ(read_boundaries(npy("<f4", "(4,)", little_endian(singles)), "b"), widened);
}

TEST(BoundaryFile, ReadsAFileByItsPath) {
  testing::ScratchFolder folder;
  const std::string path = folder.write("groups.csv", "energy_eV\n1\n2\n4\n");
  EXPECT_EQ(read_boundary_file(path), (std::vector<double>{1, 2, 4}));
}

TEST(BoundaryFile, RefusesBadBoundariesNamingTheLine) {
  const struct {
    const char* what;
    std::string content;
    std::string message;
  } cases[] = {
      {"not increasing", "1e-5\n1\n# x\n0.5\n",
       "b, line 4: 0.5 eV is not above the boundary before it, 1 eV (b, line 2): the boundaries "
       "must increase, lowest first"},
      {"equal", "1\n2\n2\n",
       "b, line 3: 2 eV is not above the boundary before it, 2 eV (b, line 2): "
       "the boundaries must increase, lowest first"},
      {"decreasing", "2e7 1e5 1e-5\n",
       "b, line 1: 1e5 eV is not above the boundary before it, 2e7 eV (b, line 1): the "
       "boundaries must increase, lowest first"},
      {"zero", "0\n1\n",
       "b, line 1: 0 eV: every boundary must be above 0 eV (0 eV has no lethargy; 1E-5 eV is "
       "the usual lowest boundary)"},
      {"negative", "1\n-2\n", "b, line 2: -2 eV: every boundary must be above 0 eV"},
      {"infinite", "1\ninf\n", "b, line 2: \"inf\" is not an energy in eV (a number)"},
      {"not a number", "1\nnan\n", "b, line 2: \"nan\" is not an energy in eV (a number)"},
      {"too large", "1\n1e999\n", "b, line 2: \"1e999\" is not an energy in eV (a number)"},
      {"a word", "1\n2 eV\n", "b, line 2: \"eV\" is not an energy in eV (a number)"},
      {"control bytes", "1\n2\x1b\n", "b, line 2: \"2\\x1B\" is not an energy in eV (a number)"},
      {"one value", "# one\n1e-5\n",
       "b: 1 boundary (b, line 2); a group structure needs at least 2"},
      {"none", "energy_eV\n", "b: 0 boundaries; a group structure needs at least 2"},
      {"empty", "", "b: 0 boundaries; a group structure needs at least 2"},
      {"npy not increasing", npy("<f8", "(3,)", little_endian(std::vector<double>{1, 3, 2})),
       "b, value 3: 2.000000E+00 eV is not above the boundary before it, 3.000000E+00 eV (b, "
       "value 2): the boundaries must increase, lowest first"},
      {"npy not finite",
       npy("<f8", "(2,)",
           little_endian(std::vector<double>{1, std::numeric_limits<double>::infinity()})),
       "b, value 2: \"Infinity\" is not a finite energy"},
  };
  for (const auto& c : cases) expect_refusal(c.content, c.message, c.what);
}

TEST(BoundaryFile, RefusesNpyFilesOfAnotherShapeOrSize) {
  // Four doubles make the 32 bytes that the messages quote; a shape of (5,) would need 40. The
  // huge count is 2^40 values, 8 TiB, so it has to be held against the bytes present before room
  // is made for it.
  const std::string values = little_endian(std::vector<double>{1, 2, 3, 4});
  const std::string tail =
      " (a .npy file of one dimension of 8- or 4-byte reals, as numpy.save writes it, is "
      "expected)";
  const struct {
    const char* what;
    std::string content;
    std::string message;
  } cases[] = {
      {"integers", npy("<i8", "(4,)", values), "b: its values are '<i8'" + tail},
      {"a matrix", npy("<f8", "(2, 2)", values), "b: its shape is (2, 2)" + tail},
      {"a short file", npy("<f8", "(5,)", values),
       "b: its header says 5 values, and it holds 32 bytes of values" + tail},
      {"a huge header", npy("<f8", "(1099511627776,)", values),
       "b: its header says 1099511627776 values, and it holds 32 bytes of values" + tail},
      {"a cut header", npy("<f8", "(4,)", values).substr(0, 40),
       "b: its header runs past the end of the file" + tail},
  };
  for (const auto& c : cases) expect_refusal(c.content, c.message, c.what);
}

// An argument that is the path of a file is read and keeps that path as its name. Otherwise it is
// looked up in the library, where ecco 33 finds ECCO-33 with its 33 + 1 boundaries.
TEST(BoundaryFile, APathIsAFileAndAnythingElseAName) {
  testing::ScratchFolder folder;
  const std::string path = folder.write("mine.txt", "1\n2\n4\n");
  ChosenStructure file = choose_structure(path);
  EXPECT_FALSE(file.named);
  EXPECT_EQ(file.name, path);
  EXPECT_EQ(file.boundaries, (std::vector<double>{1, 2, 4}));
  ChosenStructure name = choose_structure("ecco 33");
  EXPECT_TRUE(name.named);
  EXPECT_EQ(name.name, "ECCO-33");
  EXPECT_EQ(name.boundaries.size(), 34u);
  try {
    // A path with no file behind it stops with the error of opening it, not with the one for an
    // unknown structure name.
    choose_structure(folder / "missing.txt");
    ADD_FAILURE() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_EQ(s.text(), "cannot open " + folder / "missing.txt" + ": No such file or directory");
  }
}

}  // namespace
}  // namespace cov::structures
