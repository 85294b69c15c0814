// The run state of covregrid: the shared records /var/, /err/, /tit/,
// /mainio/ and /debug/, the units, the work-array pool, and what the readers,
// and the regrouping keep between their calls. One RegridState
// is one run; tests build a fresh one.
#pragma once

#include <array>
#include <string>

#include "readers/boxer.hpp"
#include "readers/coverx.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "regrid/pool.hpp"

namespace cov::regrid {

// Length of the case list and the largest number of cases of a run.
inline constexpr int maxmt = 1000;

// /var/: control parameters and grid counts.
struct Var {
  int IGO = 0, IGM = 0, NCAS = 0, NSW1 = 0, ITYP = 0, NLIB = 0, IPRT = 0, MODE = 0;
  int NU = 0, IGO1 = 0, IGM1 = 0, NUB = 0, IST = 0, IBOX = 0;
};

// /err/: material identification and the case list.
struct Err {
  float ZA = 0, AWR = 0;
  int MATD = 0, MATZA = 0;
  std::array<int, maxmt> MTS{}, MTS2{};
};

// /tit/: run title (card 1) and case title (card input). A case title that is
// never read stays 80 zero bytes, which is what the library records then hold.
struct Tit {
  std::string TIT = std::string(80, ' ');
  std::string TIT2 = std::string(80, '\0');
};

// /mainio/: unit numbers.
struct MainIo {
  int input = 5;
  int output = 6;
  int second = 0;  // second message unit of the pool; 0 is none
  int library = 10;
  int covfile = 20;
};

// /debug/
struct Debug {
  int IDEBUG = 0;
};

// The open units of the run. The deck and the listing are always there; the
// library is text (MODE 3 and 4) or binary; the covariance file is text
// (IBOX 0 and 1) or binary (IBOX -1) or absent (card input).
struct Units {
  TextIn* deck = nullptr;
  TextOut* listing = nullptr;
  TextOut* library_text = nullptr;
  BinaryOut* library_binary = nullptr;
  TextIn* covfile_text = nullptr;
  BinaryIn* covfile_binary = nullptr;
};

inline constexpr int kPoolWords = 1000000;
inline constexpr int kPoolIds = 20;

struct RegridState {
  Var var;
  Err err;
  Tit tit;
  MainIo mainio;
  Debug debug;
  Units units;
  Pool pool{kPoolWords};

  readers::BoxerState boxer;
  readers::CoverxState coverx;
  int mesa_IFL = 0;  // the stale IFL that the collapse trace shows

  PoolIo pool_io() { return PoolIo{*units.listing, nullptr}; }
};

}  // namespace cov::regrid
