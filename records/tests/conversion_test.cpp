// The exact integer conversion of 4-byte reals (decimal.hpp) against the
// standard library: E fields against std::to_chars of the same precision on
// ten million random bit patterns and on values exactly halfway between two
// results; reading against std::from_chars on random values in several text
// forms and on hard cases. (Every bit pattern: exhaustive_conversion.)
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "records/decimal.hpp"
#include "records/numbers.hpp"
#include "records/tests/expo_reference.hpp"

namespace cov {
namespace {

struct EField {
  int w, d;
};
// The E fields the programs write 4-byte reals with (1PE13.5, 1PE10.3,
// 1PE10.2, 1PE12.5, and 1PE15.7 of free-form output).
constexpr EField kFields[] = {{13, 5}, {10, 3}, {10, 2}, {12, 5}, {15, 7}};

std::string field(float v, int w, int d) {
  std::string line;
  if (format_expo_single_1p_run(line, &v, 1, w, d) != 1) format_expo(line, v, w, d, 1, true);
  return line;
}

// The values whose fields differ from the reference, at most a few.
std::vector<std::string> differences(const std::vector<float>& values) {
  std::vector<std::string> found;
  for (float v : values) {
    if (!std::isfinite(v)) continue;
    for (const EField& f : kFields) {
      const std::string got = field(v, f.w, f.d);
      const std::string want = cov::testing::expo_field_reference(v, f.w, f.d);
      if (got != want && found.size() < 5) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "%08x", std::bit_cast<std::uint32_t>(v));
        found.push_back(std::string(bits) + ": '" + got + "', expected '" + want + "'");
      }
    }
  }
  return found;
}

TEST(ExactConversion, TenMillionRandomBitPatternsWriteAsToChars) {
  constexpr std::size_t kValues = 10000000;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::vector<std::string>> found(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::mt19937 gen(20270101 + t);
      std::uniform_int_distribution<std::uint32_t> bits;
      std::vector<float> values(kValues / threads);
      for (float& v : values) v = std::bit_cast<float>(bits(gen));
      found[t] = differences(values);
    });
  }
  for (std::thread& t : pool) t.join();
  for (const auto& f : found)
    for (const std::string& s : f) ADD_FAILURE() << s;
}

// Values exactly halfway between two results of P digits: n / 2^j (n odd,
// j >= 1) has the decimal digits of n 5^j, the last of them a 5, and whole
// numbers of P + 1 digits that end in 5; and their neighbours.
TEST(ExactConversion, TiesRoundToEvenAsToChars) {
  std::vector<float> ties;
  std::mt19937 gen(5);
  for (int P : {3, 4, 6, 8}) {
    int found = 0;
    for (int j = 1; j <= 40 && found < 40000; ++j) {
      for (int tries = 0; tries < 4000; ++tries) {
        const std::uint32_t n = (gen() & ((2u << gen() % 24) - 1)) | 1;
        decimal::u128 digits = static_cast<decimal::u128>(n) * decimal::kFives[j];
        int count = 0;
        for (decimal::u128 x = digits; x != 0; x /= 10) ++count;
        if (count != P + 1) continue;
        const float v = std::ldexp(static_cast<float>(n), -j);
        ties.push_back(v);
        ties.push_back(-v);
        ++found;
      }
    }
    if (P <= 6) {
      for (std::uint32_t n = static_cast<std::uint32_t>(decimal::kTens[P]) + 5;
           n < decimal::kTens[P + 1] && n < (1u << 24); n += 10 * (1 + gen() % 97)) {
        ties.push_back(static_cast<float>(n));
      }
    }
    EXPECT_GT(found, 1000) << "P = " << P;
  }
  // And the values next to each tie, which lie closest to the halfway points
  // without being on them: the fast path must round them, or leave them to
  // the exact one, as the exact value says.
  const std::size_t n = ties.size();
  for (std::size_t k = 0; k < n; ++k) {
    ties.push_back(std::nextafter(ties[k], 0.0f));
    ties.push_back(std::nextafter(ties[k], 2 * ties[k]));
  }
  for (const std::string& s : differences(ties)) ADD_FAILURE() << s;
}

TEST(ExactConversion, ZeroAndSpecialValuesKeepTheirFields) {
  EXPECT_EQ(field(0.0f, 13, 5), "  0.00000E+00");
  EXPECT_EQ(field(-0.0f, 13, 5), " -0.00000E+00");
  EXPECT_EQ(field(-1.0f, 7, 2), "*******");
  EXPECT_EQ(field(9.999996f, 13, 5), "  1.00000E+01");
  EXPECT_EQ(field(std::numeric_limits<float>::denorm_min(), 13, 5), "  1.40130E-45");
  EXPECT_EQ(field(std::numeric_limits<float>::max(), 15, 7), "  3.4028235E+38");
  EXPECT_EQ(field(std::numeric_limits<float>::infinity(), 13, 5), "     Infinity");
}

// std::from_chars of the whole text, and the fast path where it takes it.
void expect_reads_as_from_chars(const std::string& text, int& fast, int& failures) {
  float want = 0, got = 0;
  const char* last = text.data() + text.size();
  auto r = std::from_chars(text.data(), last, want);
  ASSERT_TRUE(r.ec == std::errc() && r.ptr == last) << text;
  if (!decimal::read_real4(text.data(), last, got)) return;
  ++fast;
  if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(want) && failures++ < 5) {
    ADD_FAILURE() << text << ": " << got << ", expected " << want;
  }
}

TEST(ExactConversion, RandomTextsReadAsFromChars) {
  std::mt19937 gen(77);
  std::uniform_int_distribution<std::uint32_t> bits;
  const char* forms[] = {"%.6E", "%.9g", "%.3e", "%.12g", "%.7f", "%.4E", "%.8E", "%.1E", "%.9E"};
  int fast = 0, failures = 0, made = 0;
  while (made < 1000000) {
    const float v = std::bit_cast<float>(bits(gen));
    if (!std::isfinite(v) || std::fabs(v) < 1e-30f || std::fabs(v) > 1e30f) continue;
    char buf[64];
    std::snprintf(buf, sizeof buf, forms[made % 9], static_cast<double>(v));
    expect_reads_as_from_chars(buf, fast, failures);
    const char* last = std::to_chars(buf, buf + sizeof buf, v).ptr;  // the shortest form
    expect_reads_as_from_chars(std::string(buf, static_cast<std::size_t>(last - buf)), fast,
                               failures);
    ++made;
  }
  EXPECT_GT(fast, made);  // the fast path takes most of them
}

TEST(ExactConversion, HardTextsReadAsFromChars) {
  std::vector<std::string> texts = {
      // Halfway between two 4-byte reals: ties to even, either way.
      "16777217", "1.6777217E7", "16777219", "33554434", "33554438", "0.500000029802322387695312",
      // The smallest and largest normal and subnormal values, and the ends of
      // the range the fast path takes.
      "1.17549435E-38", "1.1754942E-38", "3.40282347E+38", "3.4028234E+38", "1.4E-45", "1E-45",
      "1.0E-22", "1E22", "9.99999E+22", "1.0E-23", "1E23", "-0.0", "0", "0.0E+99", "0E-99",
      // Long significands: 19 digits (taken), 20 and more (declined).
      "0.1234567890123456789", "1234567890123456789", "0.12345678901234567890", "9007199254740993",
      "9007199254740993E-10", "1.00000005960464477539", "000000000000000001.5", ".5", "5.",
      "-.25E+3", "7.5e-1"};
  // The exact midpoints of random neighbours, written in full.
  std::mt19937 gen(9);
  for (int i = 0; i < 20000; ++i) {
    float a = std::bit_cast<float>(static_cast<std::uint32_t>((gen() & 0x3FFFFFFF) | 0x00800000));
    if (!std::isfinite(a) || a == 0) continue;
    const double mid = (static_cast<double>(a) + std::nextafter(a, INFINITY)) / 2;
    char buf[128];
    const char* last = std::to_chars(buf, buf + sizeof buf, mid, std::chars_format::scientific,
                                     static_cast<int>(gen() % 25))
                           .ptr;
    texts.emplace_back(buf, static_cast<std::size_t>(last - buf));
  }
  int fast = 0, failures = 0;
  for (const std::string& t : texts) expect_reads_as_from_chars(t, fast, failures);
  float v = 0;
  const std::string long_one = "0.12345678901234567890";
  EXPECT_FALSE(decimal::read_real4(long_one.data(), long_one.data() + long_one.size(), v));
  for (std::string bad : {"", "-", ".", "E5", "1E", "1E+", "1.5-3", "1.2.3", "1D5", " 1", "1 "}) {
    EXPECT_FALSE(decimal::read_real4(bad.data(), bad.data() + bad.size(), v)) << bad;
  }
}

}  // namespace
}  // namespace cov
