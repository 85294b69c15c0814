// covtool info: what a covariance file holds, as a short listing.
#pragma once

#include "records/text_io.hpp"
#include "tool/model.hpp"

namespace cov::tool {

// The kind and what the file says it holds, the title, the materials, the
// group structure and the named structure it is, the cross sections, the
// notes of the reader, and one line per case: its reactions, where its
// deviations, covariance and correlation came from, whether a
// self-covariance is symmetric, the largest |correlation|.
void write_info(TextOut& out, const CovarianceFile& file);

}  // namespace cov::tool
