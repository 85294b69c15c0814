#include "endf/tape_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

constexpr int kValuesPerLine = 6;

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
// The fields as tape writers write them, read at once: an integer right
// justified in its columns, and a real in the standard form of the format
// ("-6.209392-7", " 1.000000+0", also with E: "1.302E+04"). Anything else
// (blanks within a number, ten digits without an exponent, a field that is
// not a number) is left to the layout engine, which reads every form and
// names what is wrong; both give the same value of every field they read.

bool digit(char c) { return c >= '0' && c <= '9'; }

// Leading blanks, an optional sign, at most nine digits; all blanks: 0.
bool quick_int(std::string_view f, int& v) {
  std::size_t k = 0;
  while (k < f.size() && f[k] == ' ') ++k;
  if (k == f.size()) {
    v = 0;
    return true;
  }
  const bool negative = f[k] == '-';
  if (f[k] == '-' || f[k] == '+') ++k;
  if (k == f.size() || f.size() - k > 9) return false;
  int n = 0;
  for (; k < f.size(); ++k) {
    if (!digit(f[k])) return false;
    n = 10 * n + (f[k] - '0');
  }
  v = negative ? -n : n;
  return true;
}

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
  *v = scaled(m, (c[9] == '-' ? -exponent : exponent) - 6, c[0] == '-');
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
  return line.size() >= 75 && quick_int(line.substr(66, 4), s.MAT) &&
         quick_int(line.substr(70, 2), s.MF) && quick_int(line.substr(72, 3), s.MT);
}

bool quick_cont(std::string_view line, WideCont& c, Section& s) {
  return quick_section(line, s) && quick_real(line.substr(0, 11), c.C1) &&
         quick_real(line.substr(11, 11), c.C2) && quick_int(line.substr(22, 11), c.L1) &&
         quick_int(line.substr(33, 11), c.L2) && quick_int(line.substr(44, 11), c.N1) &&
         quick_int(line.substr(55, 11), c.N2);
}

// Columns 67-75 as writers write a section's number ("9237 1451"), to be
// compared with those of a line at once.
std::array<char, 9> section_text(const Section& s) {
  std::array<char, 9> text{};
  // Right justified in 4, 2 and 3 columns; a number that does not fit them
  // matches no line.
  auto put = [&](int v, std::size_t at, std::size_t width) {
    std::string digits = std::to_string(v);
    if (digits.size() > width) digits = std::string(width, '*');
    digits.insert(0, width - digits.size(), ' ');
    std::copy(digits.begin(), digits.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(s.MAT, 0, 4);
  put(s.MF, 4, 2);
  put(s.MT, 6, 3);
  return text;
}

// The first n values of a data line; the columns after them are not looked
// at, as the layout of n values passes them. Columns 67-75 that read as
// `expected` are taken as its section. Values that are `passed` are only
// checked where they have the standard form.
bool quick_values(std::string_view line, std::span<double> values, bool passed,
                  const Section& expected, const std::array<char, 9>& expected_text, Section& s) {
  if (line.size() >= 75 &&
      std::equal(expected_text.begin(), expected_text.end(), line.begin() + 66)) {
    s = expected;
  } else if (!quick_section(line, s)) {
    return false;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string_view f = line.substr(11 * k, 11);
    if (!quick_standard(f, passed ? nullptr : &values[k]) && !quick_real(f, values[k])) {
      return false;
    }
  }
  return true;
}

}  // namespace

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
  if (quick_cont(line, c, section)) return c;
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
  read_values(section, std::span<double>(to).subspan(before), false);
}

void TapeReader::pass_values(const Section& section, int NPL) {
  std::vector<double>& line = passed_;
  line.resize(static_cast<std::size_t>(std::max(NPL, 0)));
  read_values(section, line, true);
}

void TapeReader::read_values(const Section& section, std::span<double> all, bool passed) {
  const std::array<char, 9> expected = section_text(section);
  for (std::size_t first = 0; first < all.size(); first += kValuesPerLine) {
    const int n = static_cast<int>(std::min<std::size_t>(kValuesPerLine, all.size() - first));
    Section of;
    const std::span<double> values = all.subspan(first, static_cast<std::size_t>(n));
    const std::uint64_t offset = in_.offset();
    const long record = in_.record_number();
    std::string_view line;
    if (!in_.next(line)) in_.fail_end("the data lines of a LIST (" + describe(section) + ")");
    if (!quick_values(line, values, passed, section, expected, of)) {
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
