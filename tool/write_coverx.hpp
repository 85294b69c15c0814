// covtool convert --to coverx: the model as a COVERX file that covregrid (text
// and binary form) and covprobe (text form) read like any other: 0V, 1D, 2D
// (the title, when there is one), 3D (the boundaries from the highest energy
// down, as the file keeps its groups), 5D (one pair per reaction, in the
// order of the input's own list, else the order the cases name them), one 6D
// per pair (the cross sections where the input holds them, else zeros, then
// the relative standard deviations), and 7D, 8D, 9D per case: each column of
// the relative covariance as a band from its first to its last row that is
// not +0, the diagonal always inside it, and the
// columns in blocks of at most 30000 values (what covprobe holds).
#pragma once

#include <string>

#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "tool/model.hpp"

namespace cov::tool {

enum class CoverxForm { Text, Binary };

// Writes the text form on `text`, or the binary form on `binary`. A file that
// COVERX cannot hold (more than 200 groups, 900 reactions or 710 matrices,
// cases of unknown reactions, a case without a covariance) ends the command
// with status 1 before anything is written.
void write_coverx(const CovarianceFile& file, TextOut& text);
void write_coverx(const CovarianceFile& file, BinaryOut& binary);
// Either form, as bytes.
std::string coverx_bytes(const CovarianceFile& file, CoverxForm form);

// A matrix element as a reader of that form gets it back: a 4-byte real,
// of four digits in the text form (E12.4).
double coverx_value_as_read(double v, CoverxForm form);

}  // namespace cov::tool
