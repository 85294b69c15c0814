// The covariance file of a covprobe run and the reader of its kind: the
// preparation read (the group boundaries, or the group count and the
// reaction list), then the self-covariance matrix of one reaction after
// another. It keeps the readers' working storage from the first read to the
// last.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/boxer.hpp"
#include "formats/coverx.hpp"
#include "formats/group_limit.hpp"
#include "probe/state.hpp"
#include "records/text_io.hpp"

namespace cov::probe {

class CaseReader {
 public:
  // Opens the file at `path` as unit 20 (a missing file ends the run).
  CaseReader(const std::string& path, const formats::GroupLimit& limit);

  // The largest order of a matrix: that of the group limit, 200 by default.
  int max_order() const { return limit_.max_groups.value_or(kMaxOrder); }

  // The first read of the file, for the material and the kind that the deck
  // names: the group boundaries (BOXER; IGO becomes their count minus 1) or
  // the check of the group count IGO and, with NCAS = 0, the reaction list
  // (COVERX). A file that looks like another kind than IBOX reads says so in
  // the stop's hint.
  void prepare(const Material& material, Controls& controls, CaseList& cases, TextOut& listing);

  // The self-covariance matrix of reaction MT into COV, the reader's lines to
  // `lines`; for BOXER input IGO becomes the order of the box. Returns false
  // when the case has no matrix (COVERX only; BOXER stops the run itself). COV
  // grows to hold what is stored, the values the reader does not store taking
  // `fill`.
  bool read(int MT, int& IGO, TextOut& lines, std::vector<double>& COV, double fill);

 private:
  void preparation_read(Controls& controls, CaseList& cases, TextOut& listing);

  std::string path_;
  std::unique_ptr<TextIn> file_;
  formats::GroupLimit limit_;
  int IBOX_ = 0;
  Material material_;
  // What the readers return besides the matrix, which is never looked at.
  std::vector<double> scratch_;
  formats::BoxerState boxer_;
  formats::CoverxState coverx_;
};

}  // namespace cov::probe
