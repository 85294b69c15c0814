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

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "records/text_io.hpp"

namespace cov::endf {

// One row of an MF33 subsection as the tape gives it: NPL values of row g
// from column J1 (both from 1).
struct GroupwiseRow {
  int g = 0, J1 = 0, NPL = 0;
};

// One MF33 subsection as the tape holds it: its rows, each with its values,
// in tape order (group 1 the lowest energy); rows and columns not given are
// zero. The rows take the room of the values the tape gives, whatever NG is.
struct GroupwiseMatrix {
  int MAT = 0;  // the section's material
  int MT = 0;
  int MAT1 = 0;  // 0: the section's own material
  int MT1 = 0;
  int NG = 0;
  long line = 0;             // the line of its CONT
  std::uint64_t offset = 0;  // where that line begins, for reading it again
  std::vector<GroupwiseRow> rows;
  std::vector<double> values;  // the values of the rows, one row after the other
  // Of a self-covariance (the section's own material and reaction): the NG
  // elements (g, g), whether or not its rows are kept; empty otherwise.
  std::vector<double> diagonal;

  bool self() const { return (MAT1 == 0 || MAT1 == MAT) && MT1 == MT; }
  // As a dense NG x NG matrix, row by row: row g, column h (from 0) at g * NG + h.
  std::vector<double> dense() const;
  // The rows given hold no value other than 0.
  bool null() const;
  // What the rows take in memory.
  std::size_t bytes() const { return rows.size() * sizeof(GroupwiseRow) + values.size() * 8; }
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
// a tape that is not group-wise, or an MF3 section repeated (in one
// material, or with other values where the material begins again) ends the
// run naming the file and the line (status 2).
GroupwiseTape read_groupwise_tape(TextIn& in);

// The same, with a say in what is kept: the rows of the subsections that
// `wanted` names (MAT, MT, MAT1 and MT1, the partner's material as the tape
// gives it), while all the rows kept take at most `most_bytes`. Another
// subsection stays in the material's list without its rows and values
// (read_groupwise_subsection() reads them again), its values checked and
// passed as they are read. Memory then follows what is kept.
struct KeptRows {
  std::function<bool(int MAT, int MT, int MAT1, int MT1)> wanted;
  std::size_t most_bytes = 0;
};
GroupwiseTape read_groupwise_tape(TextIn& in, const KeptRows& kept);

// The subsection that the reading met at `at` (its offset, line, section
// and NG), read again with the same checks: of a tape that has not changed
// since, the same rows.
GroupwiseMatrix read_groupwise_subsection(TextIn& in, const GroupwiseMatrix& at);

}  // namespace cov::endf
