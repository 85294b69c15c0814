// The decimal digits of a 4-byte real rounded to a few significant digits,
// and the 4-byte real nearest to a short decimal, by exact integer arithmetic
// with tables of powers of five and ten. Both give exactly what the standard
// library's conversions give (std::to_chars with a precision: the exact
// binary value rounded to nearest, ties to even; std::from_chars: the nearest
// real, ties to even) over the range they take, and decline the rest, which
// the caller converts the general way. Internal to records/.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace cov::decimal {

using u128 = unsigned __int128;

inline constexpr int kMostDigits = 9;

// 5^0 .. 5^44: the last is below 2^103, so that a 24-bit significand times
// any of them fits 128 bits.
inline constexpr int kMostFives = 44;
inline constexpr std::array<u128, kMostFives + 1> kFives = [] {
  std::array<u128, kMostFives + 1> t{};
  u128 p = 1;
  for (auto& f : t) {
    f = p;
    p *= 5;
  }
  return t;
}();

// 10^0 .. 10^19, every power of ten a 64-bit unsigned integer holds.
inline constexpr std::array<std::uint64_t, 20> kTens = [] {
  std::array<std::uint64_t, 20> t{};
  std::uint64_t p = 1;
  for (auto& v : t) {
    v = p;
    p *= 10;
  }
  return t;
}();

// |x| = digits x 10^(exp10 - P + 1), with digits of exactly P decimal places.
struct Significant {
  std::uint32_t digits = 0;
  int exp10 = 0;
};

namespace detail {

// floor(m 2^e 10^s) and where the rest stands: above one half, exactly one
// half, not zero. False when the numbers leave the range this arithmetic
// covers (the caller declines the value).
struct Scaled {
  std::uint64_t floor;
  bool above, half, nonzero;
};

template <class U>
inline void place_rest(U rest, U half, Scaled& out) {
  out.above = rest > half;
  out.half = rest == half;
  out.nonzero = rest != 0;
}

// The rest of a division by d.
inline void place_rest_of(std::uint64_t rest, std::uint64_t d, Scaled& out) {
  out.above = rest > d - rest;
  out.half = rest == d - rest;
  out.nonzero = rest != 0;
}

[[gnu::always_inline]] inline bool scale(std::uint32_t m, int e, int s, Scaled& out) {
  if (s >= 0) {
    const int shift = e + s;  // m 5^s 2^(e + s)
    if (s <= 17 && shift < 0 && shift > -64) [[likely]] {
      // The common case: m 5^s (below 2^64) shifted right within 64 bits.
      const std::uint64_t a = m * static_cast<std::uint64_t>(kFives[static_cast<std::size_t>(s)]);
      const int t = -shift;
      out.floor = a >> t;
      place_rest<std::uint64_t>(a & ((std::uint64_t{1} << t) - 1), std::uint64_t{1} << (t - 1),
                                out);
      return true;
    }
    if (s > kMostFives) return false;
    const u128 a = static_cast<u128>(m) * kFives[static_cast<std::size_t>(s)];
    if (shift >= 0) {
      if (shift >= 64 || (a >> (64 - shift)) != 0) return false;
      out = {static_cast<std::uint64_t>(a << shift), false, false, false};
      return true;
    }
    const int t = -shift;
    if (t >= 127) return false;
    const u128 q = a >> t;
    if ((q >> 64) != 0) return false;
    out.floor = static_cast<std::uint64_t>(q);
    place_rest<u128>(a & ((static_cast<u128>(1) << t) - 1), static_cast<u128>(1) << (t - 1), out);
    return true;
  }
  const int u = -s;  // m 2^e / 10^u
  if (u >= static_cast<int>(kTens.size())) return false;
  const std::uint64_t ten = kTens[static_cast<std::size_t>(u)];
  if (e >= 0) {
    if (e > 39) return false;
    const std::uint64_t b = static_cast<std::uint64_t>(m) << e;
    out.floor = b / ten;
    place_rest_of(b % ten, ten, out);
    return true;
  }
  const int t = -e;  // m / (10^u 2^t)
  if (t >= 64 || ten > (~std::uint64_t{0} >> t)) return false;
  const std::uint64_t d = ten << t;
  out.floor = m / d;
  place_rest_of(m % d, d, out);
  return true;
}

}  // namespace detail

// The bits of the least 4-byte real at or above 10^j, for j = -37 .. 39
// (index j + 37): a positive real's bits compare as the real does, so one
// comparison tells whether |x| has reached 10^j. 10^39 is above every
// finite 4-byte real.
inline constexpr int kLeastPower = -37;
inline constexpr std::array<std::uint32_t, 77> kPowerBits = [] {
  std::array<std::uint32_t, 77> t{};
  auto width = [](u128 v) {
    int b = 0;
    for (; v != 0; v >>= 1) ++b;
    return b;
  };
  auto bits_of = [](int e2, u128 m) {  // the real m 2^(e2 - 23), 2^23 <= m <= 2^24
    if (m == (static_cast<u128>(1) << 24)) {
      m >>= 1;
      ++e2;
    }
    return static_cast<std::uint32_t>(((e2 + 127) << 23) | static_cast<int>(m - (1u << 23)));
  };
  for (int j = kLeastPower; j <= 39; ++j) {
    std::uint32_t& bits = t[static_cast<std::size_t>(j - kLeastPower)];
    if (j == 39) {
      bits = 0x7F800000;  // the bits of infinity
    } else if (j >= 0) {
      u128 ten = 1;
      for (int i = 0; i < j; ++i) ten *= 10;
      const int e2 = width(ten) - 1;
      const u128 m = e2 <= 23 ? ten << (23 - e2)
                              : (ten + (static_cast<u128>(1) << (e2 - 23)) - 1) >> (e2 - 23);
      bits = bits_of(e2, m);
    } else {
      // 10^-n lies between 2^-b and 2^-(b - 1), b the width of 10^n; the
      // significand is the ceiling of 2^(23 + b - n) / 5^n.
      const int n = -j;
      u128 ten = 1;
      for (int i = 0; i < n; ++i) ten *= 10;
      const int b = width(ten);
      const u128 five = kFives[static_cast<std::size_t>(n)];
      const u128 num = static_cast<u128>(1) << (23 + b - n);
      bits = bits_of(-b, (num + five - 1) / five);
    }
  }
  return t;
}();

namespace detail {

// floor(log10 |x|) of a normal 4-byte real with these bits (sign cleared):
// floor(e2 log10 2) for e2 = floor(log2 |x|), or one more when |x| has
// reached the next power of ten.
[[gnu::always_inline]] inline int decimal_exponent(std::uint32_t bits) {
  const int k = ((static_cast<int>(bits >> 23) - 127) * 78913) >> 18;
  return k + (bits >= kPowerBits[static_cast<std::size_t>(k + 1 - kLeastPower)]);
}

// 10^n x 2^32 for n = 0 .. 22: exact 8-byte reals (10^22 is the last power
// of ten that is one), scaled so that a product keeps 32 bits of fraction
// in a 64-bit integer.
inline constexpr std::array<double, 23> kScaledTens = [] {
  std::array<double, 23> t{};
  double p = 0x1p32;
  for (double& v : t) {
    v = p;
    p *= 10;
  }
  return t;
}();

// floor(y) and the 32 bits of fraction below it of y = |x| 10^s (s = P - 1 -
// k), from one correctly rounded 8-byte product or quotient: |x| 10^s or
// |x| / 10^-s, times 2^32, with 10^|s| exact (|s| <= 22). False when s is
// out of that range.
[[gnu::always_inline]] inline bool scaled_by_double(std::uint32_t bits, int s,
                                                    std::uint64_t& fixed) {
  const double a = static_cast<double>(std::bit_cast<float>(bits));
  double y;
  if (s >= 0) {
    if (s > 22) return false;
    y = a * kScaledTens[static_cast<std::size_t>(s)];
  } else {
    if (s < -22) return false;
    y = a * 0x1p32 / (kScaledTens[static_cast<std::size_t>(-s)] * 0x1p-32);
  }
  fixed = static_cast<std::uint64_t>(static_cast<std::int64_t>(y));
  return true;
}

}  // namespace detail

// |x| rounded to P significant digits (1 <= P <= 9), for the values that one
// 8-byte product decides: |x| 10^(P - 1 - k) (k = floor(log10 |x|)) is below
// 10^9 < 2^30, so one rounding of it (relative error 2^-53) moves it by less
// than 2^-23, and keeping 32 bits of its fraction by less than 2^-32 more.
// When the computed value lies at least 2^-20 from a point
// halfway between two integers, the exact value lies on the same side of
// that point: rounding the computed value to nearest is rounding the exact
// one, which is then no tie. False for the values near such a point (ties
// among them), for |10^(P - 1 - k)| beyond 10^22 (tiny and huge values),
// zero, subnormals and values that are not finite: the caller converts those
// exactly (round_significant).
[[gnu::always_inline]] inline bool round_significant_by_double(float x, int P, Significant& out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  // Normal and finite: a biased exponent of 1 to 254.
  if (bits - 0x00800000u >= 0x7F000000u) [[unlikely]]
    return false;
  const int k = detail::decimal_exponent(bits);
  std::uint64_t fixed;
  if (!detail::scaled_by_double(bits, P - 1 - k, fixed)) return false;
  // The fraction's distance from one half, in units of 2^-32: at least 2^12.
  const std::uint32_t fraction = static_cast<std::uint32_t>(fixed);
  if (fraction - ((1u << 31) - (1u << 12)) < (1u << 13)) return false;
  std::uint64_t q = (fixed >> 32) + (fraction >> 31);
  const bool carry = q == kTens[static_cast<std::size_t>(P)];  // rounded up to 10^P
  q = carry ? kTens[static_cast<std::size_t>(P - 1)] : q;
  out = {static_cast<std::uint32_t>(q), k + carry};
  return true;
}

// |x| rounded to P significant digits (1 <= P <= 9). False for zero,
// subnormals, values that are not finite, and magnitudes beyond 2^63: the
// caller converts those otherwise. Nothing here branches on the digits of
// the value, which a branch predictor cannot guess.
[[gnu::always_inline]] inline bool round_significant(float x, int P, Significant& out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  const std::uint32_t biased = bits >> 23;
  if (biased == 0 || biased == 0xFF) [[unlikely]]
    return false;
  const std::uint32_t m = (bits & 0x7FFFFF) | 0x800000;
  const int e = static_cast<int>(biased) - 150;  // |x| = m 2^e
  const int k = detail::decimal_exponent(bits);
  detail::Scaled r;
  if (!detail::scale(m, e, P - 1 - k, r)) return false;
  // r.floor has P digits; round half to even on the rest.
  const std::uint64_t top = kTens[static_cast<std::size_t>(P)];
  std::uint64_t q = r.floor + (r.above | (r.half & ((r.floor & 1) != 0)));
  const bool carry = q == top;  // rounded up to the next power of ten
  q = carry ? kTens[static_cast<std::size_t>(P - 1)] : q;
  out = {static_cast<std::uint32_t>(q), k + carry};
  return true;
}

namespace detail {
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ceil(2^64 / 10^n), n = 0 .. 8 (n = 0: 2^64 - 1, used as 1 - 2^-64).
inline constexpr std::array<std::uint64_t, 9> kReciprocals = [] {
  std::array<std::uint64_t, 9> t{};
  t[0] = ~std::uint64_t{0};
  for (std::size_t n = 1; n < t.size(); ++n) {
    const u128 one = static_cast<u128>(1) << 64;
    const u128 ten = kTens[n];
    t[n] = static_cast<std::uint64_t>((one + ten - 1) / ten);
  }
  return t;
}();
}  // namespace detail

// Writes v (exactly d + 1 digits, d <= 8) as "D.DDD..." at `out`: the first
// digit, a point and d digits. The digits come from v / 10^d as a 64-bit
// fraction, two at a time, each pair one multiplication by 100 (the
// reciprocal's excess, below 10^9 / 2^64, stays below the distance
// 10^-8 of any digit boundary through the eight digits).
[[gnu::always_inline]] inline void put_significand(char* out, std::uint32_t v, int d) {
  const u128 first = static_cast<u128>(v) * detail::kReciprocals[static_cast<std::size_t>(d)];
  std::uint64_t fraction = static_cast<std::uint64_t>(first);
  out[0] = static_cast<char>('0' + (d == 0 ? v : static_cast<std::uint32_t>(first >> 64)));
  out[1] = '.';
  char* p = out + 2;
  int left = d;
  for (; left >= 2; left -= 2, p += 2) {
    const u128 pair = static_cast<u128>(fraction) * 100;
    std::memcpy(p, detail::kPairs + 2 * static_cast<std::size_t>(pair >> 64), 2);
    fraction = static_cast<std::uint64_t>(pair);
  }
  if (left == 1)
    *p = static_cast<char>('0' + static_cast<unsigned>((static_cast<u128>(fraction) * 10) >> 64));
}

namespace detail {
// The three digits of 0 .. 999 (leading zeros included), each in four bytes
// (the fourth one a filler) so that a group is one move.
inline constexpr std::array<std::array<char, 4>, 1000> kTriples = [] {
  std::array<std::array<char, 4>, 1000> t{};
  for (int n = 0; n < 1000; ++n) {
    t[static_cast<std::size_t>(n)] = {static_cast<char>('0' + n / 100),
                                      static_cast<char>('0' + n / 10 % 10),
                                      static_cast<char>('0' + n % 10), '0'};
  }
  return t;
}();
}  // namespace detail

// Writes v (exactly D + 1 digits, 1 <= D <= 8) as "D.DDD..." at `out`, the
// digits three at a time from a table, with fixed moves. The four bytes
// written for each group of three reach one byte past it, which the next
// group, or the exponent that follows the significand, then overwrites.
template <int D>
[[gnu::always_inline]] inline void put_significand_of(char* out, std::uint32_t v) {
  static_assert(D >= 1 && D <= 8);
  constexpr int kGroups = (D + 3) / 3;              // of three digits, from the right
  constexpr int kLead = D + 1 - 3 * (kGroups - 1);  // digits of the first group, 1 to 3
  std::uint32_t group[static_cast<std::size_t>(kGroups)];
  for (int g = kGroups - 1; g > 0; --g) {
    group[g] = v % 1000;
    v /= 1000;
  }
  group[0] = v;
  const char* lead = detail::kTriples[group[0]].data() + (3 - kLead);
  out[0] = lead[0];
  out[1] = '.';
  if constexpr (kLead == 3) std::memcpy(out + 2, lead + 1, 2);
  if constexpr (kLead == 2) out[2] = lead[1];
  char* p = out + 1 + kLead;
  for (int g = 1; g < kGroups; ++g, p += 3) std::memcpy(p, detail::kTriples[group[g]].data(), 4);
}

// Writes the n decimal digits of v (leading zeros included) ending before `end`.
inline void put_digits(char* end, std::uint32_t v, int n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (n >= 2) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (v % 100), 2);
    v /= 100;
    n -= 2;
  }
  if (n == 1) end[-1] = static_cast<char>('0' + v % 10);
}

// The 4-byte real nearest to digits x 10^exp10 (digits below 2^53), ties to
// even. The 8-byte product digits x 10^exp10 (|exp10| <= 22; 10^-n the
// 8-byte real nearest to it) is within two units of its last place of the
// exact value; unless it lies within four units of a point halfway between
// two 4-byte reals, the exact value rounds to the same 4-byte real as the
// product. False for those, for |exp10| above 22 and for results that are
// no normal 4-byte real: the caller converts those otherwise.
[[gnu::always_inline]] inline bool nearest_real4(std::uint64_t digits, int exp10, float& out) {
  // 10^-22 .. 10^22, index exp10 + 22.
  static constexpr double kPowers[] = {
      1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
      1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
      1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
      1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
  if (digits >= (std::uint64_t{1} << 53) || static_cast<unsigned>(exp10 + 22) > 44) return false;
  if (digits == 0) {
    out = 0.0f;
    return true;
  }
  // digits is below 2^53: a signed conversion, one instruction, is exact.
  const double d = static_cast<double>(static_cast<std::int64_t>(digits)) *
                   kPowers[static_cast<std::size_t>(exp10 + 22)];
  // The 29 bits of the 8-byte significand below those of a 4-byte real; a
  // 4-byte midpoint has the pattern 1 followed by 28 zeros.
  const std::uint64_t low = std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFFu;
  if (low - (0x10000000u - 4) <= 8) return false;
  if (!(d >= 0x1p-126 && d < 0x1.fffffep127)) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace cov::decimal

namespace cov::decimal {

// Reads [sign] digits [. digits] [E|e [sign] digits], the whole of
// [first, last), with at least one digit before the exponent, into the
// nearest 4-byte real. False for any other form, and whenever nearest_real4
// declines (more than 19 digits too): the caller then reads it the general way.
// What read_real4_form saw besides the digits.
struct Form {
  bool point = false, exponent = false;
};

inline bool read_real4_form(const char* p, const char* last, float& out, Form& form);

inline bool read_real4(const char* p, const char* last, float& out) {
  Form form;
  return read_real4_form(p, last, out, form);
}

// read_real4, telling whether the text has a point and an exponent.
namespace detail {

// The number that the leading digits of eight characters (loaded into a
// word, the first in its lowest byte) make, and how many there are (n, 0 to 8).
[[gnu::always_inline]] inline int leading_digit_count(std::uint64_t word) {
  // Each byte less '0'; a byte that is no digit gets its high bit set in
  // x or in x + 0x76 (a borrow or carry only reaches the bytes after it).
  const std::uint64_t x = word - 0x3030303030303030u;
  const std::uint64_t no_digit = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
  return no_digit == 0 ? 8 : std::countr_zero(no_digit) / 8;
}

// The number that the first n (1 to 8) characters of the word make, when
// they are digits.
[[gnu::always_inline]] inline std::uint64_t leading_digits_value(std::uint64_t word, int n) {
  // The n digits as an eight-digit number with leading zeros (the first
  // character the most significant), then combined by pairs, fours, eights;
  // shifting the bytes up by those that are no digits drops them.
  std::uint64_t v = (word - 0x3030303030303030u) << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  return (((v & 0x000000FF000000FFu) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ULL << 32)))) >>
         32;
}

[[gnu::always_inline]] inline std::uint64_t leading_digits(std::uint64_t word, int& n) {
  n = leading_digit_count(word);
  return n == 0 ? 0 : leading_digits_value(word, n);
}

// The digits from p on (at most up to `last`) into `digits`, eight at a time
// where eight characters can be loaded within [start, last): those from p, or
// the last eight of the text moved down to p (the bytes past `last` then read
// as zeros, which are no digits). Returns the position after the digits.
inline const char* take_digits(const char* start, const char* p, const char* last,
                               std::uint64_t& digits) {
  if constexpr (std::endian::native == std::endian::little) {
    while (true) {
      const std::ptrdiff_t left = last - p;
      std::uint64_t word;
      if (left >= 8) {
        std::memcpy(&word, p, 8);
      } else if (left > 0 && last - start >= 8) {
        std::memcpy(&word, last - 8, 8);
        word >>= 8 * (8 - left);
      } else {
        break;
      }
      int n;
      const std::uint64_t v = leading_digits(word, n);
      if (n == 0) return p;
      digits = digits * kTens[static_cast<std::size_t>(n)] + v;
      p += n;
      if (n < 8) return p;
    }
  }
  for (; p < last && static_cast<unsigned>(*p - '0') < 10; ++p) {
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  return p;
}

}  // namespace detail

// The number at the start of [p, last): [sign] digits [. digits]
// [E|e [sign] digits], with at least one digit before the exponent, into the
// nearest 4-byte real; returns the position after it. Null for a text that
// does not start so, and whenever nearest_real4 declines (more than 19
// digits too); `out` is then left as it was.
// The usual token of a matrix written under an E code (d from 1 to 8
// digits after the point): [sign] digit '.' d digits, E or e, a sign and two
// digits, ending at `last` or before a character that is no digit. Its parts
// are taken with fixed steps from [p, last); the characters from `lo` (at or
// before p) to `last` can all be loaded, which a short token needs. False for
// any other text, and for a text too short to load eight characters from.
struct UsualToken {
  const char* end;  // after the exponent
  bool negative;
  unsigned first;      // the digit before the point
  std::uint64_t word;  // the characters after the point, the first in the lowest byte
  int n;               // digits after the point
  int exponent;        // as written
};

[[gnu::always_inline]] inline bool usual_token(const char* lo, const char* p, const char* last,
                                               UsualToken& t) {
  if constexpr (std::endian::native != std::endian::little) return false;
  t.negative = false;
  if (p < last && (*p == '-' || *p == '+')) t.negative = *p++ == '-';
  if (last - p < 7) return false;  // d.dE+dd
  t.first = static_cast<unsigned>(p[0] - '0');
  if (t.first > 9 || p[1] != '.') return false;
  const char* fraction = p + 2;
  if (last - fraction >= 8) {
    std::memcpy(&t.word, fraction, 8);
  } else if (last - lo >= 8) {
    // The last eight characters, moved down to the fraction (zeros above).
    std::memcpy(&t.word, last - 8, 8);
    t.word >>= 8 * (8 - (last - fraction));
  } else {
    return false;
  }
  t.n = detail::leading_digit_count(t.word);
  const char* e = fraction + t.n;
  if (t.n == 0 || last - e < 4) return false;
  // E or e, a sign and two digits, in one word (the first in its lowest byte).
  std::uint32_t x;
  std::memcpy(&x, e, 4);
  const std::uint32_t sign = (x >> 8) & 0xFF;
  const std::uint32_t digits = (x >> 16) - 0x3030u;  // each byte less '0'
  const unsigned tens = digits & 0xFF, ones = (digits >> 8) & 0xFF;
  if (((x & 0xFF) | 0x20) != 'e' || (sign != '+' && sign != '-') || tens > 9 || ones > 9) {
    return false;
  }
  if (last - e > 4 && static_cast<unsigned>(e[4] - '0') < 10) return false;  // more digits
  const int exponent = static_cast<int>(tens * 10 + ones);
  t.exponent = sign == '-' ? -exponent : exponent;
  t.end = e + 4;
  return true;
}

// The usual token (usual_token) into the nearest 4-byte real; returns the
// position after it. Null for any other text, and whenever nearest_real4
// declines (scan_real4 then reads it the general way, to the same digits and
// exponent); `out` is then left as it was.
[[gnu::always_inline]] inline const char* scan_usual_real4(const char* lo, const char* p,
                                                           const char* last, float& out) {
  UsualToken t;
  if (!usual_token(lo, p, last, t)) return nullptr;
  const std::uint64_t digits =
      t.first * kTens[static_cast<std::size_t>(t.n)] + detail::leading_digits_value(t.word, t.n);
  float v;
  if (!nearest_real4(digits, t.exponent - t.n, v)) return nullptr;
  out = t.negative ? -v : v;
  return t.end;
}

// A field of w columns as an Ew.d code writes a value: blanks, an optional
// sign, a digit, the point, d digits, E or e, a sign and two digits at the
// end of the field. Its parts are taken at the places that w and d give
// them, in loads that stay within the field (expo_field_fits: d from 1 to
// 8, a column for the sign, at least eight columns). The same text that
// usual_token reads from the field's first character that is no blank, to
// the same parts.
struct ExpoField {
  bool negative;
  std::uint64_t digits;  // the digit before the point and the d after it
  int exponent;          // as written
};

constexpr bool expo_field_fits(std::size_t w, int d) {
  return d >= 1 && d <= 8 && w >= static_cast<std::size_t>(d) + 7 && w >= 8;
}

[[gnu::always_inline]] inline bool expo_field(const char* f, std::size_t w, int d, ExpoField& t) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const std::size_t e = w - 4;  // the exponent letter
  std::uint32_t x;
  std::memcpy(&x, f + e, 4);
  const std::uint32_t sign = (x >> 8) & 0xFF;
  const std::uint32_t exponent_digits = (x >> 16) - 0x3030u;  // each byte less '0'
  const unsigned tens = exponent_digits & 0xFF, ones = (exponent_digits >> 8) & 0xFF;
  if (((x & 0xFF) | 0x20) != 'e' || (sign != '+' && sign != '-') || tens > 9 || ones > 9) {
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(d);
  const std::size_t point = e - n - 1;
  const unsigned first = static_cast<unsigned>(f[point - 1] - '0');
  if (f[point] != '.' || first > 9) return false;
  // The d digits after the point, the first in the lowest byte: loaded from
  // the point on when eight characters fit before the field's end, else the
  // last eight of the field moved down.
  std::uint64_t word;
  if (n >= 4) {
    std::memcpy(&word, f + point + 1, 8);
  } else {
    std::memcpy(&word, f + w - 8, 8);
    word >>= 8 * (4 - n);
  }
  if (detail::leading_digit_count(word) < d) return false;
  // Before the first digit: a sign or a blank, and blanks before that.
  // The signs of a matrix's values change at random: the sign is kept
  // without a branch.
  const std::size_t before = point - 2;
  const char s = f[before];
  if (s != ' ' && s != '-' && s != '+') return false;
  t.negative = s == '-';
  for (std::size_t k = 0; k < before; ++k) {
    if (f[k] != ' ') return false;
  }
  t.digits = first * kTens[n] + detail::leading_digits_value(word, d);
  const int written = static_cast<int>(tens * 10 + ones);
  t.exponent = sign == '-' ? -written : written;
  return true;
}

// An expo_field into the nearest 4-byte real; false for any other text and
// whenever nearest_real4 declines (`out` is then left as it was).
[[gnu::always_inline]] inline bool read_expo_field(const char* f, std::size_t w, int d,
                                                   float& out) {
  ExpoField t;
  if (!expo_field(f, w, d, t)) return false;
  float v;
  if (!nearest_real4(t.digits, t.exponent - d, v)) return false;
  out = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) |
                             static_cast<std::uint32_t>(t.negative) << 31);
  return true;
}

inline const char* scan_real4(const char* p, const char* last, float& out, Form& form) {
  if (const char* after = scan_usual_real4(p, p, last, out)) {
    form.point = form.exponent = true;
    return after;
  }
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  const char* const start = p;
  bool negative = false;
  if (p < last && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t digits = 0;
  const char* first = p;
  for (; p < last && digit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  int count = static_cast<int>(p - first), fraction = 0;
  if (p < last && *p == '.') {
    form.point = true;
    const char* after = ++p;
    p = detail::take_digits(start, p, last, digits);
    fraction = static_cast<int>(p - after);
    count += fraction;
  }
  if (count == 0 || count > 19) return nullptr;
  int exponent = 0;
  if (p < last && (*p == 'E' || *p == 'e')) {
    form.exponent = true;
    ++p;
    bool below = false;
    if (p < last && (*p == '-' || *p == '+')) below = *p++ == '-';
    if (p == last || !digit(*p)) return nullptr;
    for (; p < last && digit(*p); ++p) {
      if (exponent < 10000) exponent = exponent * 10 + (*p - '0');
    }
    if (below) exponent = -exponent;
  }
  float v;
  if (!nearest_real4(digits, exponent - fraction, v)) return nullptr;
  out = negative ? -v : v;
  return p;
}

inline bool read_real4_form(const char* p, const char* last, float& out, Form& form) {
  float v;
  if (scan_real4(p, last, v, form) != last) return false;
  out = v;
  return true;
}

}  // namespace cov::decimal
