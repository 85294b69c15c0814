// The case file "cova.new.cases" that covregrid writes beside a binary
// library: which material and reactions each case of the library holds. A
// header line names the columns; then one line per case, in library order:
//
//   (I6,I6,F11.1,4I6,2X,A13,2X,A)
//   CASE, MAT, ZA, MT (rows), MT1 (columns), MODE, IGM, the input kind
//   ("BOXER", "COVERX", "COVERX binary", "cards"; and of covtool regrid
//   "ENDF-6 tape" and "library"; left-justified in 13 columns) and the run
//   title (trailing blanks dropped).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/text_io.hpp"

namespace cov::formats {

struct CaseLine {
  int CASE = 0;
  int MAT = 0;
  float ZA = 0;
  int MT = 0, MT1 = 0;
  int MODE = 0;
  int IGM = 0;
  std::string input;  // "BOXER", "COVERX", "COVERX binary", "cards", "ENDF-6 tape", "library"
  std::string title;
};

// The input kind of covregrid's IBOX: 0 BOXER, 1 COVERX, -1 COVERX binary,
// anything else cards.
std::string_view case_input_kind(int IBOX);

void write_case_header(TextOut& out);
void write_case_line(TextOut& out, const CaseLine& line);

// Reads a whole case file. A header line that is not the one written, a line
// that does not hold the fields, or an input kind not of the six ends the
// run with a message naming the file and the line.
std::vector<CaseLine> read_case_file(TextIn& in);

}  // namespace cov::formats
