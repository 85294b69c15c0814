// The result listing of a case, and a run's records of the binary covariance
// library (formats/library.hpp).
#pragma once

#include <string_view>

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

// C1 and C2 of case ICAS for MODE 0 to 2; other modes write nothing here.
void write_case(BinaryOut& library, const Controls& controls, int ICAS, std::string_view TIT2,
                const OutputCase& out);

}  // namespace cov::regrid
