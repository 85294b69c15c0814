// Writing a vector or a matrix as BOXER boxes (formats/boxer_cards.hpp).
// Control words compress runs: a positive word for elements equal to the one
// above each (above the first row of a box there is 0), a negative word with
// one value for equal elements, whichever covers more. A vector whose lists
// do not fit one box goes on in continuation boxes, each as many elements as
// its lists hold; a matrix goes on at the end of a row.
#pragma once

#include <span>
#include <string_view>

#include "formats/boxer_cards.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

// Writes `elements`, NROW x columns row by row as the reader's BoxerItem
// holds them, under the ITYPE, label, keys, value layout NVF and shape of
// `header`: NCOL 1 a vector of NROW values, NCOL 0 a symmetric NROW x NROW
// matrix of which the upper triangle is written, NCOL otherwise the columns.
// NVAL, NCTL, the control layout NCF (the narrowest with a blank before each
// word) and LCONT are the writer's. A matrix row whose lists do not fit one
// box ends the run (status 1) with a message naming `file`.
void write_boxer_item(TextOut& out, const BoxerHeader& header, std::span<const double> elements,
                      std::string_view file);

}  // namespace cov::formats
