// The result listing of a case, and the records of a run's outputs: the
// binary covariance library (formats/library.hpp) and the ENDF-6 tape
// (endf/covout.hpp). covtool writes a regridding's outputs through the same
// functions.
#pragma once

#include <span>
#include <string_view>

#include "endf/covout.hpp"
#include "formats/library.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// A run that starts a binary library (MODE 0 to 2, NLIB 0) writes its header.
inline bool new_binary_library(const Controls& c) {
  return formats::library_mode(c.MODE) && c.NLIB == 0;
}

// H1 (the run title) and H2 (the output group structure).
void write_header(BinaryOut& library, std::string_view TIT, const Grid& grid);

// The interpolated correlations and covariances of a case (IPRT not 0).
void list_output(const OutputCase& out, int IGM, TextOut& listing);

// A case without a matrix: every value of the output case 0.
void clear_output(OutputCase& out);

// C1 and C2 of case ICAS for MODE 0 to 2 on IGM groups; other modes write
// nothing here.
void write_case(BinaryOut& library, int MODE, int IGM, int ICAS, std::string_view TIT2,
                const OutputCase& out);

// Case ICAS of the run's case list (MTS, MTS2) on the tape: its covariances
// (MODE 3) or correlations (MODE 4), on the output groups of the grid. The
// reactions as the tape numbers them come back.
endf::TapeReactions write_tape_case(endf::CovarianceTape& tape, int MODE, int ICAS,
                                    const endf::Material& material, std::span<const int> MTS,
                                    std::span<const int> MTS2, const Grid& grid,
                                    const OutputCase& out);

}  // namespace cov::regrid
