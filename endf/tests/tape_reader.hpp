// A small reader of the ENDF-6 record layout for the tests: it takes a
// group-wise covariance tape apart line by line (CONT, LIST, SEND, FEND, MEND,
// TEND), checks that every line has 80 columns, that the MAT, MF and MT fields
// of every line belong to the record being read and that the sequence numbers
// run on without a gap, and gives back what the tape holds. Fields are read
// with the project's layout engine, which takes the ENDF real form (a sign
// directly before the exponent) as any real field. Any fault throws.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "endf/tests/endf_lines.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"

namespace cov::endf::testing {

struct Tail {
  int MAT = 0, MF = 0, MT = 0, NS = 0;
};

// A CONT line, or the head of a LIST with its values.
struct Record {
  double C1 = 0, C2 = 0;
  int L1 = 0, L2 = 0, N1 = 0, N2 = 0;
  std::vector<double> values;
};

class TapeReader {
 public:
  TapeReader(const std::string& text, int first_NS) : lines_(lines_of(text)), NS_(first_NS) {}

  bool done() const { return at_ >= lines_.size(); }

  // The tail of the next line, not yet taken.
  Tail peek() const {
    if (done()) fail("end of tape");
    return tail_of(lines_[at_]);
  }
  bool next_is_blank() const {
    return !done() && lines_[at_].substr(0, 66) == std::string(66, ' ');
  }

  std::string text_line(int MAT, int MF, int MT) { return take(MAT, MF, MT).substr(0, 66); }

  Record cont(int MAT, int MF, int MT) {
    std::string line = take(MAT, MF, MT);
    if (line.substr(0, 66) == std::string(66, ' ')) fail("a closing line where a CONT was due");
    Record r;
    auto in = TextIn::from_memory(line, "tape", 10);
    read(*in, "(2E11.0,4I11)", {r.C1, r.C2, r.L1, r.L2, r.N1, r.N2});
    return r;
  }

  Record list(int MAT, int MF, int MT) {
    Record r = cont(MAT, MF, MT);
    if (r.N1 < 0) fail("negative NPL");
    while (static_cast<int>(r.values.size()) < r.N1) {
      std::string line = take(MAT, MF, MT);
      int n = std::min(6, r.N1 - static_cast<int>(r.values.size()));
      std::vector<double> v(6);
      auto in = TextIn::from_memory(line, "tape", 10);
      read(*in, "(6E11.0)", {std::span<double>(v)});
      for (int i = 0; i < 6; ++i) {
        std::string field = line.substr(static_cast<std::size_t>(11 * i), 11);
        bool blank = field == std::string(11, ' ');
        if (i < n && blank) fail("a value missing from a data line");
        if (i >= n && !blank) fail("a value beyond NPL on a data line");
      }
      r.values.insert(r.values.end(), v.begin(), v.begin() + n);
    }
    return r;
  }

  void closing(int MAT, int MF, int MT) {
    std::string line = take(MAT, MF, MT);
    if (line.substr(0, 66) != std::string(66, ' ')) fail("a closing line with text");
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("tape line " + std::to_string(at_) + ": " + what);
  }

 private:
  static Tail tail_of(const std::string& line) {
    Tail t;
    auto in = TextIn::from_memory(line, "tape", 10);
    read(*in, "(66X,I4,I2,I3,I5)", {t.MAT, t.MF, t.MT, t.NS});
    return t;
  }

  std::string take(int MAT, int MF, int MT) {
    if (done()) fail("end of tape");
    const std::string& line = lines_[at_];
    if (line.size() != 80) fail("a line of " + std::to_string(line.size()) + " columns");
    Tail t = tail_of(line);
    if (t.MAT != MAT || t.MF != MF || t.MT != MT) {
      fail("MAT/MF/MT " + std::to_string(t.MAT) + "/" + std::to_string(t.MF) + "/" +
           std::to_string(t.MT) + " where " + std::to_string(MAT) + "/" + std::to_string(MF) + "/" +
           std::to_string(MT) + " was due");
    }
    if (t.NS != NS_)
      fail("sequence number " + std::to_string(t.NS) + ", not " + std::to_string(NS_));
    NS_ = NS_ == 99998 ? 0 : NS_ + 1;
    ++at_;
    return line;
  }

  std::vector<std::string> lines_;
  std::size_t at_ = 0;
  int NS_;
};

// What a group-wise covariance tape of one material holds.
struct Row {
  int J1 = 0;
  std::vector<double> values;
};
struct Subsection {
  int MT1 = 0;
  std::map<int, Row> rows;  // by tape row g
};
struct Section33 {
  int MT = 0, NL = 0;
  double ZA = 0, AWR = 0;
  std::vector<Subsection> subsections;
};
struct CovarianceTape {
  int MAT = 0;
  double ZA = 0, AWR = 0;
  int IGM = 0;
  std::vector<double> boundaries;  // increasing energy
  std::vector<int> file3;          // section numbers
  std::vector<Section33> file33;
};

// Reads the whole tape: identification (when `identified`), files 1, 3 and
// 33 of one material, and the MEND and TEND lines, and nothing after them.
inline CovarianceTape read_covariance_tape(const std::string& text, bool identified) {
  TapeReader r(text, 0);
  CovarianceTape tape;
  if (identified) r.text_line(1, 0, 0);
  int MAT = tape.MAT = r.peek().MAT;

  Record head = r.cont(MAT, 1, 451);
  if (head.N1 != -11) r.fail("file 1 HEAD without N1 = -11");
  tape.ZA = head.C1;
  tape.AWR = head.C2;
  Record bounds = r.list(MAT, 1, 451);
  tape.IGM = bounds.L1;
  if (bounds.N1 != tape.IGM + 1) r.fail("boundary LIST not of IGM + 1 values");
  tape.boundaries = bounds.values;
  r.closing(MAT, 1, 0);
  r.closing(MAT, 0, 0);

  while (!r.next_is_blank() && r.peek().MF == 3) {
    int MT = r.peek().MT;
    Record unit = r.list(MAT, 3, MT);
    if (unit.N1 != tape.IGM) r.fail("file 3 LIST not of IGM values");
    for (double v : unit.values) {
      if (v != 1.0) r.fail("file 3 value not 1");
    }
    tape.file3.push_back(MT);
    r.closing(MAT, 3, 0);
  }
  r.closing(MAT, 0, 0);

  while (!r.next_is_blank() && r.peek().MF == 33) {
    Section33 section;
    section.MT = r.peek().MT;
    Record h = r.cont(MAT, 33, section.MT);
    section.ZA = h.C1;
    section.AWR = h.C2;
    section.NL = h.N2;
    for (int n = 0; n < section.NL; ++n) {
      Subsection sub;
      Record c = r.cont(MAT, 33, section.MT);
      if (c.L1 != 0 || c.N2 != tape.IGM) r.fail("subsection head");
      sub.MT1 = c.L2;
      int last = 0;
      while (last != tape.IGM) {
        Record row = r.list(MAT, 33, section.MT);
        int NV = row.L1, J1 = row.L2, g = row.N2;
        if (row.N1 != NV || NV < 1 || J1 < 1 || J1 + NV - 1 > tape.IGM) r.fail("row columns");
        if (g <= last || g > tape.IGM) r.fail("row out of order");
        sub.rows[g] = Row{J1, row.values};
        last = g;
      }
      section.subsections.push_back(sub);
    }
    tape.file33.push_back(section);
    r.closing(MAT, 33, 0);
  }
  r.closing(MAT, 0, 0);
  r.closing(0, 0, 0);
  r.closing(-1, 0, 0);
  if (!r.done()) r.fail("lines after TEND");
  return tape;
}

}  // namespace cov::endf::testing
