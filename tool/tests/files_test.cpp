// The files covtool writes, read back through the readers the programs share:
// a small BOXER file checked line by line, continuation boxes, COVERX bands
// and blocks, .npy headers, and the recognition of every kind of file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/hdf5/writer.hpp"
#include "run_program.hpp"
#include "runtime/stop.hpp"
#include "scratch_folder.hpp"
#include "tool/export.hpp"
#include "tool/input.hpp"
#include "tool/npy.hpp"
#include "tool/tests/model_fixtures.hpp"
#include "tool/write_boxer.hpp"
#include "tool/write_coverx.hpp"
#include "tool/write_tape.hpp"

namespace cov::tool {
namespace {

using Scratch = cov::testing::ScratchFolder;

using testing::in_memory;
using testing::matrix;

Case case_of(int number, int MT, int MT1, Matrix m, std::vector<double> row,
             std::vector<double> column) {
  Case c = testing::case_of(number, MT, MT1, std::move(m));
  c.row = {std::move(row), Origin::Stored};
  c.column = {std::move(column), Origin::Stored};
  return c;
}

// Two groups, two reactions, the cross sections of one of them, and a null
// cross-covariance.
CovarianceFile small_file() {
  CovarianceFile f;
  f.path = "small";
  f.title = "TEST";
  f.boundaries = {1e-5, 1e3, 2e7};
  f.materials = {{2631, 0, 0}};
  f.cross_sections = {{2631, 1, {10, 5}}};
  f.cases.push_back(case_of(1, 1, 1, matrix(2, {0.04, 0.01, 0.01, 0.09}), {0.2, 0.3}, {0.2, 0.3}));
  f.cases.push_back(case_of(2, 1, 2, matrix(2, {0.0, 0.02, 0.0, 0.0}), {0.2, 0.3}, {0.1, 0.1}));
  f.cases.push_back(case_of(3, 2, 2, matrix(2, {0.01, 0.0, 0.0, 0.01}), {0.1, 0.1}, {0.1, 0.1}));
  f.cases.push_back(case_of(4, 2, 1, Matrix(2), {0.1, 0.1}, {0.2, 0.3}));
  return f;
}

// Worked out from the rules of the format: the boundary box with the first
// case's keys; MT 1's cross sections, deviations, symmetric self-covariance
// (row 2 from its diagonal) and its full cross-covariance with MT 2 (a
// positive word for the zero of the first row, -2 for the two zeros of the
// second row, which differ from the 0.02 above one of them); MT 2's
// deviations (one value for both groups) and self-covariance; no box for the
// null 2/1.
const char* const kSmallBoxer =
    "0 TEST                               2631   1 2631   1   3 10   3  3   0   3   1\n"
    " 1.000E-05 1.000E+03 2.000E+07\n"
    " -1 -1 -1\n"
    "1 TEST                               2631   1 2631   1   2 10   2  3   0   2   1\n"
    " 1.000E+01 5.000E+00\n"
    " -1 -1\n"
    "2 TEST                               2631   1 2631   1   2 10   2  3   0   2   1\n"
    " 2.000E-01 3.000E-01\n"
    " -1 -1\n"
    "3 TEST                               2631   1 2631   1   3 10   3  3   0   2   0\n"
    " 4.000E-02 1.000E-02 9.000E-02\n"
    " -1 -1 -1\n"
    "3 TEST                               2631   1 2631   2   2 10   3  3   0   2   2\n"
    " 2.000E-02 0.000E+00\n"
    "  1 -1 -2\n"
    "2 TEST                               2631   2 2631   2   1 10   1  3   0   2   1\n"
    " 1.000E-01\n"
    " -2\n"
    "3 TEST                               2631   2 2631   2   2 10   3  3   0   2   0\n"
    " 1.000E-02 1.000E-02\n"
    " -1  1 -1\n";

TEST(BoxerWriter, SmallFileLineByLine) {
  BoxerOptions four;
  four.digits = 4;
  EXPECT_EQ(boxer_text(small_file(), four), kSmallBoxer);
}

TEST(BoxerWriter, AMaterialThatIsOnlyAPartnerGetsABoundaryBoxOfItsOwn) {
  Scratch scratch;
  CovarianceFile f = small_file();
  f.cases.resize(1);
  f.cases[0].MAT1 = 2600;
  const std::string text = boxer_text(f, {});
  EXPECT_NE(text.find("\n0 TEST                               2600   0    0   0"),
            std::string::npos)
      << text;
  CovarianceFile back = in_memory(read_boxer(scratch.write("partner.boxer", text)));
  ASSERT_EQ(back.cases.size(), 1u);
  EXPECT_EQ(back.cases[0].MAT1, 2600);
  EXPECT_EQ(back.materials.size(), 2u);
}

TEST(Writers, RefuseAValueThatIsNotAFiniteNumber) {
  // A binary COVERX file or library can hold one; no text form can.
  CovarianceFile f = small_file();
  f.cases[2].covariance.at(1, 0) = std::nan("");
  auto message = [](const std::function<void()>& write) {
    try {
      write();
    } catch (const Stop& s) {
      EXPECT_EQ(s.exit_status(), 1);
      return s.message();
    }
    return std::string("no stop");
  };
  const std::string why = "case 3, covariance holds a value that is not a finite number";
  EXPECT_EQ(message([&] { boxer_text(f, {}); }), "small: cannot be written as BOXER: " + why);
  EXPECT_EQ(message([&] { coverx_bytes(f, CoverxForm::Binary); }),
            "small: cannot be written as COVERX: " + why);
  EXPECT_EQ(message([&] { tape_text(f); }), "small: cannot be written as an ENDF-6 tape: " + why);
}

// The status and the message a writer stops with.
std::pair<int, std::string> stop_of(const std::function<void()>& write) {
  try {
    write();
  } catch (const Stop& s) {
    return {s.exit_status(), s.message()};
  }
  return {0, "no stop"};
}

void renumber_materials(CovarianceFile& f, int MAT) {
  for (Material& m : f.materials) m.MAT = MAT;
  for (CrossSections& x : f.cross_sections) x.MAT = MAT;
  for (Case& c : f.cases) c.MAT = c.MAT1 = MAT;
}

void renumber_reaction(CovarianceFile& f, int MT, int to) {
  for (CrossSections& x : f.cross_sections) x.MT = x.MT == MT ? to : x.MT;
  for (Case& c : f.cases) {
    c.MT = c.MT == MT ? to : c.MT;
    c.MT1 = c.MT1 == MT ? to : c.MT1;
  }
}

// A number that does not fit the columns of its field is refused before
// anything is written (its field would hold asterisks), with the form that
// holds it; the largest that fits is written and read back.
TEST(Writers, RefuseANumberWiderThanItsField) {
  Scratch scratch;
  struct Row {
    const char* what;
    std::function<void(CovarianceFile&)> change;
    std::function<std::string(const CovarianceFile&)> write;
    std::string message;  // empty: written
  } table[] = {
      {"ENDF-6 MAT 10000", [](CovarianceFile& f) { renumber_materials(f, 10000); }, tape_text,
       "small: cannot be written as an ENDF-6 tape: MAT 10000 does not fit its field (1 to 9999); "
       "BOXER and COVERX hold it (--to boxer, --to coverx)"},
      {"ENDF-6 MAT 9999", [](CovarianceFile& f) { renumber_materials(f, 9999); }, tape_text, ""},
      {"ENDF-6 MT 1000", [](CovarianceFile& f) { renumber_reaction(f, 2, 1000); }, tape_text,
       "small: cannot be written as an ENDF-6 tape: MT 1000 does not fit its field (1 to 999); "
       "BOXER and COVERX hold it (--to boxer, --to coverx)"},
      {"ENDF-6 MT 0", [](CovarianceFile& f) { renumber_reaction(f, 2, 0); }, tape_text,
       "small: cannot be written as an ENDF-6 tape: MT 0 does not fit its field (1 to 999)"},
      {"BOXER MAT 100000", [](CovarianceFile& f) { renumber_materials(f, 100000); },
       [](const CovarianceFile& f) { return boxer_text(f, {}); },
       "small: cannot be written as BOXER: MAT 100000 does not fit its field (-9999 to 99999); "
       "COVERX holds it (--to coverx)"},
      {"BOXER MAT 99999", [](CovarianceFile& f) { renumber_materials(f, 99999); },
       [](const CovarianceFile& f) { return boxer_text(f, {}); }, ""},
      {"BOXER MT 10000", [](CovarianceFile& f) { renumber_reaction(f, 2, 10000); },
       [](const CovarianceFile& f) { return boxer_text(f, {}); },
       "small: cannot be written as BOXER: MT 10000 does not fit its field (-999 to 9999)"},
      {"COVERX text MAT 1000000", [](CovarianceFile& f) { renumber_materials(f, 1000000); },
       [](const CovarianceFile& f) { return coverx_bytes(f, CoverxForm::Text); },
       "small: cannot be written as COVERX text: MAT 1000000 does not fit its field (-99999 to "
       "999999); the binary form holds it (--to coverx-binary)"},
      {"COVERX binary MAT 1000000", [](CovarianceFile& f) { renumber_materials(f, 1000000); },
       [](const CovarianceFile& f) { return coverx_bytes(f, CoverxForm::Binary); }, ""},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    CovarianceFile f = small_file();
    row.change(f);
    std::string written;
    const auto [status, message] = stop_of([&] { written = row.write(f); });
    if (row.message.empty()) {
      ASSERT_EQ(status, 0) << message;
      const CovarianceFile back = read_covariance_file(scratch.write("fits", written));
      EXPECT_EQ(back.cases.front().MAT, f.cases.front().MAT);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(message.find(row.message), 0u) << message;
    }
  }
}

const Case* case_named(const CovarianceFile& f, int MT, int MT1) {
  for (const Case& c : f.cases) {
    if (c.MT == MT && c.MT1 == MT1) return &c;
  }
  return nullptr;
}

// A -0 the file stored comes back as -0 from every form: in a row of zeros
// (which BOXER codes by repeats), below the diagonal of a self-covariance
// whose upper triangle holds +0 (no symmetric box then), and first in a box.
TEST(Writers, KeepANegativeZero) {
  Scratch scratch;
  CovarianceFile f = small_file();
  f.cases[0].covariance.at(0, 1) = 0.0;
  f.cases[0].covariance.at(1, 0) = -0.0;
  f.cases[1].covariance.at(0, 0) = -0.0;
  f.cases[1].covariance.at(1, 1) = -0.0;
  f.cases[2].covariance.at(1, 0) = -0.0;
  BoxerOptions four;
  four.digits = 4;
  const std::pair<const char*, std::string> forms[] = {
      {"BOXER", boxer_text(f, {})},
      {"BOXER, 4 digits", boxer_text(f, four)},
      {"COVERX text", coverx_bytes(f, CoverxForm::Text)},
      {"COVERX binary", coverx_bytes(f, CoverxForm::Binary)},
      {"ENDF-6", tape_text(f)},
  };
  for (const auto& [form, bytes] : forms) {
    SCOPED_TRACE(form);
    const CovarianceFile back = read_covariance_file(scratch.write("zeros", bytes));
    for (const Case& c : f.cases) {
      const Case* b = case_named(back, c.MT, c.MT1);
      if (null_matrix(c.covariance) && !b) continue;  // BOXER leaves a null matrix out
      ASSERT_TRUE(b) << c.MT << "/" << c.MT1;
      for (std::size_t e = 0; e < c.covariance.values.size(); ++e) {
        const double v = c.covariance.values[e];
        if (v != 0) continue;
        EXPECT_EQ(std::signbit(b->covariance.values[e]), std::signbit(v))
            << c.MT << "/" << c.MT1 << " element " << e;
      }
    }
  }
}

// Deviations that the file does not store (here those of MT 2, which the
// model derives from its self-covariance) get no box of their own unless
// asked for: a reader of the BOXER file then finds none, as in the original.
TEST(BoxerWriter, DeviationBoxesOnlyWhereTheFileStoresThem) {
  CovarianceFile f = small_file();
  for (Case& c : f.cases) {
    if (c.MT == 2) c.row.origin = Origin::Diagonal;
    if (c.MT1 == 2) c.column.origin = Origin::Diagonal;
  }
  BoxerOptions four;
  four.digits = 4;
  std::string without = kSmallBoxer;
  const std::string box =
      "2 TEST                               2631   2 2631   2   1 10   1  3   0   2   1\n"
      " 1.000E-01\n"
      " -2\n";
  without.erase(without.find(box), box.size());
  EXPECT_EQ(boxer_text(f, four), without);
  four.derived_deviations = true;
  EXPECT_EQ(boxer_text(f, four), kSmallBoxer);
}

// A COVERX file lists its reactions (5D) in an order of its own, which a
// covregrid run without cases (NCAS = 0) follows: it is kept, not replaced
// by the order in which the matrices name them.
TEST(CoverxWriter, KeepsTheOrderOfTheFilesReactionList) {
  Scratch scratch;
  CovarianceFile f = small_file();
  f.listed = {{2631, 2}, {2631, 1}};
  for (CoverxForm form : {CoverxForm::Text, CoverxForm::Binary}) {
    const bool binary = form == CoverxForm::Binary;
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string bytes = coverx_bytes(f, form);
    const CovarianceFile back = read_coverx(scratch.write("listed", bytes), binary);
    EXPECT_EQ(back.listed, f.listed);
    // Converted again, the same bytes.
    EXPECT_EQ(coverx_bytes(back, form), bytes);
  }
}

// Every value the writer put in a box comes back through the shared reader.
void expect_same_cases(const CovarianceFile& a, const CovarianceFile& b) {
  ASSERT_EQ(a.boundaries, b.boundaries);
  ASSERT_EQ(a.cases.size(), b.cases.size());
  for (std::size_t k = 0; k < a.cases.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k + 1));
    EXPECT_EQ(a.cases[k].MT, b.cases[k].MT);
    EXPECT_EQ(a.cases[k].MT1, b.cases[k].MT1);
    EXPECT_EQ(a.cases[k].covariance.values, b.cases[k].covariance.values);
    EXPECT_EQ(a.cases[k].row.values, b.cases[k].row.values);
    EXPECT_EQ(a.cases[k].column.values, b.cases[k].column.values);
  }
}

// 199 groups (the most a boundary box holds), no two elements alike: every
// matrix takes continuation boxes, as its values do not fit 880 to a box.
// Whole numbers, which every layout and a 4-byte real hold exactly.
CovarianceFile wide_file() {
  CovarianceFile f;
  f.path = "wide";
  const int G = 199;
  for (int g = 0; g <= G; ++g) f.boundaries.push_back(g + 1);
  std::vector<double> s(G);
  for (int g = 0; g < G; ++g) s[g] = g + 1;
  Matrix self(G), cross(G);
  for (int i = 0; i < G; ++i) {
    for (int j = 0; j < G; ++j) {
      self.at(i, j) = 1000 * std::max(i, j) + std::min(i, j) + 1;
      cross.at(i, j) = -(1000 * i + j + 1);
    }
  }
  f.cases.push_back(case_of(1, 18, 18, self, s, s));
  f.cases.push_back(case_of(2, 18, 102, cross, s, s));
  return f;
}

TEST(BoxerWriter, ContinuationBoxesAndEightDigitsComeBackExactly) {
  Scratch scratch;
  CovarianceFile wide = wide_file();
  const std::string text = boxer_text(wide, {});
  // Box headers of the self-covariance: LCONT 1, 2, ... then 0.
  int continued = 0;
  for (std::size_t at = 0; (at = text.find("\n3", at)) != std::string::npos; ++at) {
    if (text.substr(at + 69, 4) != "   0") ++continued;
  }
  EXPECT_GT(continued, 20);
  CovarianceFile back = in_memory(read_boxer(scratch.write("wide.boxer", text)));
  expect_same_cases(wide, back);
}

// 1000 groups: the 1001 boundaries and the 1000 deviations, no two alike,
// go on in continuation boxes as a matrix does; the matrix, constant on
// blocks of 20 groups but for its diagonal, codes each row in a few words.
// A row of more values than a box holds cannot go on in the next box: a
// matrix of 1000 groups with no two elements alike is refused.
TEST(BoxerWriter, AnyGroupCountWhereTheRowsFitABox) {
  Scratch scratch;
  const int G = 1000;
  CovarianceFile f;
  f.path = "large";
  for (int g = 0; g <= G; ++g) f.boundaries.push_back(g + 1);
  std::vector<double> s(G);
  Matrix self(G);
  for (int i = 0; i < G; ++i) {
    s[i] = i + 1;
    for (int j = 0; j < G; ++j) self.at(i, j) = i == j ? 2000 + i : 1 + (i / 20) * (j / 20);
  }
  f.cases.push_back(case_of(1, 18, 18, self, s, s));
  const std::string text = boxer_text(f, {});
  EXPECT_EQ(text.rfind("0 covtool", 0), 0u);
  EXPECT_EQ(text.substr(68, 4), "   1");  // the boundary box goes on
  CovarianceFile back = in_memory(read_boxer(scratch.write("large.boxer", text)));
  expect_same_cases(f, back);

  for (int i = 0; i < G; ++i) self.at(i, i + 1 < G ? i + 1 : 0) = -1 - i;
  f.cases[0].covariance = self;
  for (int j = 0; j < G; ++j) f.cases[0].covariance.at(0, j) = j + 1;
  try {
    boxer_text(f, {});
    ADD_FAILURE() << "no stop";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.text(),
              "large: cannot be written as BOXER: row 1 of the matrix 2631/18 2631/18 takes 1000 "
              "values and 1000 control words; a box holds at most 880 and 900, and a row does not "
              "continue in the next");
  }
}

TEST(CoverxWriter, BandsAndBlocksComeBackThroughTheSharedReader) {
  Scratch scratch;
  // 200 full columns are 40000 values: two blocks of at most 30000.
  CovarianceFile f = wide_file();
  f.boundaries.push_back(201);
  for (Case& c : f.cases) {
    Matrix m(200);
    for (int i = 0; i < 200; ++i) {
      for (int j = 0; j < 200; ++j) {
        m.at(i, j) = i < 199 && j < 199 ? c.covariance.at(i, j) : (i == j ? 0.5 : 0.0);
      }
    }
    c.covariance = m;
    c.row.values.push_back(0.5);
    c.column.values.push_back(0.5);
  }
  // A banded matrix: a column whose rows lie away from its diagonal, and an
  // empty column.
  Matrix banded(200);
  banded.at(150, 3) = 0.25;
  banded.at(160, 3) = 0.125;
  banded.at(7, 7) = 1;
  f.cases.push_back(case_of(3, 102, 102, banded, f.cases[0].row.values, f.cases[0].row.values));
  for (CoverxForm form : {CoverxForm::Binary, CoverxForm::Text}) {
    const bool binary = form == CoverxForm::Binary;
    SCOPED_TRACE(binary ? "binary" : "text");
    CovarianceFile back = in_memory(
        read_coverx(scratch.write(binary ? "f.bin" : "f.txt", coverx_bytes(f, form)), binary));
    if (binary) {
      expect_same_cases(f, back);
    } else {
      // The text form holds four digits (E12.4): 1042 (row 1, column 42
      // from 0) comes back as 1042, 198042 as 198000.
      ASSERT_EQ(back.cases.size(), 3u);
      EXPECT_EQ(back.cases[2].covariance.values, banded.values);
      EXPECT_EQ(back.cases[1].covariance.at(1, 41), -1042);
      EXPECT_EQ(back.cases[1].covariance.at(198, 41), -198000);
    }
  }
}

TEST(Npy, HeaderOfVersionOnePaddedToSixtyFourBytes) {
  const std::string v = npy_bytes(std::vector<double>{1.0, 2.0, 3.0}, {3});
  const std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (3,), }";
  // 10 + 57 + 1 bytes do not fit 64: the header takes 128, its length 118.
  ASSERT_EQ(v.size(), 128u + 24u);
  EXPECT_EQ(v.substr(0, 10), std::string("\x93NUMPY\x01\x00\x76\x00", 10));
  EXPECT_EQ(v.substr(10, header.size()), header);
  EXPECT_EQ(v.substr(10 + header.size()), std::string(128 - 11 - header.size(), ' ') + "\n" +
                                              std::string("\0\0\0\0\0\0\xf0\x3f", 8) +
                                              std::string("\0\0\0\0\0\0\x00\x40", 8) +
                                              std::string("\0\0\0\0\0\0\x08\x40", 8));
  const std::string m = npy_bytes(std::vector<double>(6, 0.0), {2, 3});
  EXPECT_NE(m.find("'shape': (2, 3), }"), std::string::npos);
  EXPECT_EQ(m.size(), 128u + 48u);
}

TEST(Recognise, EveryKindFromItsContentAndNothingElse) {
  Scratch scratch;
  const std::string top = COV_SOURCE_DIR;
  EXPECT_EQ(recognise(top + "/examples/files/fe56-6g.boxer"), FileKind::Boxer);
  EXPECT_EQ(recognise(top + "/examples/files/fe56-6g.coverx"), FileKind::CoverxText);
  EXPECT_EQ(recognise(top + "/examples/files/fe56-6g.coverx.bin"), FileKind::CoverxBinary);
  EXPECT_EQ(recognise(top + "/examples/u238-lanl30/u238-lanl30.errorr"), FileKind::EndfTape);
  // The name says nothing: a BOXER file called like a tape is BOXER.
  const std::string boxer =
      cov::testing::source_file("examples/u238-lanl30/u238-lanl30-corr.boxer");
  EXPECT_EQ(recognise(scratch.write("x.errorr", boxer)), FileKind::Boxer);
  EXPECT_EQ(recognise(top + "/README.md"), std::nullopt);
  EXPECT_EQ(recognise(scratch.write("empty", "")), std::nullopt);
}

// The reader takes the 33 bytes of the 0V items from a longer record: such a
// file is read as COVERX binary, and holds what the usual one holds.
TEST(Recognise, ACoverxBinaryFileWithALongerIdentificationRecord) {
  Scratch scratch;
  const std::string usual = cov::testing::source_file("examples/files/fe56-6g.coverx.bin");
  ASSERT_EQ(usual.substr(0, 4), std::string("\x21\0\0\0", 4));
  const std::string longer = std::string("\x22\0\0\0", 4) + usual.substr(4, 33) + " " +
                             std::string("\x22\0\0\0", 4) + usual.substr(41);
  const std::string path = scratch.write("longer.bin", longer);
  EXPECT_EQ(recognise(path), FileKind::CoverxBinary);
  const CovarianceFile a = read_covariance_file(scratch.write("usual.bin", usual));
  const CovarianceFile b = read_covariance_file(path);
  ASSERT_EQ(b.cases.size(), a.cases.size());
  for (std::size_t k = 0; k < a.cases.size(); ++k) {
    EXPECT_EQ(b.cases[k].covariance.values, a.cases[k].covariance.values);
  }
}

// An HDF5 file of absolute covariances is read as relative ones, each
// element divided by the two cross sections (worked here by hand); over a
// zero cross section only a 0 has a relative value, anything else is
// refused as a tape read with --absolute refuses it.
TEST(Hdf5Reading, AbsoluteCovariancesAreMadeRelativeWithTheCrossSections) {
  namespace h5 = cov::formats::hdf5;
  Scratch scratch;
  auto write = [&](const std::string& name, double corner) {
    const std::string path = scratch / name;
    h5::Writer w(path, name, {"u.errorr", "ENDF-6 tape", "", "absolute covariances"});
    h5::Material m;
    m.name = "U238";
    m.MAT = 9237;
    m.ZA = 92238;
    m.values = h5::Values::Absolute;
    m.energy = {1.0, 10.0, 100.0};
    m.reactions = {2, 102};
    w.material(m);
    w.cross_section(m, 2, std::vector<double>{0.0, 5.0});
    w.cross_section(m, 102, std::vector<double>{2.0, 4.0});
    h5::Block b;
    b.MT = 2;
    b.MAT1 = 9237;
    b.MT1 = 102;
    b.has_covariance = true;
    b.covariance_origin = "stored";
    b.row = b.column = h5::DeviationSource::Absent;
    w.covariance(m, b, std::vector<double>{corner, -0.0, 0.5, 1.0});  // row by row
    w.close();
    return path;
  };
  const CovarianceFile f = in_memory(read_covariance_file(write("absolute.h5", 0.0)));
  ASSERT_EQ(f.cases.size(), 1u);
  const Matrix& c = f.cases[0].covariance;
  EXPECT_EQ(f.cases[0].covariance_origin, Origin::FromAbsolute);
  EXPECT_EQ(c.at(0, 0), 0.0);             // MT 2 has no cross section in group 1
  EXPECT_TRUE(std::signbit(c.at(0, 1)));  // its -0 kept
  EXPECT_DOUBLE_EQ(c.at(1, 0), 0.5 / (5.0 * 2.0));
  EXPECT_DOUBLE_EQ(c.at(1, 1), 1.0 / (5.0 * 4.0));
  try {
    read_covariance_file(write("unrelatable.h5", 0.25));
    ADD_FAILURE();
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_NE(s.message().find("unrelatable.h5, dataset /U238/covariance/mf33/2/102: the "
                               "absolute covariance of MT 2 group 1 with MAT 9237, MT 102 group 1 "
                               "is 0.25, where the cross section of MT 2 is 0: it has no relative "
                               "value"),
              std::string::npos)
        << s.message();
  }
}

}  // namespace
}  // namespace cov::tool
