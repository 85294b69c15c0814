// The ENDF-6 covariance tape of covregrid (MODE 3 and 4): the group-wise
// covariances of the run's material, written case by case. The tape is
// opened at the first case (identification, file 1 with the group
// boundaries, file 3 with the reaction list) and closed at the last.
#pragma once

#include <span>
#include <string>
#include <utility>

#include "endf/records.hpp"
#include "records/text_io.hpp"

namespace cov::endf {

// The material of a case: its MAT number, ZA and atomic weight ratio.
struct Material {
  int MAT = 0;
  float ZA = 0, AWR = 0;
};

// One case as the tape takes it.
struct CovarianceCase {
  int ICAS = 0;  // from 1; the last one of MTS closes the tape
  Material material;
  std::span<const int> MTS, MTS2;  // the run's case list, NCAS pairs
  int IGM = 0;                     // output groups
  std::span<const float> matrix;   // IGM x IGM, column by column, highest group first
  std::span<const float> XF;       // the IGM + 1 output boundaries, highest first
};

// The reactions of a case as the tape numbers them: a second reaction of 0
// is the first one (a diagonal case), and 1018 is written as 118.
struct TapeReactions {
  int MT = 0, MT1 = 0;
};

class CovarianceTape {
 public:
  // A new tape begins with its identification line (`identification`, 66
  // blanks for covregrid); `append` continues an earlier tape (positioned
  // before its closing lines) with a new material.
  CovarianceTape(TextOut* unit, bool append, std::string identification = std::string(66, ' '))
      : tape_(unit), append_(append), identification_(std::move(identification)) {}

  // Writes the case's file 33 records (the tape's opening first at case 1,
  // its closing lines after the last case) and returns the case's reactions
  // as the tape numbers them.
  TapeReactions write(const CovarianceCase& c);

  const TapeWriter& tape() const { return tape_; }

 private:
  void open(const CovarianceCase& c);
  void write_rows(const CovarianceCase& c);
  void close();

  TapeWriter tape_;
  bool append_;
  std::string identification_;
  bool opened_ = false;
  int reactions_ = 0;      // R, the length of the file 3 reaction list
  int heads_written_ = 0;  // file 33 HEADs written so far (for NL)
  List row_;               // the LIST being written, kept for its storage
};

}  // namespace cov::endf
