// What an ENDF-6 group-wise covariance tape holds: covregrid's MODE 3 and 4
// tapes and the output of NJOY2016's ERRORR. Per material: MF1/MT451, a HEAD
// (ZA, AWR, N1 = -11) and a LIST of the NG + 1 group boundaries in
// increasing energy; MF3, one LIST of NG group values per reaction; MF33, per
// reaction a HEAD announcing NL subsections, each a CONT naming the partner
// material (0: the same) and reaction and NG, then the rows as LIST records
// (NPL values from column J1 in L2, the row in N2) up to the last row, which
// is always given; rows and columns not given are zero. Sections of other
// files (MF 31, 34, 35, ...) are passed over.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/text_io.hpp"

namespace cov::endf {

// One MF33 subsection as a dense matrix, rows and columns in tape order
// (group 1 the lowest energy): row g, column h (from 0) at g * NG + h.
struct GroupwiseMatrix {
  int MT = 0;
  int MAT1 = 0;  // 0: the section's own material
  int MT1 = 0;
  long line = 0;  // the line of its CONT
  std::vector<double> values;
};

struct GroupwiseMaterial {
  int MAT = 0;
  double ZA = 0, AWR = 0;
  int format_flag = 0;             // L1 of the MF1/MT451 HEAD (ERRORR: 6, the evaluation's format)
  double temperature = 0;          // C1 of its LIST of boundaries, K
  std::vector<double> boundaries;  // NG + 1, as the tape holds them
  std::vector<std::pair<int, std::vector<double>>> group_values;  // MF3: MT and NG values
  std::vector<GroupwiseMatrix> matrices;                          // MF33, in tape order
  std::vector<int> files_passed;  // MF of the sections passed over, each once

  int groups() const { return boundaries.empty() ? 0 : static_cast<int>(boundaries.size()) - 1; }
};

struct GroupwiseTape {
  std::string identification;  // the text of the tape identification line
  // Each MF1/MT451 section begins a material; a tape that covregrid appended
  // to holds the same MAT more than once.
  std::vector<GroupwiseMaterial> materials;
};

// Reads the tape to its TEND line or its end. A line that does not fit,
// or a tape that is not group-wise, ends the run naming the file and the
// line (status 2).
GroupwiseTape read_groupwise_tape(TextIn& in);

}  // namespace cov::endf
