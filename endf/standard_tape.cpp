/*
 * Writes ENDF-6 records as fixed-column text lines, with reals squeezed into 11 columns by
 * standard_real. The writer holds the current section and a line number, which end every CONT and
 * data line; a LIST goes out as a CONT followed by lines of up to six values. A caller names a
 * section with at(), writes its records, then closes with send(), fend(), mend() and tend(), which
 * clear the section numbers step by step. After a closing line at() must be called again before
 * more records.
 */
#include "endf/standard_tape.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

constexpr std::size_t kValuesPerLine = 6;

// A data line of n fields (1 to 6), blanks for the others, then columns 67-80.
const Layout& data_layout(std::size_t n) {
  static const std::array<Layout, kValuesPerLine> kLines = {
      Layout("(A11,55X,I4,I2,I3,I5)"),  Layout("(2A11,44X,I4,I2,I3,I5)"),
      Layout("(3A11,33X,I4,I2,I3,I5)"), Layout("(4A11,22X,I4,I2,I3,I5)"),
      Layout("(5A11,11X,I4,I2,I3,I5)"), Layout("(6A11,I4,I2,I3,I5)")};
  // n counts from 1; an n of 0 would wrap round and index far outside the array.
  return kLines[n - 1];
}

}  // namespace

std::string standard_real(double x) {
  if (!std::isfinite(x)) stop("ENDF-6 standard form: no field for the value " + std::to_string(x));
  if (x == 0) return std::signbit(x) ? "-0.000000+0" : "0.000000+0";
  // Seven significant digits while the exponent has one digit, six with two
  // digits and five with three, so that the field keeps its 11 columns.
  for (int decimals : {6, 5, 4}) {
    char buf[32];
    // 13020 gives 1.302000e+04 with six decimals; its exponent shortens to 4, one digit and six
    // decimals make 7, and the field is 1.302000+4. For 1.302e14 the exponent keeps two digits, so
    // the pass with five decimals is the one that fits: 1.30200+14.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, decimals);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string_view digits = text.substr(e + 2);
    // At least one digit stays, so that an exponent of 00 becomes 0.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (static_cast<int>(digits.size()) + decimals == 7) {
      return std::string(mantissa) + sign + std::string(digits);
    }
  }
  stop("ENDF-6 standard form: no field for the value " + std::to_string(x));
}

void StandardTapeWriter::at(const Section& section) {
  section_ = section;
  NS_ = 1;
}

void StandardTapeWriter::identification(const Text& text) {
  static const Layout kText("(A66,I4,I2,I3,I5)");
  std::string t = text.text.substr(0, 66);
  t.resize(66, ' ');
  section_ = {1, 0, 0};
  cov::write(out_, kText, {t, 1, 0, 0, 0});
}

void StandardTapeWriter::write(const WideCont& record) {
  static const Layout kCont("(2A11,4I11,I4,I2,I3,I5)");
  cov::write(out_, kCont,
             {standard_real(record.C1), standard_real(record.C2), record.L1, record.L2, record.N1,
              record.N2, section_.MAT, section_.MF, section_.MT, NS_});
  next_line();
}

void StandardTapeWriter::next_line() { NS_ = NS_ == 99998 ? 1 : NS_ + 1; }

void StandardTapeWriter::write(const WideList& record) {
  write(WideCont{record.C1, record.C2, record.L1, record.L2, record.NPL(), record.N2});
  std::span<const double> values(record.B);
  // Eight values give a line of six and a line of two; an empty list gives its head alone.
  for (std::size_t first = 0; first < values.size(); first += kValuesPerLine) {
    data_line(values.subspan(first, std::min(kValuesPerLine, values.size() - first)));
  }
}

void StandardTapeWriter::data_line(std::span<const double> values) {
  std::array<std::string, kValuesPerLine> fields;
  std::vector<Out> items;
  for (std::size_t i = 0; i < values.size(); ++i) {
    fields[i] = standard_real(values[i]);
    items.emplace_back(fields[i]);
  }
  for (int v : {section_.MAT, section_.MF, section_.MT, NS_}) items.emplace_back(v);
  cov::write(out_, data_layout(values.size()), items);
  next_line();
}

// Does not move NS_ on: the number of a closing line stands outside the section's count.
void StandardTapeWriter::closing_line(int NS) {
  static const Layout kClosing("(66X,I4,I2,I3,I5)");
  cov::write(out_, kClosing, {section_.MAT, section_.MF, section_.MT, NS});
}

void StandardTapeWriter::send() {
  section_.MT = 0;
  closing_line(99999);
}

void StandardTapeWriter::fend() {
  section_.MF = section_.MT = 0;
  closing_line(0);
}

void StandardTapeWriter::mend() {
  section_ = {0, 0, 0};
  closing_line(0);
}

void StandardTapeWriter::tend() {
  section_ = {-1, 0, 0};
  closing_line(0);
}

}  // namespace cov::endf
