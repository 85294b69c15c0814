// What a covregrid run holds, split by what each routine reads and changes:
// the controls of card 2, the material, the case list, the group structures,
// the case being regrouped (on the input, union and output groups) and the
// units. The names are those of the listing and the messages.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace cov::regrid {

// Length of the case list and the largest number of cases of a run.
inline constexpr int maxmt = 1000;

// Card 2: the control parameters, read-only once read (NSW1 = 2 makes IGM
// 175 as it is read).
struct Controls {
  int IGO = 0, IGM = 0, IBOX = 0, NSW1 = 0, IPRT = 0, MODE = 0, NLIB = 0, IDEBUG = 0;

  // The matrices come from "cova.lib" (BOXER, COVERX text or binary), not
  // from the cards of the deck.
  bool file_input() const { return IBOX == 0 || IBOX == 1 || IBOX == -1; }
  bool debug() const { return IDEBUG != 0; }
};

// The material: MATD and ZA of card 3, either one derived from the other,
// the atomic weight ratio AWR, and MATZA, the material the COVERX reader is
// asked for. Card input reads MATD and AWR again with every case.
struct Material {
  float ZA = 0, AWR = 0;
  int MATD = 0, MATZA = 0;
};

// The case list: case k (from 1) pairs reactions MTS(k) and MTS2(k).
struct CaseList {
  int NCAS = 0;
  std::array<int, maxmt> MTS{}, MTS2{};
};

// The group structures: the IGO input groups (boundaries X, lethargies XOL,
// IGO1 of each), the IGM output groups (XF, XNL, IGM1 of each) and their
// union grid (XU, XUNL, NUB boundaries, NU groups) with its maps: IG, the
// input group of each union group (negative where the union group ends
// inside it), and IC, the number of union groups of each output group from
// union group IST on. Read-only once readin has built it.
struct Grid {
  int IGO = 0, IGM = 0, IGO1 = 0, IGM1 = 0, NUB = 0, NU = 0, IST = 0;
  std::vector<float> X, XF, XU, XOL, XNL, XUNL;
  std::vector<int> IG, IC;
};

// The case being regrouped on the input groups: relative covariances COV and
// correlations CORR (IGO x IGO, column by column), standard deviations STD1
// and STD2 of its two reactions; its reactions; ITYP, the layout of a card
// case (0 for file input); and TIT2, the title of a card case. A case title
// that is never read stays 80 zero bytes, which is what the library records
// then hold.
struct InputCase {
  int MT = 0, MT1 = 0;
  int ITYP = 0;
  std::string TIT2 = std::string(80, '\0');
  std::vector<float> COV, CORR, STD1, STD2;

  bool self_covariance() const { return MT == MT1; }
};

// The case on the union grid (NU groups).
struct UnionCase {
  std::vector<float> UCOR, UST1, UST2;
};

// The case on the output groups (IGM groups): what the library holds.
struct OutputCase {
  std::vector<float> NCOV, NCOR, NST1, NST2;
};

// The unit numbers of the run.
struct MainIo {
  int input = 5;
  int output = 6;
  int library = 10;
  int covfile = 20;
};

}  // namespace cov::regrid
