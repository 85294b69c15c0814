// The sensitivity data file (SDF) of a transport code's sensitivity run, in
// its text form: a header (title, group count, profile counts, the response
// value and its deviation), the group boundaries, then one profile per
// nuclide, reaction and part of the model (its identifiers, integrated
// values, and the sensitivities and their standard deviations per group),
// and a trailer of free text. Groups run as the file has them: group 1 is
// the highest in energy, and the boundaries decrease.
//
//   line 1       title                                             (A80)
//   line 2       NG, " number of neutron groups"                   (I10,A)
//   line 3       profiles, "   number of sensitivity profiles",
//                region-integrated profiles, " are region integrated"
//                                                                  (I10,A,I12,A)
//   line 4       response, " +/-", its deviation, label            (F10.6,A,F11.6,2X,A)
//   line 5       "energy boundaries:"
//   then         NG + 1 boundaries, eV, decreasing                 (1P5E14.6)
//   per profile  nuclide, reaction, ZA, MT                         (A13,A17,I10,I12)
//                unit, region                                      (2I7,A50)
//                two reals, two integers, kept as read             (1P2E14.6,2I7)
//                integrated values (SdfIntegrated)                 (1P5E14.6)
//                NG sensitivities, then NG standard deviations     (1P5E14.6)
//   trailer      one blank line, then free text to the end
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/text_io.hpp"

namespace cov::formats {

// Line 4: the response whose sensitivities the file holds.
struct SdfResponse {
  double value = 0, deviation = 0;
  std::string label;  // "k-eff from the forward case", trimmed
  // The response is the multiplication factor (its label names k-eff).
  bool is_keff() const;
};

// The energy-integrated values of a profile (its fourth line).
struct SdfIntegrated {
  double sensitivity = 0, deviation = 0;  // the sum of the group sensitivities
  double absolute_sum = 0;                // the sum of their magnitudes
  // The sum of the group sensitivities whose sign is opposite to the
  // integrated one, and its deviation.
  double opposite_sum = 0, opposite_deviation = 0;
};

struct SdfProfile {
  std::string nuclide;   // "u-235", "c", trimmed
  std::string reaction;  // "total", "n,gamma", "chi", trimmed
  int ZA = 0, MT = 0;    // MT 1018 is chi, 452 nubar
  // The part of the model the profile belongs to: both 0 for the whole model
  // (region-integrated); otherwise the set of one part, a negative unit in
  // the files seen.
  int unit = 0, region = 0;
  // The third line, whose meaning the files do not state (zeros in every
  // file seen): kept so that a file is written back as it was read.
  std::array<double, 2> third_reals{};
  std::array<int, 2> third_integers{};
  SdfIntegrated integrated;
  // Per group, group 1 (the highest energy) first: relative sensitivities
  // (dR/R per dsigma/sigma) and their standard deviations.
  std::vector<double> sensitivities, deviations;
  long line = 0;  // the line of its first line in the file, for messages

  bool region_integrated() const { return unit == 0 && region == 0; }
};

struct SdfFile {
  std::string title;  // trimmed
  int NG = 0;
  int region_integrated = 0;  // the count of line 3
  SdfResponse response;
  std::vector<double> boundaries;  // NG + 1, eV, decreasing
  std::vector<SdfProfile> profiles;
  std::vector<std::string> trailer;  // the lines after the blank line, as they stand
};

// Whether `line` is the second line of a file: the group count in columns
// 1-10 and the text after it. What tells the file from others.
bool sdf_groups_line(std::string_view line);

// Reads a whole file. A line that is not what its place in the file needs, a
// count of the header that the file does not hold (groups, boundaries,
// profiles, region-integrated profiles), a value that is not a finite number
// and a negative deviation end the run (status 2) with one line: the file,
// the line, the column and what was expected there. Memory grows with what
// the file holds, never with what its header claims.
SdfFile read_sdf(TextIn& in);

// Writes the file in the layout read_sdf reads; what read_sdf read from a
// file is written back to the same bytes.
void write_sdf(TextOut& out, const SdfFile& file);

}  // namespace cov::formats
