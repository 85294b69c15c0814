// The covregrid driver: the control cards, the files, the pool, the group
// structures and the case loop of one run.
#pragma once

#include <string>

#include "records/text_io.hpp"
#include "regrid/pool.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

inline constexpr int kPoolWords = 1000000;
inline constexpr int kPoolIds = 20;

// One run of covregrid: the deck and the listing it is given, and what it
// holds from card 1 to its end (tests look at it after the run).
struct RegridState {
  RegridState(TextIn& deck, TextOut& listing) : deck(deck), listing(listing) {}

  TextIn& deck;      // unit 5
  TextOut& listing;  // unit 6
  MainIo mainio;
  std::string TIT = std::string(80, ' ');  // the run title, card 1
  Controls controls;
  Material material;
  CaseList cases;
  Grid grid;
  InputCase input;
  UnionCase on_union;
  OutputCase output;
  Pool pool;  // the bookkeeping of the arrays above
};

// Runs covregrid on s.deck, listing to s.listing, with "cova.lib" and
// "cova.new" in `folder`. A fatal condition ends it with a cov::Stop;
// "cova.new" is replaced only when the run reaches its normal end.
void covregrid(RegridState& s, const std::string& folder);

}  // namespace cov::regrid
