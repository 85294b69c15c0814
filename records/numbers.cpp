#include "records/numbers.hpp"

#include <charconv>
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

void format_expo(std::string& line, double value, int w, int d, int scale) {
  if (!std::isfinite(value)) return format_special(line, value, w);
  int significant = scale <= 0 ? d + scale : d + 1;
  if (significant <= 0 || scale >= d + 2) throw std::logic_error("E edit: scale factor out of range");
  char buf[kBuf];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                         significant - 1);
  if (r.ec != std::errc()) throw std::logic_error("E edit: number too long");
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t e_pos = sci.find('e');
  std::string digits;
  digits.reserve(static_cast<std::size_t>(significant));
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);
  int printed = value == 0 ? 0 : exponent + 1 - scale;

  std::string field;
  field.reserve(digits.size() + 8);
  if (std::signbit(value)) field.push_back('-');
  std::size_t mantissa_start = field.size();
  if (scale <= 0) {
    field.append("0.");
    field.append(static_cast<std::size_t>(-scale), '0');
    field.append(digits);
  } else {
    std::size_t whole = static_cast<std::size_t>(scale);
    field.append(digits, 0, whole);
    field.push_back('.');
    field.append(digits, whole, std::string::npos);
  }
  int magnitude = printed < 0 ? -printed : printed;
  if (magnitude > 999) {
    line.append(static_cast<std::size_t>(w), '*');
    return;
  }
  if (magnitude <= 99) {
    field.push_back('E');
    field.push_back(printed < 0 ? '-' : '+');
  } else {
    field.push_back(printed < 0 ? '-' : '+');
    field.push_back(static_cast<char>('0' + magnitude / 100));
  }
  field.push_back(static_cast<char>('0' + magnitude / 10 % 10));
  field.push_back(static_cast<char>('0' + magnitude % 10));
  if (static_cast<int>(field.size()) > w && scale <= 0) {
    // Drop the optional zero in front of the point.
    field.erase(mantissa_start, 1);
  }
  right_justify(line, field, w);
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
