// covtool convert --to boxer: the model as a BOXER file that covregrid and
// covprobe read like any other. Per material its boundary box (ITYPE 0);
// then per reaction, in the order the cases name them, its cross sections
// (ITYPE 1, where the input holds them, zeros too), its relative standard
// deviations (ITYPE 2, where the input stores them) and its self-covariance;
// then its covariances with the other reactions. Self-covariances that are
// symmetric are written as symmetric boxes (NCOL = 0, the upper triangle); a
// null matrix (every element +0) is not written. The boxes are coded by formats/boxer_writer.hpp.
// The groups run from the lowest energy up, as the model's.
#pragma once

#include <string>

#include "records/text_io.hpp"
#include "tool/model.hpp"

namespace cov::tool {

struct BoxerOptions {
  // Significant digits of the values, 3 to 8: value layout code digits + 6,
  // (1P5E14.7) for 8, (1P8E10.3) for 4. Correlations with 4 digits take
  // code 7, (11F7.4).
  int digits = 8;
  // ITYPE 4 correlation boxes in place of ITYPE 3 relative covariances.
  bool correlations = false;
  // ITYPE 2 boxes for the deviations that the file does not store, derived
  // from the covariances; without it only stored deviations are written.
  bool derived_deviations = false;
};

// Writes the file on `out`. A file that BOXER cannot hold (more groups than
// the 9999 rows of a box, a MAT or MT number wider than its field, cases of
// unknown reactions, a case without the matrix asked for) ends the command
// with status 1 before anything is written; so does a matrix row whose lists do not fit one box,
// when the writer comes to it (the command then leaves no output file).
void write_boxer(const CovarianceFile& file, const BoxerOptions& options, TextOut& out);
// The same, as a text.
std::string boxer_text(const CovarianceFile& file, const BoxerOptions& options);

// A matrix element as a reader of that file gets it back: rounded to the
// layout's digits, a 4-byte real.
double boxer_value_as_read(double v, const BoxerOptions& options);

}  // namespace cov::tool
