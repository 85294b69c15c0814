// Reading an ENDF-6 formatted tape front to back as typed records. Columns
// 67-75 (MAT, MF, MT) say which section a line belongs to; the sequence
// numbers of columns 76-80 are not looked at, as writers number lines in
// several ways and some wrap. Reals are read in every form ENDF-6 tapes hold
// ("1.302000+4", " 1.30200+ 4", "11.2252718", "1.302E+04").
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "endf/records.hpp"
#include "records/text_io.hpp"

namespace cov::endf {

class TapeReader {
 public:
  explicit TapeReader(TextIn& in);

  bool at_end() { return in_.at_end(); }
  // The section of the next line, which stays to be read.
  Section peek();

  // The next line as a TEXT record (the tape identification).
  Text text(Section& section);
  // The next line as a CONT (or HEAD) record.
  WideCont cont(Section& section);
  // The next line as the head of a LIST, then its data lines, which must
  // belong to the same section. A head whose NPL is negative or above
  // `most` ends the run before anything is read for it.
  WideList list(Section& section, int most);
  // The NPL values on the data lines after a LIST head read as a CONT.
  std::vector<double> values(const Section& section, int NPL);
  // The same, appended to `to`.
  void append_values(const Section& section, int NPL, std::vector<double>& to);
  // The same lines read and checked as they would be read, their values not
  // kept (fields of the standard form not even converted).
  void pass_values(const Section& section, int NPL);
  // The same, but the value at `taken` (from 0, below NPL) is read and
  // returned: a self-covariance's diagonal from a row not kept.
  double pass_values(const Section& section, int NPL, int taken);
  // Passes the lines up to and including the SEND line (MT 0) of `section`.
  void skip_section(const Section& section);

  // The number of the line read last, and where the next one begins.
  long line() const { return in_.record_number(); }
  std::uint64_t offset() const { return in_.offset(); }
  const std::string& name() const { return in_.name(); }
  // Ends the run: "FILE, line N: what".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  // Values that are `passed` are only checked, except the one at `taken`.
  void read_values(const Section& section, std::span<double> values, bool passed,
                   std::size_t taken);

  // Columns 67-75 as writers write `section`, kept for the next lines.
  const std::array<char, 9>& text_of(const Section& section);

  TextIn& in_;
  Section texted_;  // whose text text_ is: the section read last
  std::array<char, 9> text_;
  std::vector<double> passed_;  // where values passed over are read when they must be
};

}  // namespace cov::endf
