#include "records/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace cov {

namespace {

void right_justify(std::string& line, std::string_view text, int w) {
  if (static_cast<int>(text.size()) > w) {
    line.append(static_cast<std::size_t>(w), '*');
    return;
  }
  line.append(static_cast<std::size_t>(w) - text.size(), ' ');
  line.append(text);
}

// What the Fortran runtime writes for values without digits.
void format_special(std::string& line, double value, int w) {
  if (std::isnan(value)) {
    right_justify(line, "NaN", w);
  } else if (value > 0) {
    right_justify(line, w >= 8 ? "Infinity" : "Inf", w);
  } else {
    right_justify(line, w >= 9 ? "-Infinity" : "-Inf", w);
  }
}

// Enough for any double in fixed form with the precisions layouts use.
constexpr int kBuf = 512;

}  // namespace

void format_int(std::string& line, long long value, int w) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  right_justify(line, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), w);
}

void format_fixed(std::string& line, double value, int w, int d, int scale) {
  if (!std::isfinite(value)) return format_special(line, value, w);
  int precision = d + scale;
  if (precision < 0 || precision > 100) throw std::logic_error("unsupported F edit with scale");
  char buf[kBuf];
  buf[0] = '-';
  char* first = buf + 1;
  auto r = std::to_chars(first, buf + kBuf, std::fabs(value), std::chars_format::fixed, precision);
  if (r.ec != std::errc()) throw std::logic_error("F edit: number too long");
  std::string digits(first, r.ptr);
  if (scale != 0) {
    // Move the point `scale` places to the right: exact, unlike a multiplication.
    std::size_t point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    std::string frac = point == std::string::npos ? "" : digits.substr(point + 1);
    whole += frac.substr(0, static_cast<std::size_t>(scale));
    frac.erase(0, static_cast<std::size_t>(scale));
    std::size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    digits = frac.empty() ? whole : whole + "." + frac;
  }
  if (d == 0) digits += '.';
  std::string_view text(digits);
  std::string signed_text;
  if (std::signbit(value)) {
    signed_text = "-" + digits;
    text = signed_text;
  }
  if (static_cast<int>(text.size()) > w) {
    // Drop the optional zero in front of the point.
    std::size_t zero = std::signbit(value) ? 1 : 0;
    if (text.size() > zero + 1 && text[zero] == '0' && text[zero + 1] == '.') {
      std::string shorter(text.substr(0, zero));
      shorter.append(text.substr(zero + 1));
      return right_justify(line, shorter, w);
    }
  }
  right_justify(line, text, w);
}

namespace {

// |value| rounded to `significant` decimal digits: the digits and the decimal
// exponent of the first one (value = d1.d2d3... x 10^exp).
struct Rounded {
  char digits[kBuf];
  int count = 0;
  int exp = 0;
};

// Reads the digits and the exponent of a to_chars scientific form.
void take_scientific(const char* first, const char* last, Rounded& out) {
  int count = 0;  // kept local: a char store could alias the struct's counter
  const char* p = first;
  for (; p < last && *p != 'e'; ++p)
    if (*p != '.') out.digits[count++] = *p;
  bool negative = p + 1 < last && p[1] == '-';
  int e = 0;
  for (const char* q = p + 2; q < last; ++q) e = e * 10 + (*q - '0');
  out.count = count;
  out.exp = negative ? -e : e;
}

void round_exactly(double magnitude, int significant, Rounded& out) {
  char buf[kBuf];
  auto r = std::to_chars(buf, buf + kBuf, magnitude, std::chars_format::scientific,
                         significant - 1);
  if (r.ec != std::errc()) throw std::logic_error("E edit: number too long");
  take_scientific(buf, r.ptr, out);
}

// For a 4-byte real and at most six digits, the shortest decimal that reads
// back as the value (std::to_chars without a precision, about twice as fast)
// rounds to the same digits as the exact binary value: its distance from the
// value is below half a unit in the last place of the real, which is smaller
// than the distance between two seven-digit decimals (for normal numbers;
// subnormals have fewer bits and take the exact conversion). The one case that
// cannot be told apart, a shortest form that is exactly halfway between two
// results, goes to the exact conversion.
bool round_single_from_shortest(float magnitude, int significant, Rounded& out) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  take_scientific(buf, r.ptr, out);
  int k = out.count;
  if (k <= significant) {
    std::fill(out.digits + k, out.digits + significant, '0');
    out.count = significant;
    return true;
  }
  char first_dropped = out.digits[significant];
  if (k == significant + 1 && first_dropped == '5') return false;
  out.count = significant;
  if (first_dropped < '5') return true;
  int i = significant - 1;
  for (; i >= 0 && out.digits[i] == '9'; --i) out.digits[i] = '0';
  if (i >= 0) {
    ++out.digits[i];
  } else {
    out.digits[0] = '1';
    ++out.exp;
  }
  return true;
}

}  // namespace

// The listing's common case, a normal 4-byte real under 1PEw.d with d < 6,
// without the general bookkeeping. Same digits as the general path.
bool format_expo_single_1p(std::string& line, float value, int w, int d) {
  float magnitude = std::fabs(value);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const char* e = buf + 1;
  while (*e != 'e') ++e;
  int significant = d + 1;
  char digits[16];
  int k = 0;
  digits[k++] = buf[0];
  for (const char* p = buf + 2; p < e; ++p) digits[k++] = *p;
  int exponent = 0;
  for (const char* q = e + 2; q < r.ptr; ++q) exponent = exponent * 10 + (*q - '0');
  if (e[1] == '-') exponent = -exponent;
  if (k <= significant) {
    for (; k < significant; ++k) digits[k] = '0';
  } else {
    char first_dropped = digits[significant];
    if (k == significant + 1 && first_dropped == '5') return false;  // a tie: exact path
    if (first_dropped >= '5') {
      int i = significant - 1;
      for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  char field[24];
  int n = 0;
  if (std::signbit(value)) field[n++] = '-';
  field[n++] = digits[0];
  field[n++] = '.';
  for (int i = 1; i < significant; ++i) field[n++] = digits[i];
  int m = exponent < 0 ? -exponent : exponent;
  if (m > 99) return false;  // not reached for 4-byte reals
  field[n++] = 'E';
  field[n++] = exponent < 0 ? '-' : '+';
  field[n++] = static_cast<char>('0' + m / 10);
  field[n++] = static_cast<char>('0' + m % 10);
  std::size_t at = line.size();
  line.resize(at + static_cast<std::size_t>(w), ' ');
  if (n > w) {
    std::memset(line.data() + at, '*', static_cast<std::size_t>(w));
  } else {
    std::memcpy(line.data() + at + (w - n), field, static_cast<std::size_t>(n));
  }
  return true;
}

void format_expo(std::string& line, double value, int w, int d, int scale, bool single) {
  if (single && scale == 1 && d <= 5 && std::isnormal(static_cast<float>(value)) &&
      format_expo_single_1p(line, static_cast<float>(value), w, d)) {
    return;
  }
  if (!std::isfinite(value)) return format_special(line, value, w);
  int significant = scale <= 0 ? d + scale : d + 1;
  if (significant <= 0 || scale >= d + 2 || significant > 100) {
    throw std::logic_error("E edit: scale factor or digits out of range");
  }
  Rounded r;
  double magnitude = std::fabs(value);
  if (magnitude == 0) {
    std::fill(r.digits, r.digits + significant, '0');
    r.count = significant;
    r.exp = 0;
  } else if (!(single && significant <= 6 && magnitude >= std::numeric_limits<float>::min() &&
               round_single_from_shortest(static_cast<float>(magnitude), significant, r))) {
    round_exactly(magnitude, significant, r);
  }
  int printed = magnitude == 0 ? 0 : r.exp + 1 - scale;
  if (printed < -999 || printed > 999) {
    line.append(static_cast<std::size_t>(w), '*');
    return;
  }

  char field[kBuf + 16];
  std::size_t n = 0;
  if (std::signbit(value)) field[n++] = '-';
  std::size_t mantissa_start = n;
  if (scale <= 0) {
    field[n++] = '0';
    field[n++] = '.';
    for (int k = 0; k < -scale; ++k) field[n++] = '0';
    for (int k = 0; k < r.count; ++k) field[n++] = r.digits[k];
  } else {
    for (int k = 0; k < scale; ++k) field[n++] = r.digits[k];
    field[n++] = '.';
    for (int k = scale; k < r.count; ++k) field[n++] = r.digits[k];
  }
  int magnitude_exp = printed < 0 ? -printed : printed;
  if (magnitude_exp <= 99) {
    field[n++] = 'E';
    field[n++] = printed < 0 ? '-' : '+';
  } else {
    field[n++] = printed < 0 ? '-' : '+';
    field[n++] = static_cast<char>('0' + magnitude_exp / 100);
  }
  field[n++] = static_cast<char>('0' + magnitude_exp / 10 % 10);
  field[n++] = static_cast<char>('0' + magnitude_exp % 10);
  std::string_view text(field, n);
  if (static_cast<int>(n) > w && scale <= 0) {
    // Drop the optional zero in front of the point.
    std::memmove(field + mantissa_start, field + mantissa_start + 1, n - mantissa_start - 1);
    text = std::string_view(field, n - 1);
  }
  right_justify(line, text, w);
}

std::optional<std::int32_t> parse_int(std::string_view text) {
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (!any) {
    // A field of blanks reads 0; a sign alone is not a number.
    return negative || (text.find_first_of("+-") != std::string_view::npos)
               ? std::nullopt
               : std::optional<std::int32_t>(0);
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

RealParse parse_real(std::string_view text, int implied, int scale, const InCursor::Target& into) {
  std::string canon;
  canon.reserve(text.size() + 16);
  std::size_t i = 0;
  auto next_char = [&]() -> int {
    while (i < text.size() && text[i] == ' ') ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  int c = next_char();
  if (c < 0) {
    store_real(into, 0.0f, 0.0);
    return RealParse::Ok;
  }
  if (c == '+' || c == '-') {
    if (c == '-') canon.push_back('-');
    ++i;
    c = next_char();
  }
  std::size_t digits_start = canon.size();
  long long fraction = 0;
  bool point = false;
  for (; c >= 0; ++i, c = next_char()) {
    if (c >= '0' && c <= '9') {
      canon.push_back(static_cast<char>(c));
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  std::size_t ndigits = canon.size() - digits_start;
  if (ndigits == 0) return RealParse::Invalid;
  bool has_exponent = false;
  long long exponent = 0;
  if (c >= 0) {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
      c = next_char();
    } else if (c != '+' && c != '-') {
      return RealParse::Invalid;
    }
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++i;
      c = next_char();
    }
    bool any = false;
    for (; c >= '0' && c <= '9'; ++i, c = next_char()) {
      any = true;
      if (exponent < 1000000000) exponent = exponent * 10 + (c - '0');
    }
    if (!any || c >= 0) return RealParse::Invalid;
    has_exponent = true;
    if (negative) exponent = -exponent;
  }
  if (!point) fraction = implied;
  if (!has_exponent) exponent -= scale;
  long long power = exponent - fraction;
  canon.push_back('e');
  canon.append(std::to_string(power));

  const char* b = canon.data();
  const char* e = canon.data() + canon.size();
  float v4 = 0;
  double v8 = 0;
  std::errc ec;
  using T = InCursor::Target::Type;
  if (into.type == T::Real8) {
    ec = std::from_chars(b, e, v8).ec;
  } else {
    ec = std::from_chars(b, e, v4).ec;
  }
  if (ec == std::errc::result_out_of_range) {
    // Tell an underflow (read as zero) from an overflow by the decimal magnitude.
    std::size_t lead = canon.find_first_not_of('0', digits_start);
    long long significant = static_cast<long long>(digits_start + ndigits) -
                            static_cast<long long>(lead == std::string::npos ? 0 : lead);
    if (lead == std::string::npos || lead >= digits_start + ndigits || significant + power <= 0) {
      bool neg = canon[0] == '-';
      v4 = neg ? -0.0f : 0.0f;
      v8 = neg ? -0.0 : 0.0;
    } else {
      return RealParse::OutOfRange;
    }
  } else if (ec != std::errc()) {
    return RealParse::Invalid;
  }
  store_real(into, v4, v8);
  return RealParse::Ok;
}

}  // namespace cov
