// Writing an ENDF-6 tape in the standard form of the format, which readers
// of other codes parse: every real in 11 columns as a mantissa of seven
// significant digits and a signed exponent without the letter E
// (" 1.302000+4", "-2.500000-1", " 1.30200+14"), the four integers of a
// CONT in I11, and the sequence numbers of the format: each section's lines
// numbered from 1 (and from 1 again after 99998), its SEND line 99999, the
// FEND, MEND and TEND lines and the tape identification 0. covregrid's own tapes keep their form
// (TapeWriter).
#pragma once

#include <span>

#include "endf/records.hpp"
#include "records/text_io.hpp"

namespace cov::endf {

class StandardTapeWriter {
 public:
  explicit StandardTapeWriter(TextOut& out) : out_(out) {}

  // The section of the lines to come; its numbering starts at 1.
  void at(const Section& section);
  const Section& section() const { return section_; }

  // The tape identification line: 66 characters, MAT 1, MF 0, MT 0, NS 0.
  void identification(const Text& text);
  void write(const WideCont& record);
  void write(const WideList& record);

  void send();  // MT 0, NS 99999
  void fend();  // MF 0, NS 0
  void mend();  // MAT 0, NS 0
  void tend();  // MAT -1, NS 0

 private:
  void closing_line(int NS);
  // The sequence number of the next line: from 1 again after 99998, as
  // five columns hold no more and 99999 marks a SEND line.
  void next_line();
  void data_line(std::span<const double> values);

  TextOut& out_;
  Section section_;
  int NS_ = 1;
};

// A real in the 11 columns of the standard form. A value that is not finite
// ends the run: the form has no field for it.
std::string standard_real(double x);

}  // namespace cov::endf
