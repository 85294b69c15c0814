#include "endf/tape_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "records/layout.hpp"
#include "records/numbers.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

constexpr int kValuesPerLine = 6;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);  // no value taken

// A data line of n values (1 to 6) and the section of columns 67-75.
const Layout& data_line(int n) {
  static const std::array<Layout, kValuesPerLine> kLines = {
      Layout("(1E11.0,55X,I4,I2,I3)"), Layout("(2E11.0,44X,I4,I2,I3)"),
      Layout("(3E11.0,33X,I4,I2,I3)"), Layout("(4E11.0,22X,I4,I2,I3)"),
      Layout("(5E11.0,11X,I4,I2,I3)"), Layout("(6E11.0,I4,I2,I3)")};
  return kLines[static_cast<std::size_t>(n - 1)];
}

std::string describe(const Section& s) {
  return "MAT " + std::to_string(s.MAT) + ", MF " + std::to_string(s.MF) + ", MT " +
         std::to_string(s.MT);
}

// ---------------------------------------------------------------------------
// The fields as tape writers write them, read at once: an integer as the
// layout engine's quick path reads one (read_usual_int), and a real in the standard form of the
// format
// ("-6.209392-7", " 1.000000+0", also with E: "1.302E+04"). Anything else
// (blanks within a number, ten digits without an exponent, a field that is
// not a number) is left to the layout engine, which reads every form and
// names what is wrong; both give the same value of every field they read.

bool digit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactTens = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double scaled(std::int64_t m, int e, bool negative) {
  const auto mantissa = static_cast<double>(m);
  const double magnitude = e < 0 ? mantissa / kExactTens[static_cast<std::size_t>(-e)]
                                 : mantissa * kExactTens[static_cast<std::size_t>(e)];
  return negative ? -magnitude : magnitude;
}

// The form of nearly every field of a tape, at its places: a blank or a
// sign, a digit, a point, six digits, the exponent's sign and one digit
// ("-6.209392-7", " 1.000000+0"). Without `v` the form is only checked.
bool quick_standard(std::string_view f, double* v) {
  const char* c = f.data();
  const bool places = f.size() == 11 && (c[0] == ' ' || c[0] == '-' || c[0] == '+') &&
                      digit(c[1]) && c[2] == '.' && digit(c[3]) && digit(c[4]) && digit(c[5]) &&
                      digit(c[6]) && digit(c[7]) && digit(c[8]) && (c[9] == '-' || c[9] == '+') &&
                      digit(c[10]);
  if (!places) return false;
  if (!v) return true;
  std::int64_t m = c[1] - '0';
  for (int k = 3; k <= 8; ++k) m = 10 * m + (c[k] - '0');
  const int exponent = c[10] - '0';
  // A zero (the reals of most CONT lines) needs no division.
  if (m == 0) {
    *v = c[0] == '-' ? -0.0 : 0.0;
  } else {
    *v = scaled(m, (c[9] == '-' ? -exponent : exponent) - 6, c[0] == '-');
  }
  return true;
}

// Leading blanks, an optional sign, a digit, a point, at most eight digits,
// and an exponent: a sign or E with an optional sign, one or two digits. The
// value m x 10^e with m below 10^9 and |e| at most 22 is one operation on two
// doubles that hold m and 10^|e| exactly, so the correctly rounded result is
// the correctly rounded value of the decimal.
bool quick_real(std::string_view f, double& v) {
  std::size_t k = 0;
  while (k < f.size() && f[k] == ' ') ++k;
  if (k == f.size()) return false;
  const bool negative = f[k] == '-';
  if (f[k] == '-' || f[k] == '+') ++k;
  if (k + 2 >= f.size() || !digit(f[k]) || f[k + 1] != '.') return false;
  std::int64_t m = f[k] - '0';
  int fraction = 0;
  for (k += 2; k < f.size() && digit(f[k]); ++k, ++fraction) {
    if (fraction == 8) return false;
    m = 10 * m + (f[k] - '0');
  }
  if (k < f.size() && (f[k] == 'E' || f[k] == 'e')) ++k;
  if (k == f.size()) return false;
  const bool negative_exponent = f[k] == '-';
  if (f[k] == '-' || f[k] == '+') ++k;
  const std::size_t digits = f.size() - k;
  if (digits < 1 || digits > 2 || !digit(f[k]) || (digits == 2 && !digit(f[k + 1]))) return false;
  const int exponent = digits == 1 ? f[k] - '0' : 10 * (f[k] - '0') + (f[k + 1] - '0');
  const int e = (negative_exponent ? -exponent : exponent) - fraction;
  if (e < -22 || e > 22) return false;
  v = scaled(m, e, negative);
  return true;
}

// Columns 67-75 of a line of at least 75 columns.
bool quick_section(std::string_view line, Section& s) {
  return line.size() >= 75 && read_usual_int(line.substr(66, 4), s.MAT) &&
         read_usual_int(line.substr(70, 2), s.MF) && read_usual_int(line.substr(72, 3), s.MT);
}

// A real in the standard form, else in any form quick_real reads.
bool quick_any_real(std::string_view f, double& v) {
  return quick_standard(f, &v) || quick_real(f, v);
}

// Columns 67-75, taken as `known` when they are its text.
bool quick_section(std::string_view line, const Section& known,
                   const std::array<char, 9>& known_text, Section& s) {
  if (line.size() >= 75 && std::memcmp(known_text.data(), line.data() + 66, 9) == 0) {
    s = known;
    return true;
  }
  return quick_section(line, s);
}

bool quick_cont(std::string_view line, const Section& known, const std::array<char, 9>& known_text,
                WideCont& c, Section& s) {
  return quick_section(line, known, known_text, s) && quick_any_real(line.substr(0, 11), c.C1) &&
         quick_any_real(line.substr(11, 11), c.C2) && read_usual_int(line.substr(22, 11), c.L1) &&
         read_usual_int(line.substr(33, 11), c.L2) && read_usual_int(line.substr(44, 11), c.N1) &&
         read_usual_int(line.substr(55, 11), c.N2);
}

// Columns 67-75 as writers write a section's number ("9237 1451"), to be
// compared with those of a line at once.
std::array<char, 9> section_text(const Section& s) {
  std::array<char, 9> text{};
  // Right justified in 4, 2 and 3 columns; a number that does not fit them
  // is a line end, which no line holds.
  auto put = [&](int v, std::size_t at, std::size_t width) {
    std::string digits = std::to_string(v);
    if (digits.size() > width) digits = std::string(width, '\n');
    digits.insert(0, width - digits.size(), ' ');
    std::copy(digits.begin(), digits.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(s.MAT, 0, 4);
  put(s.MF, 4, 2);
  put(s.MT, 6, 3);
  return text;
}

// Whether the first n fields (1 to 6) of a line all have the form that
// quick_standard reads, sixteen columns at a time: each column of a field
// holds a character of the range of its place, or one of two others.
using Columns = std::uint8_t __attribute__((vector_size(16)));
constexpr std::array<std::size_t, 5> kBlocks = {0, 16, 32, 48, 50};  // the last overlaps

struct BlockForm {
  Columns low, width, other, another;  // low <= c <= low + width, or one of the others
  Columns column;                      // the column of each character, from 0
};

std::array<BlockForm, kBlocks.size()> standard_form_blocks() {
  std::array<BlockForm, kBlocks.size()> form{};
  for (std::size_t b = 0; b < kBlocks.size(); ++b) {
    for (std::size_t i = 0; i < 16; ++i) {
      const std::size_t column = kBlocks[b] + i;
      std::uint8_t low = '0', high = '9', other = '0', another = '0';  // a digit
      switch (column % 11) {
        case 0:  // a blank or a sign
          low = high = ' ', other = '+', another = '-';
          break;
        case 2:
          low = high = other = another = '.';
          break;
        case 9:  // the exponent's sign
          low = high = '+', other = another = '-';
          break;
        default:
          break;
      }
      form[b].low[i] = low;
      form[b].width[i] = static_cast<std::uint8_t>(high - low);
      form[b].other[i] = other;
      form[b].another[i] = another;
      form[b].column[i] = static_cast<std::uint8_t>(column);
    }
  }
  return form;
}

bool standard_fields(std::string_view line, std::size_t n) {
  static const std::array<BlockForm, kBlocks.size()> kForm = standard_form_blocks();
  if (line.size() < 66) return false;
  // The columns after the n fields are not looked at.
  const Columns beyond = Columns{} + static_cast<std::uint8_t>(11 * n);
  Columns all = ~Columns{};
  for (std::size_t b = 0; b < kBlocks.size(); ++b) {
    Columns c;
    std::memcpy(&c, line.data() + kBlocks[b], sizeof c);
    const BlockForm& f = kForm[b];
    all &= ((c - f.low) <= f.width) | (c == f.other) | (c == f.another) | (f.column >= beyond);
  }
  std::array<std::uint64_t, 2> halves;
  std::memcpy(halves.data(), &all, sizeof all);
  return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// The first n values of a data line; the columns after them are not looked
// at, as the layout of n values passes them. Columns 67-75 that read as
// `expected` are taken as its section. Values that are `passed`, all but the
// one at `taken`, are only checked where they have the standard form.
bool quick_values(std::string_view line, std::span<double> values, bool passed, std::size_t taken,
                  const Section& expected, const std::array<char, 9>& expected_text, Section& s) {
  if (!quick_section(line, expected, expected_text, s)) return false;
  if (passed && standard_fields(line, values.size())) {
    if (taken < values.size()) quick_standard(line.substr(11 * taken, 11), &values[taken]);
    return true;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string_view f = line.substr(11 * k, 11);
    const bool converted = !passed || k == taken;
    if (!quick_standard(f, converted ? &values[k] : nullptr) && !quick_real(f, values[k])) {
      return false;
    }
  }
  return true;
}

}  // namespace

TapeReader::TapeReader(TextIn& in) : in_(in), text_(section_text(texted_)) {}

const std::array<char, 9>& TapeReader::text_of(const Section& section) {
  if (!(texted_ == section)) {
    texted_ = section;
    text_ = section_text(section);
  }
  return text_;
}

void TapeReader::fail(const std::string& what) const {
  io_failure(in_.name() + ", line " + std::to_string(in_.record_number()) + ": " + what);
}

Text TapeReader::text(Section& section) {
  static const Layout kText("(A66,I4,I2,I3)");
  Text t{std::string(66, ' ')};
  if (in_.at_end()) in_.fail_end("a TEXT line of an ENDF-6 tape");
  read(in_, kText, {t.text, section.MAT, section.MF, section.MT});
  return t;
}

WideCont TapeReader::cont(Section& section) {
  static const Layout kCont("(2E11.0,4I11,I4,I2,I3)");
  WideCont c;
  const std::uint64_t offset = in_.offset();
  const long record = in_.record_number();
  std::string_view line;
  if (!in_.next(line)) in_.fail_end("a CONT line of an ENDF-6 tape");
  // A CONT of the section read last is taken as such at a look.
  if (quick_cont(line, texted_, text_, c, section)) return c;
  in_.seek(offset, record);
  c = WideCont{};
  read(in_, kCont, {c.C1, c.C2, c.L1, c.L2, c.N1, c.N2, section.MAT, section.MF, section.MT});
  return c;
}

WideList TapeReader::list(Section& section, int most) {
  WideCont head = cont(section);
  if (head.N1 < 0 || head.N1 > most) {
    fail("a LIST of at most " + std::to_string(most) + " values expected (" + describe(section) +
         "), not NPL = " + std::to_string(head.N1));
  }
  return {head.C1, head.C2, head.L1, head.L2, head.N2, values(section, head.N1)};
}

std::vector<double> TapeReader::values(const Section& section, int NPL) {
  std::vector<double> B;
  append_values(section, NPL, B);
  return B;
}

void TapeReader::append_values(const Section& section, int NPL, std::vector<double>& to) {
  const std::size_t before = to.size();
  to.resize(before + static_cast<std::size_t>(std::max(NPL, 0)));
  read_values(section, std::span<double>(to).subspan(before), false, kNone);
}

void TapeReader::pass_values(const Section& section, int NPL) {
  passed_.resize(static_cast<std::size_t>(std::max(NPL, 0)));
  read_values(section, passed_, true, kNone);
}

double TapeReader::pass_values(const Section& section, int NPL, int taken) {
  passed_.resize(static_cast<std::size_t>(std::max(NPL, 0)));
  const auto at = static_cast<std::size_t>(taken);
  read_values(section, passed_, true, at);
  return passed_.at(at);
}

void TapeReader::read_values(const Section& section, std::span<double> all, bool passed,
                             std::size_t taken) {
  const std::array<char, 9>& expected = text_of(section);
  for (std::size_t first = 0; first < all.size(); first += kValuesPerLine) {
    const int n = static_cast<int>(std::min<std::size_t>(kValuesPerLine, all.size() - first));
    Section of;
    const std::span<double> values = all.subspan(first, static_cast<std::size_t>(n));
    const std::uint64_t offset = in_.offset();
    const long record = in_.record_number();
    std::string_view line;
    if (!in_.next(line)) in_.fail_end("the data lines of a LIST (" + describe(section) + ")");
    if (!quick_values(line, values, passed, taken - first, section, expected, of)) {
      in_.seek(offset, record);
      read(in_, data_line(n), {values, of.MAT, of.MF, of.MT});
    }
    if (!(of == section)) {
      fail("a data line of " + describe(section) + " expected, not of " + describe(of));
    }
  }
}

Section TapeReader::peek() {
  static const Layout kTail("(66X,I4,I2,I3)");
  const std::uint64_t offset = in_.offset();
  const long record = in_.record_number();
  Section next;
  read(in_, kTail, {next.MAT, next.MF, next.MT});
  in_.seek(offset, record);
  return next;
}

void TapeReader::skip_section(const Section& section) {
  static const Layout kTail("(66X,I4,I2,I3)");
  for (;;) {
    if (in_.at_end()) in_.fail_end("the SEND line of " + describe(section));
    Section of;
    read(in_, kTail, {of.MAT, of.MF, of.MT});
    if (of.MT == 0 && of.MAT == section.MAT && of.MF == section.MF) return;
    if (!(of == section)) {
      fail("a line of " + describe(section) + " or its SEND line expected, not of " + describe(of));
    }
  }
}

}  // namespace cov::endf
