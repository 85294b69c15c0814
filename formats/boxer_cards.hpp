// The cards of a BOXER file. A box is a header card, then NVAL values on
// value lines and NCTL control words on control lines; the header card names
// the layouts of those lines by a code each (NVF 7 to 14, NCF 1 to 6):
//
//   header  (I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)
//           ITYPE, a label of 35 characters, MAT, MT, MAT1, MT1,
//           NVAL, NVF, NCTL, NCF, LCONT, NROW, NCOL
//   codes   1 (80I1)   2 (40I2)    3 (26I3)      4 (20I4)     5 (16I5)
//           6 (13I6)   7 (11F7.4)  8 (10F8.5)    9 (1P8E9.2) 10 (1P8E10.3)
//          11 (1P7E11.4)          12 (1P6E12.5) 13 (1P6E13.6) 14 (1P5E14.7)
//
// The reader and the writer both go through these.
#pragma once

#include <string>
#include <string_view>

#include "records/layout.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

// The working storage of the reader holds this many values and control words
// of one box; a box of the writer holds no more.
inline constexpr int kBoxerMaxValues = 880;
inline constexpr int kBoxerMaxControls = 900;
// NROW and NCOL are I4 fields.
inline constexpr int kBoxerMostRows = 9999;

// The fields of a header card.
struct BoxerHeader {
  int ITYPE = 0;
  std::string label;  // 35 characters, read and not used
  int MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  int NVAL = 0, NVF = 0, NCTL = 0, NCF = 0, LCONT = 0, NROW = 0, NCOL = 0;
};

// Reads the header card at the current position; false at the end of the file.
bool read_boxer_header(TextIn& file, BoxerHeader& h);
// Writes `h` as a header card, its label cut or padded to 35 characters.
void write_boxer_header(TextOut& out, const BoxerHeader& h);

// The codes of the value lines and of the control lines.
constexpr bool boxer_value_code(int NVF) { return NVF >= 7 && NVF <= 14; }
constexpr bool boxer_control_code(int NCF) { return NCF >= 1 && NCF <= 6; }

// The layout of a code (1 to 14), as a 12-character text ("(1P8E10.3)  ").
LayoutLiteral boxer_layout_literal(int code);
std::string_view boxer_layout_text(int code);
inline const Layout& boxer_layout(int code) { return layout(boxer_layout_literal(code)); }

}  // namespace cov::formats
