// The ENDF-6 record layer: tape identification, CONT/HEAD lines, LIST records
// with their data lines, and the SEND, FEND, MEND and TEND lines, each with
// MAT, MF, MT and a sequence number in columns 67-80.
#pragma once

#include <array>
#include <span>

#include "records/text_io.hpp"

namespace cov::endf {

// The record head /cont/.
struct Cont {
  float C1 = 0, C2 = 0;
  int L1 = 0, L2 = 0, N1 = 0, N2 = 0;
  int MAT = 0, MF = 0, MT = 0, NS = 0;
};

// The line buffer /line/: the values of the next data line.
struct Line {
  int n = 0;
  std::array<float, 6> values{};
};

// /util/: the page size of a LIST.
struct Util {
  int npage = 306;
};

struct EndfState {
  Cont cont;
  Line line;
  Util util;
};

// `unit` null stands for unit 0: nothing is written (the routines still
// update the record head as they would).
void repoz(TextOut* unit);
void tpidio(EndfState& s, TextOut* unit, std::span<const char> a /* 66 characters */);
void contio(EndfState& s, TextOut* unit, std::span<float> a, int& nb, int& nw);
void listio(EndfState& s, TextOut* unit, std::span<float> a, int& nb, int& nw);
void moreio(EndfState& s, TextOut* unit, std::span<float> a, int& nb, int& nw);
void lineio(EndfState& s, TextOut* unit);
void asend(EndfState& s, TextOut* unit);
void afend(EndfState& s, TextOut* unit);
void amend(EndfState& s, TextOut* unit);
void atend(EndfState& s, TextOut* unit);
// Splits x into a mantissa f, an exponent sign s and an exponent magnitude e.
void cxfp(float x, float& f, char& s, int& e);

}  // namespace cov::endf
