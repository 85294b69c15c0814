// Structures of more than 200 groups behind --max-groups, whole runs of the
// three programs: the real U-238 data regridded onto 1200 groups and back,
// and a generated 1000-group file read by covregrid and covprobe as BOXER
// (through covtool convert, with continuation boxes) and as COVERX.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/boxer.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "run_program.hpp"
#include "scratch_folder.hpp"

namespace {

using cov::testing::ProgramRun;
using cov::testing::read_file;
using cov::testing::run_program;
using cov::testing::source_file;
using cov::testing::write_file;

// covtool with these arguments in `folder`; its exit status.
int covtool(const std::string& folder, const std::string& arguments) {
  const std::string command =
      "cd '" + folder + "' && '" COVTOOL "' " + arguments + " > covtool.out 2> covtool.err";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// ---------------------------------------------------------------------------
// covregrid's binary library (MODE 1): the title, the output structure, then
// per case its identification and NST1, NST2 and NCOV.

std::int32_t int_at(const std::string& bytes, std::size_t at) {
  std::uint32_t w = 0;
  std::memcpy(&w, bytes.data() + at, 4);
  return static_cast<std::int32_t>(w);
}

float real_at(const std::string& bytes, std::size_t at) {
  return std::bit_cast<float>(int_at(bytes, at));
}

std::vector<std::string> records_of(const std::string& file) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 8 <= file.size();) {
    const std::size_t n = static_cast<std::size_t>(int_at(file, at));
    records.push_back(file.substr(at + 4, n));
    at += n + 8;
  }
  return records;
}

struct LibraryCase {
  std::vector<float> NST1, NST2, NCOV;
};

struct Library {
  std::vector<float> XF;
  std::vector<LibraryCase> cases;
};

Library library_of(const std::string& file) {
  const std::vector<std::string> records = records_of(file);
  Library lib;
  const std::size_t IGM = static_cast<std::size_t>(int_at(records.at(1), 0));
  for (std::size_t k = 0; k <= IGM; ++k) lib.XF.push_back(real_at(records[1], 4 + 4 * k));
  for (std::size_t r = 3; r < records.size(); r += 2) {
    LibraryCase c;
    std::size_t at = 0;
    for (std::vector<float>* v : {&c.NST1, &c.NST2, &c.NCOV}) {
      const std::size_t n = v == &c.NCOV ? IGM * IGM : IGM;
      for (std::size_t k = 0; k < n; ++k, at += 4) v->push_back(real_at(records[r], at));
    }
    lib.cases.push_back(c);
  }
  return lib;
}

// Every value of `got` equals the one of `want` within `relative`.
void expect_near(const std::vector<float>& got, const std::vector<float>& want, double relative,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  int differ = 0;
  for (std::size_t k = 0; k < got.size(); ++k) {
    const double a = got[k], b = want[k];
    if (std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b))) continue;
    if (++differ <= 5) ADD_FAILURE() << what << " element " << k << ": " << a << " against " << b;
  }
  EXPECT_EQ(differ, 0) << what;
}

// The shortest decimal text that reads back as v.
std::string shortest(float v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Free-form cards of `values`, eight a card.
std::string cards(const std::vector<float>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += " " + shortest(values[k]);
    if (k % 8 == 7 || k + 1 == values.size()) text += "\n";
  }
  return text;
}

// ---------------------------------------------------------------------------
// The option

TEST(ManyGroups, GroupCountsOutsideOneTo9999AreRefusedBeforeTheRun) {
  for (const char* program : {COVREGRID, COVPROBE}) {
    for (const char* value : {"0", "10000", "-5", "many"}) {
      SCOPED_TRACE(std::string(program) + " --max-groups " + value);
      ProgramRun run = run_program(program, "", {}, {}, {}, std::string("--max-groups ") + value);
      EXPECT_EQ(run.status, 2);
      const std::string name = std::filesystem::path(program).filename().string();
      EXPECT_EQ(run.errors, name + ": --max-groups: Value " + value + " not in range 1 to 9999 (" +
                                name + " --help lists the options)\n");
      EXPECT_EQ(run.listing, "");
      EXPECT_EQ(run.files(), (std::vector<std::string>{"deck", "errors", "listing"}));
    }
  }
}

// ---------------------------------------------------------------------------
// U-238 (LANL 30 groups) onto 1200 groups and back

const std::string kU238 = "examples/u238-lanl30/u238-lanl30-relcov.boxer";
constexpr int kFine = 40;  // fine groups per group

// The 31 boundaries of the file, from the highest energy down, as covregrid
// reads them.
std::vector<float> lanl30_boundaries() {
  auto file = cov::TextIn::from_memory(source_file(kU238), "cova.lib", 20);
  cov::TextOut listing;
  cov::formats::BoxerState state;
  std::vector<float> X(31);
  cov::formats::boxr_regrid(state, {*file, listing}, {0, 9237, 0, 0, 0}, {X, 31});
  return X;
}

// Every group split into 40 of equal lethargy width; the 31 boundaries stay.
std::vector<float> split(const std::vector<float>& X) {
  std::vector<float> fine;
  for (std::size_t g = 0; g + 1 < X.size(); ++g) {
    fine.push_back(X[g]);
    const double ratio = static_cast<double>(X[g + 1]) / X[g];
    for (int k = 1; k < kFine; ++k) {
      fine.push_back(static_cast<float>(X[g] * std::pow(ratio, static_cast<double>(k) / kFine)));
    }
  }
  fine.push_back(X.back());
  return fine;
}

// A covregrid deck of the reactions 2, 18 and 102 of U-238 (six cases) from
// a BOXER file of IGO groups onto the output energies given, MODE 1.
std::string u238_deck(const std::string& title, int IGO, const std::vector<float>& XF) {
  return title + "\n " + std::to_string(IGO) + " " + std::to_string(XF.size() - 1) +
         " 3 0 1 0 1 0 0\n 9237 0.0 2 18 102\n" + cards(XF);
}

TEST(ManyGroups, U238OntoTwelveHundredGroupsAndBackIsTheDirectRun) {
  const std::vector<float> X = lanl30_boundaries();
  const std::vector<float> fine = split(X);
  ASSERT_EQ(fine.size(), 1201u);
  ASSERT_TRUE(std::is_sorted(fine.rbegin(), fine.rend()));
  const std::string relcov = source_file(kU238);

  ProgramRun onto = run_program(COVREGRID, u238_deck("U-238 ONTO 1200 GROUPS", 30, fine), relcov,
                                {}, {}, "--max-groups 1200");
  ASSERT_EQ(onto.status, 0) << onto.errors;
  ASSERT_EQ(covtool(onto.folder, "convert cova.new --to boxer -o fine.boxer"), 0)
      << read_file(onto.folder + "/covtool.err");
  const std::string fine_boxer = read_file(onto.folder + "/fine.boxer");

  ProgramRun back = run_program(COVREGRID, u238_deck("U-238 BACK ONTO 30 GROUPS", 1200, X),
                                fine_boxer, {}, {}, "--max-groups 1200");
  ASSERT_EQ(back.status, 0) << back.errors;
  ProgramRun direct = run_program(COVREGRID, u238_deck("U-238 ONTO 30 GROUPS", 30, X), relcov);
  ASSERT_EQ(direct.status, 0) << direct.errors;

  const Library got = library_of(back.file("cova.new"));
  const Library want = library_of(direct.file("cova.new"));
  EXPECT_EQ(got.XF, want.XF);
  ASSERT_EQ(got.cases.size(), 6u);
  ASSERT_EQ(want.cases.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE("case " + std::to_string(k + 1));
    expect_near(got.cases[k].NST1, want.cases[k].NST1, 1e-5, "NST1");
    expect_near(got.cases[k].NST2, want.cases[k].NST2, 1e-5, "NST2");
    expect_near(got.cases[k].NCOV, want.cases[k].NCOV, 1e-5, "NCOV");
  }
}

// ---------------------------------------------------------------------------
// A generated 1000-group file

constexpr int kGroups = 1000;

// The relative covariance matrix of MAT 9228, MT 18: blocks of 20 groups
// with deviations of 1 to 6 percent, correlated between blocks as 0.8 to the
// power of their distance, and an uncorrelated part on the diagonal; four
// significant digits, as files hold them.
std::vector<float> generated_matrix() {
  auto four_digits = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", v);
    return std::strtof(text, nullptr);
  };
  const int n = kGroups;
  std::vector<float> C(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int bi = i / 20, bj = j / 20;
      const double si = 0.01 + 0.001 * bi, sj = 0.01 + 0.001 * bj;
      double c = si * sj * std::pow(0.8, std::abs(bi - bj));
      if (i == j) c += 1e-5 * (1 + i % 7);
      C[static_cast<std::size_t>(j) * n + i] = four_digits(c);
    }
  }
  return C;
}

// The matrix as a COVERX text file: boundaries from 20 MeV down to 1E-5 eV,
// the deviations, and the full bands in blocks of 30 groups (30000 values).
std::string generated_coverx(const std::vector<float>& C) {
  const int n = kGroups;
  cov::TextOut out;
  write(out, "(A11,A6,1X,A12,1X,I6)", {" 0V COVERX ", "GEN   ", "1000 GROUPS ", 1});
  write(out, "(A4,7I6)", {" 1D ", n, n, 0, 0, 1, 1, 0});
  std::vector<float> bounds;
  for (int g = 0; g <= n; ++g) bounds.push_back(static_cast<float>(2e7 * std::pow(5e-13, g / 1e3)));
  const cov::Layout reals("(A4,5E12.4/(6E12.4))"), ints("(A4,11I6/(12I6))");
  write(out, reals, {" 3D ", std::span<const float>(bounds)});
  write(out, ints, {" 5D ", 9228, 18, 0});
  std::vector<float> deviations(2 * static_cast<std::size_t>(n), 0.0f);
  for (int g = 0; g < n; ++g) {
    deviations[n + g] = std::sqrt(C[static_cast<std::size_t>(g) * n + g]);
  }
  write(out, reals, {" 6D ", std::span<const float>(deviations)});
  const int per_block = 30;
  const int blocks = (n + per_block - 1) / per_block;
  write(out, "(A4,5I6)", {" 7D ", 9228, 18, 9228, 18, blocks});
  std::vector<int> bands;
  for (int g = 1; g <= n; ++g) bands.insert(bands.end(), {n, g});
  for (int b = 0; b < blocks; ++b) bands.push_back(std::min(per_block, n - b * per_block));
  write(out, ints, {" 8D ", std::span<const int>(bands)});
  for (int first = 0; first < n; first += per_block) {
    const std::size_t from = static_cast<std::size_t>(first) * n;
    const std::size_t count = static_cast<std::size_t>(std::min(per_block, n - first)) * n;
    write(out, reals, {" 9D ", std::span<const float>(C).subspan(from, count)});
  }
  return out.text();
}

// The generated file as COVERX text and, through covtool convert, as BOXER.
struct GeneratedFiles {
  std::string coverx, boxer;
};

const GeneratedFiles& generated_files() {
  static const GeneratedFiles files = [] {
    GeneratedFiles f;
    f.coverx = generated_coverx(generated_matrix());
    cov::testing::ScratchFolder scratch;
    write_file(scratch / "gen.coverx", f.coverx);
    if (covtool(scratch.path, "convert gen.coverx --to boxer -o gen.boxer") == 0) {
      f.boxer = read_file(scratch / "gen.boxer");
    }
    return f;
  }();
  return files;
}

// The header cards of the boxes of ITYPE `type`.
std::vector<std::string> headers(const std::string& boxer, char type) {
  std::vector<std::string> found;
  for (std::size_t at = 0; at < boxer.size();) {
    const std::size_t end = boxer.find('\n', at);
    const std::string line = boxer.substr(at, end - at);
    if (line.size() == 80 && line[0] == type && line.substr(36, 5) == " 9228") {
      found.push_back(line);
    }
    at = end + 1;
  }
  return found;
}

TEST(ManyGroups, AThousandGroupBoxerFileHasContinuationBoxes) {
  const GeneratedFiles& f = generated_files();
  ASSERT_FALSE(f.boxer.empty());
  // LCONT (columns 69-72) is not 0 in every box of a vector or matrix but its last.
  for (char type : {'0', '2', '3'}) {
    SCOPED_TRACE(type);
    const std::vector<std::string> boxes = headers(f.boxer, type);
    ASSERT_GT(boxes.size(), 1u);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      EXPECT_EQ(boxes[k].substr(68, 4) == "   0", k + 1 == boxes.size()) << boxes[k];
    }
  }
}

const std::string kRegridDeck =
    "GENERATED 1000 GROUPS ONTO VITAMIN-J 175\n"
    " 1000 175 1 IBOX 2 0 1 0 0\n"
    " 9228 0.0 18\n";

std::string regrid_deck(int IBOX) {
  std::string deck = kRegridDeck;
  return deck.replace(deck.find("IBOX"), 4, std::to_string(IBOX));
}

TEST(ManyGroups, CovregridReadsAThousandGroupsAsBoxerAndAsCoverxWithTheOption) {
  const GeneratedFiles& f = generated_files();
  ASSERT_FALSE(f.boxer.empty());
  ProgramRun boxer = run_program(COVREGRID, regrid_deck(0), f.boxer, {}, {}, "--max-groups 1000");
  ASSERT_EQ(boxer.status, 0) << boxer.errors;
  ProgramRun coverx = run_program(COVREGRID, regrid_deck(1), f.coverx, {}, {}, "--max-groups 1000");
  ASSERT_EQ(coverx.status, 0) << coverx.errors;
  EXPECT_EQ(boxer.file("cova.new"), coverx.file("cova.new"));
  // The deviations of 1 to 6 percent, collapsed.
  const Library lib = library_of(boxer.file("cova.new"));
  ASSERT_EQ(lib.cases.size(), 1u);
  for (float s : lib.cases[0].NST1) {
    EXPECT_GT(s, 0.01f);
    EXPECT_LT(s, 0.06f);
  }
}

TEST(ManyGroups, WithoutTheOptionAThousandGroupsEndAsBefore) {
  const GeneratedFiles& f = generated_files();
  ASSERT_FALSE(f.boxer.empty());
  // covregrid's pool of 1,000,000 words holds no 1000 x 1000 matrix: the
  // six arrays before COV take words 67 to 4774.
  for (int IBOX : {0, 1}) {
    SCOPED_TRACE(IBOX);
    ProgramRun regrid = run_program(COVREGRID, regrid_deck(IBOX), IBOX == 0 ? f.boxer : f.coverx);
    EXPECT_EQ(regrid.status, 1);
    EXPECT_TRUE(
        regrid.listing.ends_with("\n ***ERROR IN RESERV***STORAGE EXCEEDED.\n"
                                 "    NEED   4775 MORE WORDS FOR ID COV .\n"
                                 " ***FATAL\n"))
        << regrid.listing;
    EXPECT_FALSE(regrid.has_file("cova.new"));
  }
  // covprobe's readers refuse the file.
  ProgramRun boxer = run_program(COVPROBE, "GENERATED\n 0 0 1 0\n 9228 0.0 18\n", f.boxer);
  EXPECT_EQ(boxer.status, 1);
  EXPECT_TRUE(boxer.listing.ends_with("\n ***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS 200\n"))
      << boxer.listing;
  ProgramRun coverx = run_program(COVPROBE, "GENERATED\n 1000 0 1 1\n 9228 0.0 18\n", f.coverx);
  EXPECT_EQ(coverx.status, 1);
  EXPECT_TRUE(
      coverx.listing.ends_with("\n *** error message from rdcvx ***\n"
                               " number of energy group was exceeded.\n"
                               " maxgrp=   200   ngroup=  1000   nngrup=  1000\n"))
      << coverx.listing;
}

TEST(ManyGroups, CovprobeChecksAThousandGroupMatrixAsBoxerAndAsCoverx) {
  const GeneratedFiles& f = generated_files();
  ASSERT_FALSE(f.boxer.empty());
  ProgramRun boxer = run_program(COVPROBE, "GENERATED\n 0 0 1 0\n 9228 0.0 18\n", f.boxer, {}, {},
                                 "--max-groups 1000");
  ASSERT_EQ(boxer.status, 0) << boxer.errors;
  ProgramRun coverx = run_program(COVPROBE, "GENERATED\n 1000 0 1 1\n 9228 0.0 18\n", f.coverx, {},
                                  {}, "--max-groups 1000");
  ASSERT_EQ(coverx.status, 0) << coverx.errors;
  // The COVERX reader opens the listing with its line for the pair (9228, 0).
  const std::string line =
      " MAT/MT on the COVERX file:        9228          0          0          0\n";
  std::string coverx_listing = coverx.listing;
  const std::size_t at = coverx_listing.find(line);
  ASSERT_NE(at, std::string::npos) << coverx_listing;
  EXPECT_EQ(coverx_listing.erase(at, line.size()), boxer.listing);
  // Eigenvalue numbers of four digits do not fit their I3 field. The blocks
  // give 50 eigenvalues; the 950 of the uncorrelated part lie within the
  // tolerance of 1E-4 of the trace.
  EXPECT_NE(boxer.listing.find(" K(999)="), std::string::npos);
  EXPECT_NE(boxer.listing.find(" K(***)="), std::string::npos);
  EXPECT_TRUE(
      boxer.listing.ends_with(" Positive= 50   Negative=  0   Zero=950\n"
                              "\n"
                              " TRACE =   1.438    Posit.EV:   1.438    Negative EV:   0.000\n"
                              " This matrix is Positive \n"))
      << boxer.listing;
}

}  // namespace
