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

// The files of a run: the covariance file (read for file input) and the
// library (written), with the names that messages give them.
struct RunFiles {
  std::string covariance_file = "cova.lib";
  std::string covariance_file_name = "cova.lib";
  std::string library = "cova.new";
  std::string library_name = "cova.new";

  // "cova.lib" and "cova.new" in `folder`.
  static RunFiles in(const std::string& folder) {
    return {folder + "/cova.lib", "cova.lib", folder + "/cova.new", "cova.new"};
  }
};

// Runs covregrid on s.deck, listing to s.listing, with the files of `files`.
// A fatal condition ends it with a cov::Stop; the library is replaced only
// when the run reaches its normal end.
void covregrid(RegridState& s, const RunFiles& files);
inline void covregrid(RegridState& s, const std::string& folder) {
  covregrid(s, RunFiles::in(folder));
}

}  // namespace cov::regrid
