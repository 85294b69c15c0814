// The ENDF-6 records of a tape, as typed values, and the writer that puts
// them on a text unit. Every line holds 66 columns of data and, in columns
// 67-80, the MAT, MF and MT of its section and a sequence number.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "records/text_io.hpp"

namespace cov::endf {

// The material, file and section a line belongs to. A line of MT 0 closes a
// section (SEND), of MF 0 a file (FEND), of MAT 0 a material (MEND) and of
// MAT -1 the tape (TEND).
struct Section {
  int MAT = 0, MF = 0, MT = 0;
  bool operator==(const Section&) const = default;
};

// A TEXT record: 66 characters; the tape identification (TPID) is one.
struct Text {
  std::string text;
};

// A CONT record (a HEAD is one too): two reals and four integers.
template <class Real>
struct BasicCont {
  Real C1 = 0, C2 = 0;
  int L1 = 0, L2 = 0, N1 = 0, N2 = 0;
};

// A LIST record: a CONT whose N1 is NPL, the number of values B that follow
// it, six to a line.
template <class Real>
struct BasicList {
  Real C1 = 0, C2 = 0;
  int L1 = 0, L2 = 0, N2 = 0;
  std::vector<Real> B;

  int NPL() const { return static_cast<int>(B.size()); }
};

// covregrid's tapes hold 4-byte reals; tapes read, and the tapes of the
// standard form, 8-byte reals.
using Cont = BasicCont<float>;
using List = BasicList<float>;
using WideCont = BasicCont<double>;
using WideList = BasicList<double>;

// A real split for its 11 columns: mantissa f, exponent sign s and exponent
// magnitude e (the system's cxfp).
struct SplitReal {
  float f = 0;
  char s = '+';
  int e = 0;
};
SplitReal cxfp(float x);

// Writes records one after another on a text unit, numbering the lines of
// each material from the sequence number it is given. The section of the
// lines to come is set with at(); the closing lines change it as their
// fields say (a SEND leaves MT 0, and so on).
//
// Reals are written as this system's tapes hold them: C1 and C2 of a CONT as
// F8.5 with a two-column exponent (" 2.60560+ 4"), the values of a data line
// as F9.6 with a one-column exponent (" 1.234000+2"), or as F8.5 with two
// columns for exponents of 10 and above (" 3.50000+12").
class TapeWriter {
 public:
  // A null unit stands for unit 0: nothing is written, and the sequence
  // numbers and the section go on as if it were.
  explicit TapeWriter(TextOut* unit) : unit_(unit) {}

  // The tape is written front to back from its start: a rewind (the
  // system's repoz) is only possible before its first line.
  void rewind() const;

  void at(const Section& section) { section_ = section; }
  // The sequence number of the next line.
  void number_from(int NS) { NS_ = NS; }
  const Section& section() const { return section_; }
  int sequence() const { return NS_; }

  void write(const Text& record);
  // A CONT in a section whose MAT, MF or MT says it is a closing line is
  // written as that closing line.
  void write(const Cont& record);
  void write(const List& record);
  // One data line of 1 to 6 values (the system's lineio).
  void write_line(std::span<const float> values);

  void send();  // asend
  void fend();  // afend
  void mend();  // amend
  void tend();  // atend

 private:
  void closing_line();
  void head_line(const Cont& head);
  void next_sequence();

  TextOut* unit_;
  Section section_;
  int NS_ = 0;
};

}  // namespace cov::endf
