// The BOXER covariance reader: finds a vector or a matrix in a BOXER text file
// (header card, value list, control list per box; continuation boxes) and
// decodes it. Both programs carry it: covregrid with a found flag and
// single-precision output, covprobe with a search that goes on from where the
// previous request left the file and double-precision output.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "records/text_io.hpp"
#include "records/words.hpp"

namespace cov::readers {

inline constexpr int kBoxerMaxGroups = 200;
inline constexpr int kBoxerMaxValues = 880;
inline constexpr int kBoxerMaxControls = 900;

// The fields of a header card.
struct BoxerHeader {
  int ITYPE = 0;
  std::string label;  // 35 characters, read and not used
  int MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  int NVAL = 0, NVF = 0, NCTL = 0, NCF = 0, LCONT = 0, NROW = 0, NCOL = 0;
};

// Working storage of the reader, kept by the program for the whole run.
struct BoxerState {
  std::vector<float> decoded = std::vector<float>(kBoxerMaxGroups * kBoxerMaxGroups);
  std::vector<float> values = std::vector<float>(kBoxerMaxValues);
  std::vector<int> controls = std::vector<int>(kBoxerMaxControls);
  BoxerHeader header;
  std::string first_label, continuation_label;
  std::string FMTV, FMTC;
  bool rewound_once = false;  // covprobe search
};

// What was found: the shape of the box (rows, and columns as decoded).
struct BoxerFound {
  int NROW = 0;
  int ncol = 0;
};

struct BoxerIo {
  TextIn& file;       // unit 20
  TextOut& listing;   // unit 6
};

// covregrid: IFLAG = 0 when found (OUT filled), 1 when not found (OUT untouched,
// the not-found message written). MAT = 0 stops the run. A result that does not
// fit OUT (leading dimension NDIM) stops the run with a message; nothing is
// written outside OUT.
BoxerFound boxr(BoxerState& state, const BoxerIo& io, int ITYPE, int MAT, int MT, int MAT1,
                int MT1, int NDIM, RealView OUT, int& IFLAG);

// covprobe: NDIM is read as the leading dimension and returned holding the NROW
// of the box found; a request not found stops the run.
void boxr(BoxerState& state, const BoxerIo& io, int ITYPE, int MAT, int MT, int MAT1, int MT1,
          int& NDIM, std::span<double> OUT);

// The layouts of the value lines and of the control lines of a header.
void setfor(int NVF, int NCF, TextOut& NOUT, std::string& FMTV, std::string& FMTC);

}  // namespace cov::readers
