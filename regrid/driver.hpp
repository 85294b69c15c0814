// The covregrid driver: the control cards, the files, the pool, the group
// structures and the case loop of one run.
#pragma once

#include <string>
#include <vector>

#include "formats/group_limit.hpp"
#include "records/text_io.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// What one run of covregrid holds from card 1 to its end (tests look at it
// after the run).
struct RegridState {
  MainIo mainio;
  std::string TIT = std::string(80, ' ');  // the run title, card 1
  Controls controls;
  Material material;
  CaseList cases;
  Grid grid;
  InputCase input;
  UnionCase on_union;
  OutputCase output;
  // Lines for standard error after a normal end (regrid/notices.hpp).
  std::vector<std::string> notices;
};

// The units a run reads its deck from (unit 5) and lists on (unit 6).
struct RunUnits {
  TextIn& deck;
  TextOut& listing;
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

// The words of the pool: 1,000,000, or, for a run that allows N groups, at
// least as many as the header, the table and the nineteen arrays take when
// IGO and IGM are N and the union grid has all their 2N + 2 boundaries.
long long pool_words(const formats::GroupLimit& limit);

// Runs covregrid into `s`, reading the deck and listing on `units`, with the
// files of `files` and the group limit `limit` (--max-groups). A fatal
// condition ends it with a cov::Stop; the library is replaced only when the
// run reaches its normal end.
void covregrid(RegridState& s, const RunUnits& units, const RunFiles& files,
               const formats::GroupLimit& limit = {});
inline void covregrid(RegridState& s, const RunUnits& units, const std::string& folder,
                      const formats::GroupLimit& limit = {}) {
  covregrid(s, units, RunFiles::in(folder), limit);
}

}  // namespace cov::regrid
