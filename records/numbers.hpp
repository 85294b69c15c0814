// Numbers to text under one edit code, and text to numbers, with exact
// rounding: std::to_chars / std::from_chars, and for the common fields of
// 4-byte reals the exact integer routines of decimal.hpp, which give the same.
// The layout engine's own; the rest of the system goes through the engine,
// but for readers that cut their fields out themselves (plain text files, the
// quick path of ENDF-6 lines), which convert them here so that a field reads
// to the same value whoever reads it.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "records/decimal.hpp"
#include "records/items.hpp"

namespace cov {

// Append the field to `line`. A value that does not fit is w asterisks.
void format_int(std::string& line, long long value, int w);
// The same integer field written at `field`, whose w columns are blank.
void put_int(char* field, long long value, int w);
void format_fixed(std::string& line, double value, int w, int d, int scale);
// `single`: the value is a 4-byte real (a faster exact path applies).
void format_expo(std::string& line, double value, int w, int d, int scale, bool single = false);

// Fields of 4-byte reals under 1PEw.d, one after another, while they take the
// common path (d <= 8; zero and the finite values that decimal::
// round_significant takes); returns how many were written. The others go
// through format_expo, which gives the same text for every value.
std::size_t format_expo_single_1p_run(std::string& line, const float* values, std::size_t n, int w,
                                      int d);
// The same fields written from `field` on, whose n x w columns are blank;
// those after the ones written are left as they were.
std::size_t put_expo_single_1p_run(char* field, const float* values, std::size_t n, int w, int d);

// Integer field or token: blanks ignored (fixed columns only pass them in),
// optional sign, digits; empty reads 0. Empty optional when invalid or out of
// the 32-bit range.
std::optional<std::int32_t> parse_int(std::string_view text);
// An integer field of the common form: blanks, an optional sign and digits,
// blanks; all blanks read 0. The value parse_int gives it, at a fraction of
// the cost; false for anything else, which parse_int then decides.
[[gnu::always_inline]] inline bool read_usual_int(std::string_view f, int& into) {
  const char* p = f.data();
  const char* const end = p + f.size();
  while (p < end && *p == ' ') ++p;
  if (p == end) {
    into = 0;  // blanks read 0
    return true;
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const first = p;
  long long v = 0;
  for (; p < end && p - first < 10; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (digit > 9) break;
    v = v * 10 + digit;
  }
  if (p == first) return false;  // a sign alone, or no digit
  while (p < end && *p == ' ') ++p;
  if (p != end) return false;  // anything else, or more than ten digits
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  into = static_cast<int>(v);
  return true;
}

// A free-form token that std::from_chars reads whole as it stands, into a
// 4-byte real: an optional minus sign, digits with at most one point, an
// optional E exponent (its words for infinities and not-a-number excepted).
// False for anything else, which parse_real then decides; `into` may have
// been written.
inline bool parse_plain_real4(std::string_view t, float& into) {
  if (t.empty()) return false;
  const std::size_t lead = t[0] == '-' ? 1 : 0;
  if (lead == t.size()) return false;
  const char c = t[lead];
  if (!((c >= '0' && c <= '9') || c == '.')) return false;
  const char* last = t.data() + t.size();
  if (decimal::read_real4(t.data(), last, into)) return true;
  auto r = std::from_chars(t.data(), last, into);
  return r.ec == std::errc() && r.ptr == last;
}

enum class RealParse { Ok, Invalid, OutOfRange };
// Whether parse_real reads this field (fixed columns) into a 4-byte real
// without fail, known from its form without converting it: true for blanks
// and for the usual form of a written matrix (decimal::usual_token) with an
// exponent of at most 37 (a value below 10^38), whatever the implied
// fraction and the scale factor; false for every other text, whose outcome
// only parse_real tells.
[[gnu::always_inline]] inline bool real4_field_reads(std::string_view field) {
  const char* first = field.data();
  const char* end = first + field.size();
  while (first < end && *first == ' ') ++first;
  while (end > first && end[-1] == ' ') --end;
  if (first == end) return true;
  decimal::UsualToken token;
  return decimal::usual_token(field.data(), first, end, token) && token.end == end &&
         token.exponent <= 37;
}
// Real field or token into the target: blanks ignored; optional sign, digits
// with an optional point, optional exponent ("E" or "D" and a signed or
// unsigned integer, or a sign and an integer). Without a point the last
// `implied` digits are the fraction; without an exponent the value is divided
// by 10^scale. Empty reads 0.
RealParse parse_real(std::string_view text, int implied, int scale, const InCursor::Target& into);

}  // namespace cov
