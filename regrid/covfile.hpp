// The covariance file of a file-input run, "cova.lib": a BOXER file (IBOX 0)
// or a COVERX file in text (IBOX 1) or binary form (IBOX -1), with the
// reader's working storage, kept for the whole run. covregrid asks it for the
// input group boundaries of the material once and for each case's standard
// deviations and matrix.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/boxer.hpp"
#include "formats/coverx.hpp"
#include "formats/group_limit.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

class CovarianceFile {
 public:
  // Opens `path` in the form IBOX names; a missing file ends the run.
  // Messages call the file `name`. A file with more groups than `limit`
  // allows ends the run with the reader's message.
  CovarianceFile(const std::string& path, const std::string& name, int IBOX, int unit,
                 formats::GroupLimit limit = {});

  // The IGO + 1 input boundaries of the material into X. A COVERX run with
  // NCAS = 0 also takes the material's reactions into MTS2 and NCAS. These
  // are the first reads of the file: a stop in them says, besides its
  // message, when the file looks like another kind than IBOX reads.
  void read_boundaries(const Material& material, CaseList& cases, int IGO, std::span<float> X,
                       TextOut& listing);

  // STD1, STD2 and COV of the case's reactions MT and MT1 on IGO groups;
  // false when the file holds no matrix for them (the reader has said so on
  // the listing).
  bool read_case(const Material& material, int IGO, InputCase& c, TextOut& listing);

  // Whether a case read so far found anything of reaction MT: its standard
  // deviations, or a matrix that has it on the rows or the columns.
  bool found_any_of(int MT) const;

 private:
  void found(int MT);

  bool read_boxer_case(const Material& material, int IGO, InputCase& c, TextOut& listing);
  formats::CoverxIo coverx_io(TextOut& listing);
  void read_file_boundaries(const Material& material, CaseList& cases, int IGO, std::span<float> X,
                            TextOut& listing);

  std::string path_, name_;
  int IBOX_;
  formats::GroupLimit limit_;
  std::unique_ptr<TextIn> text_;
  std::unique_ptr<BinaryIn> binary_;
  formats::BoxerState boxer_;
  formats::CoverxState coverx_;
  std::vector<float> scratch_;  // what a COVERX request returns besides what is asked for
  std::vector<int> found_;      // the reactions found_any_of() is true of
};

}  // namespace cov::regrid
