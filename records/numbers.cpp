#include "records/numbers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "records/decimal.hpp"

namespace cov {

namespace {

void right_justify(std::string& line, std::string_view text, int w) {
  const std::size_t at = line.size(), width = static_cast<std::size_t>(w);
  if (text.size() > width) {
    line.append(width, '*');
    return;
  }
  line.resize(at + width, ' ');
  std::memcpy(line.data() + at + (width - text.size()), text.data(), text.size());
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

void put_int(char* field, long long value, int w) {
  const unsigned long long u = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
  // The digits: about log10(2) per bit, one less when u is below that power of ten.
  // floor(bits log10 2), at most 19
  const int guess = static_cast<int>((std::bit_width(u | 1) * 1233) >> 12);
  const int n = guess + 1 - (guess > 0 && u < decimal::kTens[static_cast<std::size_t>(guess)]);
  const std::size_t width = static_cast<std::size_t>(w);
  if (n + (value < 0 ? 1 : 0) > w) {
    std::memset(field, '*', width);
    return;
  }
  // Right-justified: the digits from the last column leftwards, two at a time.
  char* p = field + width;
  unsigned long long v = u;
  for (; v >= 100; v /= 100) {
    p -= 2;
    std::memcpy(p, decimal::detail::kPairs + 2 * (v % 100), 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, decimal::detail::kPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  if (value < 0) *--p = '-';
}

void format_int(std::string& line, long long value, int w) {
  const std::size_t at = line.size();
  line.resize(at + static_cast<std::size_t>(w), ' ');
  put_int(line.data() + at, value, w);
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
  auto r =
      std::to_chars(buf, buf + kBuf, magnitude, std::chars_format::scientific, significant - 1);
  if (r.ec != std::errc()) throw std::logic_error("E edit: number too long");
  take_scientific(buf, r.ptr, out);
}

// The exponents "E-45" to "E+45" of 1P fields, a few more than those of
// normal 4-byte reals (E-38 to E+38), each as the four bytes that one move
// places.
constexpr int kLeastExponent = -45;
constexpr std::array<std::uint32_t, 91> kExponents = [] {
  std::array<std::uint32_t, 91> t{};
  for (int e = kLeastExponent; e <= -kLeastExponent; ++e) {
    const int a = e < 0 ? -e : e;
    const unsigned char c[4] = {'E', static_cast<unsigned char>(e < 0 ? '-' : '+'),
                                static_cast<unsigned char>('0' + a / 10),
                                static_cast<unsigned char>('0' + a % 10)};
    // The bytes in memory order, whatever the byte order of the machine.
    t[static_cast<std::size_t>(e - kLeastExponent)] =
        std::endian::native == std::endian::little
            ? c[0] | c[1] << 8 | c[2] << 16 | static_cast<std::uint32_t>(c[3]) << 24
            : static_cast<std::uint32_t>(c[0]) << 24 | c[1] << 16 | c[2] << 8 | c[3];
  }
  return t;
}();

// One field of a run under 1PEw.d, d <= 8, at `field` (w columns, already
// blank). False when the value needs the general path: not finite, or
// outside the range of the exact digit routine (subnormals, mostly). The
// digit count is a template argument for the fields the programs write most
// (D >= 0), so that the digits are placed with fixed moves; D < 0 takes it
// from d. So is the width (W > 0; 0 takes it from w).
template <int D, int W>
[[gnu::always_inline]] inline bool expo_field_1p(char* field, float value, int w, int d) {
  if constexpr (D >= 0) d = D;
  if constexpr (W > 0) w = W;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int length = (negative ? 1 : 0) + d + 6;  // [-]d.ddddE+XX
  if (length > w) {
    if (((bits >> 23) & 0xFF) == 0xFF) return false;
    std::memset(field, '*', static_cast<std::size_t>(w));
    return true;
  }
  decimal::Significant r;
  if ((bits & 0x7FFFFFFF) != 0 && !decimal::round_significant_by_double(value, d + 1, r) &&
      !decimal::round_significant(value, d + 1, r)) {
    return false;
  }
  char* out = field + (w - length);
  if (negative) *out++ = '-';
  // The significand: the first digit, the point and d digits (a 4-byte real
  // always has a two-digit decimal exponent under 1P).
  if constexpr (D >= 1) {
    decimal::put_significand_of<D>(out, r.digits);
  } else {
    decimal::put_significand(out, r.digits, d);
  }
  std::memcpy(out + 2 + d, &kExponents[static_cast<std::size_t>(r.exp10 - kLeastExponent)], 4);
  return true;
}

// The digit count D and the width W are template arguments (W = 0: taken
// from w) for the fields the programs write most.
template <int D, int W = 0>
std::size_t expo_fields_1p(char* field, const float* values, std::size_t n, int w, int d) {
  if constexpr (W > 0) w = W;
  const std::size_t width = static_cast<std::size_t>(w);
  std::size_t k = 0;
  for (; k < n; ++k, field += width) {
    if (!expo_field_1p<D, W>(field, values[k], w, d)) break;
  }
  return k;
}

}  // namespace

std::size_t put_expo_single_1p_run(char* field, const float* values, std::size_t n, int w, int d) {
  if (d + 1 > decimal::kMostDigits) return 0;
  switch (d) {
    case 2:
      return expo_fields_1p<2>(field, values, n, w, d);
    case 3:
      return expo_fields_1p<3>(field, values, n, w, d);
    case 5:
      return w == 13 ? expo_fields_1p<5, 13>(field, values, n, w, d)
                     : expo_fields_1p<5>(field, values, n, w, d);
    case 7:
      return expo_fields_1p<7>(field, values, n, w, d);
    default:
      return expo_fields_1p<-1>(field, values, n, w, d);
  }
}

namespace {

std::size_t expo_run_1p(std::string& line, const float* values, std::size_t n, int w, int d) {
  const std::size_t at = line.size();
  line.resize(at + n * static_cast<std::size_t>(w), ' ');
  // The field pointer is held apart from the string: a char store may alias it.
  const std::size_t k = put_expo_single_1p_run(line.data() + at, values, n, w, d);
  line.resize(at + k * static_cast<std::size_t>(w));
  return k;
}

}  // namespace

std::size_t format_expo_single_1p_run(std::string& line, const float* values, std::size_t n, int w,
                                      int d) {
  return d + 1 <= decimal::kMostDigits ? expo_run_1p(line, values, n, w, d) : 0;
}

void format_expo(std::string& line, double value, int w, int d, int scale, bool single) {
  if (single && scale == 1) {
    const float v = static_cast<float>(value);
    if (format_expo_single_1p_run(line, &v, 1, w, d) == 1) return;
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
  } else {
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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text without the blanks at either end.
std::string_view trimmed(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

}  // namespace

std::optional<std::int32_t> parse_int(std::string_view text) {
  std::string_view t = trimmed(text);
  if (t.empty()) return 0;  // a field of blanks reads 0
  bool negative = t[0] == '-';
  std::string_view digits = t;
  if (t[0] == '+' || t[0] == '-') digits.remove_prefix(1);
  // A sign alone, or a second sign, is not a number.
  if (digits.empty() || !is_digit(digits[0])) {
    if (digits.empty() || digits[0] != ' ') return std::nullopt;
  }
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) {
    if (t.find(' ') == std::string_view::npos) return std::nullopt;
    // Blanks inside a fixed-column field are ignored.
    std::string joined;
    for (char c : t)
      if (c != ' ') joined.push_back(c);
    return parse_int(joined);
  }
  if (ec != std::errc()) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

namespace {

// Whether a field was read by the plain form (a bool rather than an optional
// result: this is the innermost step of every real read).
bool from_chars_into(const char* first, const char* last, const InCursor::Target& into) {
  std::from_chars_result r;
  float v4 = 0;
  double v8 = 0;
  if (into.type != InCursor::Target::Type::Real8 && decimal::read_real4(first, last, v4)) {
    store_real(into, v4, 0);
    return true;
  }
  if (into.type == InCursor::Target::Type::Real8) {
    r = std::from_chars(first, last, v8);
  } else {
    r = std::from_chars(first, last, v4);
  }
  if (r.ec != std::errc() || r.ptr != last) return false;
  if (into.type == InCursor::Target::Type::Real4) {
    *static_cast<float*>(into.p) = v4;
  } else {
    store_real(into, v4, v8);
  }
  return true;
}

// Without implied fractions and scale factors every form that std::from_chars
// reads whole means what the rules say it means, except its words for
// infinities and not-a-number, which are no numbers here.
bool from_chars_as_it_stands(std::string_view t, const InCursor::Target& into) {
  const std::size_t lead = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (lead == t.size() || !(is_digit(t[lead]) || t[lead] == '.')) return false;
  return from_chars_into(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), into);
}

// A real in the form std::from_chars reads as it stands: an optional sign,
// digits with at most one point, and an optional exponent of "E" or "e", an
// optional sign and digits; with a point unless no implied fraction applies,
// and with an exponent unless no scale factor applies. Anything else (and a
// value out of the range of the type) is left to the general rules: false.
bool parse_plain_real(std::string_view t, int implied, int scale, const InCursor::Target& into) {
  if (implied == 0 && scale == 0) return from_chars_as_it_stands(t, into);
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') ++i;
  const std::size_t mantissa = i;
  bool point = false;
  std::size_t digits = 0;
  for (; i < t.size(); ++i) {
    if (is_digit(t[i])) {
      ++digits;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  bool exponent = false;
  if (i < t.size()) {
    if (t[i] != 'E' && t[i] != 'e') return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
      if (!is_digit(t[i])) return false;
    exponent = true;
  }
  if ((!point && implied != 0) || (!exponent && scale != 0)) return false;
  // std::from_chars takes a minus sign but no plus sign.
  return from_chars_into(t.data() + (t[0] == '-' ? 0 : mantissa), t.data() + t.size(), into);
}

}  // namespace

RealParse parse_real(std::string_view text, int implied, int scale, const InCursor::Target& into) {
  const bool blank_ends = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  if (std::string_view t = blank_ends ? trimmed(text) : text; !t.empty()) {
    if (parse_plain_real(t, implied, scale, into)) return RealParse::Ok;
  }
  // The general rules: blanks anywhere, "D" and sign-only exponents, implied
  // fractions and scale factors, rewritten into the form std::from_chars reads.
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
