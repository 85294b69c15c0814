// covtool convert --to endf: the model as an ENDF-6 group-wise covariance
// tape in the standard form (endf/standard_tape.hpp), laid out as ERRORR and
// covregrid lay out theirs: the tape identification; per material MF1/MT451
// (HEAD with ZA, AWR and N1 = -11, the LIST of the NG + 1 boundaries in
// increasing energy), MF3 (one LIST of NG values per reaction: the cross
// sections where the input holds them, 1.0 in every group otherwise) and
// MF33 (per reaction, in increasing MT, a HEAD announcing its subsections,
// each a CONT with the partner's MAT (0: the same) and MT, then the rows that
// hold a value other than 0 from their first to their last such column, and
// always the last row); then MEND and TEND.
#pragma once

#include <string>

#include "records/text_io.hpp"
#include "tool/model.hpp"

namespace cov::tool {

// Writes the tape on `out`. Cases of unknown reactions or without a
// covariance end the command with status 1 before anything is written.
void write_tape(const CovarianceFile& file, TextOut& out);
// The same, as a text.
std::string tape_text(const CovarianceFile& file);

// A matrix element as a reader of that tape gets it back: seven significant
// digits (six or five where the exponent takes two or three columns).
double tape_value_as_read(double v);

}  // namespace cov::tool
