#include "endf/records.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.hpp"
#include "records/stop.hpp"

namespace cov::endf {

namespace {

// The last sequence number a line may carry before the count goes on at 0;
// 99999 is left to the SEND lines of other ENDF-6 writers and never written.
constexpr int kLastSequence = 99998;

void advance_sequence(Cont& cont) {
  cont.NS = cont.NS >= kLastSequence ? 0 : cont.NS + 1;
}

// 10^n by repeated multiplication: exact through 10^22, which covers every
// exponent a mantissa is scaled by but those of the smallest subnormals.
double power_of_ten(int n) {
  double p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// One real in the 11-column form: mantissa, exponent sign and magnitude, and
// whether the mantissa takes F8.5 with a two-column exponent.
struct RealField {
  float f = 0;
  char s = '+';
  int e = 0;
  bool wide = false;
};

// True when |f| written with `digits` decimals reads 10: the mantissa would
// leave its field. |f| * 10^digits is exact in double for a 4-byte f.
bool rounds_to_ten(float f, int digits) {
  double scaled = std::fabs(static_cast<double>(f)) * power_of_ten(digits);
  return std::round(scaled) >= power_of_ten(digits + 1);
}

// Splits x for a data line (F9.6,A1,I1 or F8.5,A1,I2) or, with `cont_line`,
// for C1 and C2 of a CONT line (always F8.5,A1,I2). A mantissa that would be
// written as 10 is carried into the exponent, so the field keeps its 11
// columns and its value.
RealField real_field(float x, bool cont_line) {
  RealField r;
  cxfp(x, r.f, r.s, r.e);
  r.wide = cont_line || r.e >= 10;
  if (!std::isfinite(r.f) || !rounds_to_ten(r.f, r.wide ? 5 : 6)) return r;
  int exponent = (r.s == '-' ? -r.e : r.e) + 1;
  r.f = std::copysign(1.0f, r.f);
  r.s = exponent < 0 ? '-' : '+';
  r.e = std::abs(exponent);
  r.wide = cont_line || r.e >= 10;
  return r;
}

// The integer fields of a record travel as reals holding whole numbers.
int whole_field(float v) {
  double magnitude = std::fabs(static_cast<double>(v)) + 0.1;
  if (!(magnitude < 2147483647.0)) {
    stop("ENDF RECORD: INTEGER FIELD OUT OF RANGE");
  }
  int n = static_cast<int>(magnitude);
  return v < 0 ? -n : n;
}

void require_words(std::span<float> a, std::size_t n, std::string_view routine) {
  if (a.size() < n) {
    stop(std::string(routine) + ": RECORD OF " + std::to_string(a.size()) + " WORDS, " +
         std::to_string(n) + " NEEDED");
  }
}

void write_closing(EndfState& s, TextOut* unit) {
  static const Layout kClosing("(66X,I4,I2,I3,I5)");
  if (unit) write(*unit, kClosing, {s.cont.MAT, s.cont.MF, s.cont.MT, s.cont.NS});
  advance_sequence(s.cont);
}

void write_cont_line(EndfState& s, TextOut* unit) {
  static const Layout kCont("(F8.5,A1,I2,F8.5,A1,I2,4I11,I4,I2,I3,I5)");
  if (unit) {
    RealField c1 = real_field(s.cont.C1, true);
    RealField c2 = real_field(s.cont.C2, true);
    write(
        *unit, kCont,
        {c1.f, std::string_view(&c1.s, 1), c1.e, c2.f, std::string_view(&c2.s, 1), c2.e, s.cont.L1,
         s.cont.L2, s.cont.N1, s.cont.N2, s.cont.MAT, s.cont.MF, s.cont.MT, s.cont.NS});
  }
  advance_sequence(s.cont);
}

// The record head from a(1) ... a(6); the converted integers go back into a.
void load_head(EndfState& s, std::span<float> a, std::string_view routine) {
  require_words(a, 6, routine);
  s.cont.C1 = a[0];
  s.cont.C2 = a[1];
  int* fields[] = {&s.cont.L1, &s.cont.L2, &s.cont.N1, &s.cont.N2};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = whole_field(a[2 + i]);
    a[2 + i] = static_cast<float>(*fields[i]);
  }
}

// Writes the head line in s.cont, or the closing line it stands for.
void write_head(EndfState& s, TextOut* unit) {
  if (s.cont.MAT == -1) {
    atend(s, unit);
  } else if (s.cont.MAT == 0) {
    amend(s, unit);
  } else if (s.cont.MF == 0) {
    afend(s, unit);
  } else if (s.cont.MT == 0) {
    asend(s, unit);
  } else {
    write_cont_line(s, unit);
  }
}

// Writes `values` 6 per data line, the last line holding the remainder.
void write_values(EndfState& s, TextOut* unit, std::span<const float> values) {
  for (std::size_t first = 0; first < values.size(); first += 6) {
    std::size_t n = std::min<std::size_t>(6, values.size() - first);
    s.line.n = static_cast<int>(n);
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(first), n, s.line.values.begin());
    lineio(s, unit);
  }
}

// The data-line layout for these fields: per value F9.6,A1,I1 or F8.5,A1,I2,
// then the blank filler of the empty fields, then columns 67-80.
const Layout& data_line_layout(std::span<const RealField> fields) {
  std::string text = "(";
  for (const RealField& r : fields) text += r.wide ? "F8.5,A1,I2," : "F9.6,A1,I1,";
  if (fields.size() < 6) text += std::to_string(11 * (6 - fields.size())) + "X,";
  text += "I4,I2,I3,I5)";
  return layout(text);
}

}  // namespace

void repoz(TextOut* unit) {
  // The output file is opened at its start and written front to back; a rewind
  // is only asked for before the first line of a new tape.
  if (unit && unit->records() > 0) {
    stop("REPOZ: " + unit->describe() + " CANNOT BE REWOUND AFTER " +
         std::to_string(unit->records()) + " LINES");
  }
}

void tpidio(EndfState& s, TextOut* unit, std::span<const char> a) {
  static const Layout kText("(16A4,A2,I4,I2,I3,I5)");
  if (unit) {
    std::string text(a.begin(),
                     a.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(a.size(), 66)));
    text.resize(66, ' ');
    std::string_view view(text);
    write(*unit, kText,
          {Out::pieces(view.substr(0, 64), 4), view.substr(64, 2), s.cont.MAT, s.cont.MF, s.cont.MT,
           s.cont.NS});
  }
  advance_sequence(s.cont);
}

void contio(EndfState& s, TextOut* unit, std::span<float> a, int& nb, int& nw) {
  nb = 0;
  nw = 6;
  load_head(s, a, "CONTIO");
  write_head(s, unit);
}

void listio(EndfState& s, TextOut* unit, std::span<float> a, int& nb, int& nw) {
  load_head(s, a, "LISTIO");
  int NPL = s.cont.N1;
  int page = std::max(0, std::min(NPL, s.util.npage));
  nw = 6 + page;
  nb = std::max(0, NPL - page);
  require_words(a, static_cast<std::size_t>(nw), "LISTIO");
  write_head(s, unit);
  write_values(s, unit, a.subspan(6, static_cast<std::size_t>(page)));
}

void moreio(EndfState& s, TextOut* unit, std::span<float> a, int& nb, int& nw) {
  nw = std::max(0, std::min(nb, s.util.npage));
  nb -= nw;
  require_words(a, static_cast<std::size_t>(nw), "MOREIO");
  write_values(s, unit, a.first(static_cast<std::size_t>(nw)));
}

void lineio(EndfState& s, TextOut* unit) {
  if (s.line.n < 1 || s.line.n > 6) {
    stop("LINEIO: LINE OF " + std::to_string(s.line.n) + " VALUES");
  }
  if (unit) {
    std::size_t n = static_cast<std::size_t>(s.line.n);
    std::array<RealField, 6> fields;
    std::vector<Out> items;
    items.reserve(3 * n + 4);
    for (std::size_t i = 0; i < n; ++i) {
      fields[i] = real_field(s.line.values[i], false);
      items.emplace_back(fields[i].f);
      items.emplace_back(std::string_view(&fields[i].s, 1));
      items.emplace_back(fields[i].e);
    }
    for (int v : {s.cont.MAT, s.cont.MF, s.cont.MT, s.cont.NS}) items.emplace_back(v);
    write(*unit, data_line_layout(std::span(fields).first(n)), items);
  }
  advance_sequence(s.cont);
}

void asend(EndfState& s, TextOut* unit) {
  s.cont.MT = 0;
  write_closing(s, unit);
}

void afend(EndfState& s, TextOut* unit) {
  s.cont.MF = 0;
  s.cont.MT = 0;
  write_closing(s, unit);
}

void amend(EndfState& s, TextOut* unit) {
  s.cont.MAT = 0;
  s.cont.MF = 0;
  s.cont.MT = 0;
  write_closing(s, unit);
}

void atend(EndfState& s, TextOut* unit) {
  s.cont.MAT = -1;
  s.cont.MF = 0;
  s.cont.MT = 0;
  write_closing(s, unit);
}

void cxfp(float x, float& f, char& s, int& e) {
  f = 0;
  s = '+';
  e = 0;
  if (x == 0) return;
  if (!std::isfinite(x)) {
    // No exponent to split off; the field shows the value as the layout
    // engine writes it.
    f = x;
    return;
  }
  double ax = std::fabs(static_cast<double>(x));
  float t = static_cast<float>(std::log10(ax));
  int k = static_cast<int>(t);
  // The mantissa is compared before it is rounded to single precision.
  double mantissa;
  if (ax >= 1) {
    mantissa = static_cast<double>(x) / power_of_ten(k);
    e = k;
    if (std::fabs(mantissa) >= 9.999999) {
      mantissa *= 0.1;
      e = k + 1;
    }
  } else {
    e = 1 - k;
    mantissa = static_cast<double>(x) * power_of_ten(e);
    s = '-';
    if (std::fabs(mantissa) >= 9.999999) {
      mantissa *= 0.1;
      e -= 1;
      if (e == 0) s = '+';
    }
  }
  f = static_cast<float>(mantissa);
}

}  // namespace cov::endf
