#include "endf/records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

// The last sequence number a line may carry before the count goes on at 0;
// 99999 is left to the SEND lines of other ENDF-6 writers and never written.
constexpr int kLastSequence = 99998;

constexpr std::size_t kValuesPerLine = 6;

// 10^n by repeated multiplication: exact through 10^22, which covers every
// exponent a mantissa is scaled by but those of the smallest subnormals.
double power_of_ten(int n) {
  double p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// One real in the 11-column form: its split, and whether the mantissa takes
// F8.5 with a two-column exponent.
struct RealField {
  SplitReal split;
  bool wide = false;
};

// True when |f| written with `digits` decimals reads 10: the mantissa would
// leave its field. |f| * 10^digits is exact in double for a 4-byte f.
bool rounds_to_ten(float f, int digits) {
  double scaled = std::fabs(static_cast<double>(f)) * power_of_ten(digits);
  return std::round(scaled) >= power_of_ten(digits + 1);
}

// The field of x on a data line (F9.6,A1,I1 or F8.5,A1,I2) or, with
// `cont_line`, as C1 or C2 of a CONT line (always F8.5,A1,I2). A mantissa that
// would be written as 10 is carried into the exponent, so the field keeps its
// 11 columns and its value.
RealField real_field(float x, bool cont_line) {
  RealField r{cxfp(x)};
  SplitReal& p = r.split;
  r.wide = cont_line || p.e >= 10;
  if (!std::isfinite(p.f) || !rounds_to_ten(p.f, r.wide ? 5 : 6)) return r;
  int exponent = (p.s == '-' ? -p.e : p.e) + 1;
  p.f = std::copysign(1.0f, p.f);
  p.s = exponent < 0 ? '-' : '+';
  p.e = std::abs(exponent);
  r.wide = cont_line || p.e >= 10;
  return r;
}

// The data-line layout for these fields: per value F9.6,A1,I1 or F8.5,A1,I2,
// then the blank filler of the empty fields, then columns 67-80.
const Layout& data_line_layout(std::span<const RealField> fields) {
  std::string text = "(";
  for (const RealField& r : fields) text += r.wide ? "F8.5,A1,I2," : "F9.6,A1,I1,";
  if (fields.size() < kValuesPerLine) {
    text += std::to_string(11 * (kValuesPerLine - fields.size())) + "X,";
  }
  text += "I4,I2,I3,I5)";
  return layout(RuntimeLayout{text});
}

}  // namespace

void TapeWriter::rewind() const {
  if (unit_ && unit_->records() > 0) {
    stop("REPOZ: " + unit_->describe() + " CANNOT BE REWOUND AFTER " +
         std::to_string(unit_->records()) + " LINES");
  }
}

void TapeWriter::next_sequence() { NS_ = NS_ >= kLastSequence ? 0 : NS_ + 1; }

void TapeWriter::write(const Text& record) {
  static const Layout kText("(16A4,A2,I4,I2,I3,I5)");
  if (unit_) {
    std::string text = record.text.substr(0, 66);
    text.resize(66, ' ');
    std::string_view view(text);
    cov::write(*unit_, kText,
               {Out::pieces(view.substr(0, 64), 4), view.substr(64, 2), section_.MAT, section_.MF,
                section_.MT, NS_});
  }
  next_sequence();
}

// The head line of a CONT or a LIST, or the closing line its section stands for.
void TapeWriter::head_line(const Cont& head) {
  static const Layout kCont("(F8.5,A1,I2,F8.5,A1,I2,4I11,I4,I2,I3,I5)");
  if (section_.MAT == -1) return tend();
  if (section_.MAT == 0) return mend();
  if (section_.MF == 0) return fend();
  if (section_.MT == 0) return send();
  if (unit_) {
    RealField c1 = real_field(head.C1, true);
    RealField c2 = real_field(head.C2, true);
    cov::write(*unit_, kCont,
               {c1.split.f, std::string_view(&c1.split.s, 1), c1.split.e, c2.split.f,
                std::string_view(&c2.split.s, 1), c2.split.e, head.L1, head.L2, head.N1, head.N2,
                section_.MAT, section_.MF, section_.MT, NS_});
  }
  next_sequence();
}

void TapeWriter::write(const Cont& record) { head_line(record); }

void TapeWriter::write(const List& record) {
  head_line(Cont{record.C1, record.C2, record.L1, record.L2, record.NPL(), record.N2});
  std::span<const float> values(record.B);
  for (std::size_t first = 0; first < values.size(); first += kValuesPerLine) {
    write_line(values.subspan(first, std::min(kValuesPerLine, values.size() - first)));
  }
}

void TapeWriter::write_line(std::span<const float> values) {
  if (values.empty() || values.size() > kValuesPerLine) {
    stop("LINEIO: LINE OF " + std::to_string(values.size()) + " VALUES");
  }
  if (unit_) {
    std::array<RealField, kValuesPerLine> fields;
    std::vector<Out> items;
    items.reserve(3 * values.size() + 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
      fields[i] = real_field(values[i], false);
      const SplitReal& p = fields[i].split;
      items.emplace_back(p.f);
      items.emplace_back(std::string_view(&p.s, 1));
      items.emplace_back(p.e);
    }
    for (int v : {section_.MAT, section_.MF, section_.MT, NS_}) items.emplace_back(v);
    cov::write(*unit_, data_line_layout(std::span(fields).first(values.size())), items);
  }
  next_sequence();
}

void TapeWriter::closing_line() {
  static const Layout kClosing("(66X,I4,I2,I3,I5)");
  if (unit_) cov::write(*unit_, kClosing, {section_.MAT, section_.MF, section_.MT, NS_});
  next_sequence();
}

void TapeWriter::send() {
  section_.MT = 0;
  closing_line();
}

void TapeWriter::fend() {
  section_.MF = 0;
  section_.MT = 0;
  closing_line();
}

void TapeWriter::mend() {
  section_ = Section{0, 0, 0};
  closing_line();
}

void TapeWriter::tend() {
  section_ = Section{-1, 0, 0};
  closing_line();
}

SplitReal cxfp(float x) {
  SplitReal r;
  if (x == 0) return r;
  if (!std::isfinite(x)) {
    // No exponent to split off; the field shows the value as the layout
    // engine writes it.
    r.f = x;
    return r;
  }
  double ax = std::fabs(static_cast<double>(x));
  float t = static_cast<float>(std::log10(ax));
  int k = static_cast<int>(t);
  // The mantissa is compared before it is rounded to single precision.
  double mantissa;
  if (ax >= 1) {
    mantissa = static_cast<double>(x) / power_of_ten(k);
    r.e = k;
    if (std::fabs(mantissa) >= 9.999999) {
      mantissa *= 0.1;
      r.e = k + 1;
    }
  } else {
    r.e = 1 - k;
    mantissa = static_cast<double>(x) * power_of_ten(r.e);
    r.s = '-';
    if (std::fabs(mantissa) >= 9.999999) {
      mantissa *= 0.1;
      r.e -= 1;
      if (r.e == 0) r.s = '+';
    }
  }
  r.f = static_cast<float>(mantissa);
  return r;
}

}  // namespace cov::endf
