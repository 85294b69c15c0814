// The cases read ahead of their regrouping give the run exactly what reading
// them in turn gives: each case's arrays, material, case list and listing
// lines, and a stop in the case where it comes, whatever the case layout and
// the input; a run that ends early ends the reading too.
#include "regrid/case_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "files.hpp"
#include "regrid/covfile.hpp"
#include "regrid_fixture.hpp"

namespace cov::regrid {
namespace {

using fixture::Bench;
using fixture::lines;

// What a run sees of its cases, case after case, in one text: each case's
// result, the material and case list entries its reading leaves, every
// array the run looks at and the listing so far; the stop that ends it.
std::string read_cases(Bench& b, CovarianceFile* file, bool ahead) {
  RegridState& s = b.s;
  const int IGO = s.controls.IGO;
  std::ostringstream seen;
  const CaseSources sources{s.controls, *b.deck, b.listing, file};
  try {
    CaseReader reader(sources, s.material, s.cases, s.input, ahead);
    for (int ICAS = 1; ICAS <= s.cases.NCAS; ++ICAS) {
      const bool found = reader.read(ICAS, s.material, s.cases, s.input);
      const std::size_t k = static_cast<std::size_t>(ICAS - 1);
      seen << "case " << ICAS << (found ? " found" : " not found") << ", MATD " << s.material.MATD
           << ", AWR " << s.material.AWR << ", MTS " << s.cases.MTS[k] << "/" << s.cases.MTS2[k]
           << ", MT " << s.input.MT << "/" << s.input.MT1 << ", ITYP " << s.input.ITYP
           << ", title '" << s.input.TIT2 << "'\n";
      if (!found) continue;
      const std::size_t n = static_cast<std::size_t>(IGO);
      for (const std::vector<float>* v : {&s.input.COV, &s.input.CORR}) {
        for (std::size_t e = 0; e < n * n; ++e) seen << " " << (*v)[e];
        seen << "\n";
      }
      for (std::size_t g = 0; g < n; ++g) seen << " " << s.input.STD1[g] << "/" << s.input.STD2[g];
      seen << "\n";
    }
  } catch (const Stop& stop) {
    seen << "stop: " << stop.message() << "\n";
  }
  return seen.str() + "listing:\n" + b.listing.text();
}

// ---- card input --------------------------------------------------------------

// A card case of MAT `MAT` on two groups: title, identification (MT 1 and
// MT2), ITYP and its data.
std::string card_case(int MAT, const std::string& MT2, int ITYP, const std::string& data) {
  return lines({"CASE OF MAT " + std::to_string(MAT), " " + std::to_string(MAT) + " 233.0 1 " + MT2,
                " 0.0 " + std::to_string(ITYP)}) +
         data;
}

const std::string kNoEntries = "   0   0  0.00E+00   0   0  0.00E+00   0   0  0.00E+00";

// Four cases, each of another layout, material and reactions; the third
// leaves its MT2 as 0.
const std::vector<std::string> kCardCases = {
    card_case(9228, "0", 3, lines({" 0.04 0.01", " 0.02 0.09"})),
    card_case(9229, "2", 0,
              lines({"   1   1  4.00E-02   1   2  1.00E-02   2   2  9.00E-02   0   0  0.00E+00"})),
    card_case(9230, "0", 1,
              lines({"    10.00000    20.00000", "  1  2 0.500" + kNoEntries.substr(0, 12)})),
    card_case(9231, "4", 5, lines({" 10 20", " 30 40", " 1 0.5", " 0.25 1"})),
};

std::unique_ptr<Bench> card_run(const std::string& deck, int IPRT) {
  auto b = std::make_unique<Bench>(deck);
  RegridState& s = b->s;
  s.controls.IGO = 2;
  s.controls.IGM = 1;
  s.controls.IBOX = 2;
  s.controls.IPRT = IPRT;
  s.cases.NCAS = 4;
  for (std::size_t k = 0; k < 4; ++k) s.cases.MTS[k] = s.cases.MTS2[k] = 1;
  s.material.MATD = 9228;
  b->size_arrays();
  return b;
}

struct CardDeck {
  const char* name;
  std::string deck;
  const char* stop;  // in what read_cases gives, or empty for none
};

// Test names show the deck's name, not its bytes.
void PrintTo(const CardDeck& d, std::ostream* os) { *os << d.name; }

class CardCasesAhead : public ::testing::TestWithParam<CardDeck> {};

TEST_P(CardCasesAhead, GiveWhatReadingInTurnGives) {
  const CardDeck& d = GetParam();
  for (int IPRT : {0, 1}) {
    auto in_turn = card_run(d.deck, IPRT);
    auto ahead = card_run(d.deck, IPRT);
    const std::string expected = read_cases(*in_turn, nullptr, false);
    EXPECT_EQ(read_cases(*ahead, nullptr, true), expected) << "IPRT " << IPRT;
    if (*d.stop) {
      EXPECT_NE(expected.find(d.stop), std::string::npos);
    } else {
      EXPECT_NE(expected.find("case 4 found, MATD 9231"), std::string::npos);
    }
  }
}

std::string all_cards(std::size_t from, std::size_t to) {
  std::string deck;
  for (std::size_t k = from; k < to; ++k) deck += kCardCases[k];
  return deck;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, CardCasesAhead,
    ::testing::Values(CardDeck{"EveryLayout", all_cards(0, 4), ""},
                      CardDeck{"ALayoutOutside0To5InTheThirdCase",
                               all_cards(0, 2) + card_case(9230, "0", 7, "") + kCardCases[3],
                               "stop: INPUT ERROR: case 3: ITYP = 7"},
                      CardDeck{"TheDeckEndingInTheThirdCase",
                               all_cards(0, 2) + lines({"CASE", " 9230 233.0"}),
                               "stop: end of input on unit 5"},
                      CardDeck{"ANumberThatIsNoneInTheSecondCase",
                               kCardCases[0] +
                                   card_case(9229, "2", 3, lines({" 0.04 0.01", " 0.02 O.09"})) +
                                   all_cards(2, 4),
                               "stop: invalid real number 'O.09'"}),
    [](const ::testing::TestParamInfo<CardDeck>& info) { return std::string(info.param.name); });

// A run that ends while a case is read ahead (here after its first case)
// ends the reading: nothing waits.
TEST(CasesAhead, EndWithTheRun) {
  auto b = card_run(all_cards(0, 4), 0);
  const CaseSources sources{b->s.controls, *b->deck, b->listing, nullptr};
  {
    CaseReader reader(sources, b->s.material, b->s.cases, b->s.input, true);
    EXPECT_TRUE(reader.read(1, b->s.material, b->s.cases, b->s.input));
  }
  EXPECT_EQ(b->s.material.MATD, 9228);
}

// ---- file input ----------------------------------------------------------------

// The BOXER file of the U-238 example (seven reactions, 28 cases) as covregrid
// reads it; `broken`, when not empty, replaces its first occurrence of `at`.
class BoxerRun {
 public:
  BoxerRun(const std::string& at = {}, const std::string& broken = {}) : b_(std::string()) {
    std::string text = testing::read_file(COV_SOURCE_DIR + std::string(kFile));
    if (!at.empty()) text.replace(text.find(at), at.size(), broken);
    folder_.write("cova.lib", text);
    file_ = std::make_unique<CovarianceFile>(folder_.path + "/cova.lib", "cova.lib", 0, 20);
    RegridState& s = b_.s;
    s.controls.IGO = 30;
    s.controls.IGM = 1;
    s.controls.IBOX = 0;
    s.material.MATD = s.material.MATZA = 9237;
    s.cases.NCAS = 8;  // a reaction of which the file holds nothing among them
    const int MT[] = {1, 2, 4, 16, 17, 18, 102, 103};
    std::copy(std::begin(MT), std::end(MT), s.cases.MTS2.begin());
    expand_case_list(s.cases, b_.listing);
    b_.size_arrays();
    std::vector<float> X(31);
    file_->read_boundaries(s.material, s.cases, 30, X, b_.listing);
  }

  std::string read(bool ahead) { return read_cases(b_, file_.get(), ahead); }

 private:
  static constexpr const char* kFile = "/examples/u238-lanl30/u238-lanl30-relcov.boxer";
  fixture::ScratchFolder folder_;
  Bench b_;
  std::unique_ptr<CovarianceFile> file_;
};

TEST(BoxerCasesAhead, GiveWhatReadingInTurnGives) {
  const std::string expected = BoxerRun().read(false);
  EXPECT_EQ(BoxerRun().read(true), expected);
  EXPECT_NE(expected.find("case 36 not found"), std::string::npos);
}

TEST(BoxerCasesAhead, StopInTheCaseWhoseBoxIsBad) {
  // The header card of the matrix of MT 2 and 4 names a value layout that
  // does not exist: the search of case 3 (MT 1 and 4, not on the file) is
  // the first to pass it.
  const std::string header = "lanl-30 grp 9237   2 9237   4 289 10";
  const std::string bad = "lanl-30 grp 9237   2 9237   4 289 99";
  const std::string expected = BoxerRun(header, bad).read(false);
  EXPECT_EQ(BoxerRun(header, bad).read(true), expected);
  EXPECT_NE(expected.find("case 2 found"), std::string::npos);
  EXPECT_EQ(expected.find("case 3 "), std::string::npos);
  EXPECT_NE(expected.find("stop: ***ERROR IN SETFOR***NVF (= 99)"), std::string::npos);
}

}  // namespace
}  // namespace cov::regrid
