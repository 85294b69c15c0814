// Number conversion against the C library's exactly rounded one: the fast
// paths of E fields for 4-byte reals must give the digits of the exact
// binary value rounded to nearest with ties to even.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "records/layout.hpp"
#include "records/text_io.hpp"

namespace cov {
namespace {

// The field of `(kPEw.d)` for scale 1 (d + 1 digits, d.ddd) or 0 (0.ddd),
// exponents of two digits, right-justified.
std::string expected_field(double v, int w, int d, int scale) {
  char buf[64];
  if (scale == 1) {
    std::snprintf(buf, sizeof buf, "%.*E", d, v);
    std::string s = buf;
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
  }
  std::snprintf(buf, sizeof buf, "%.*E", d - 1, v);
  std::string s = buf;  // [-]a.bcdE+XX
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  std::size_t e = s.find('E');
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  int exponent = std::stoi(s.substr(e + 1)) + (v == 0 ? 0 : 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string field = (negative ? "-0." : "0.") + digits + tail;
  return std::string(static_cast<std::size_t>(w) - field.size(), ' ') + field;
}

// Random 4-byte reals of every magnitude the tables hold, and values with few
// significant bits, where ties in the decimal rounding happen.
std::vector<float> sample_floats() {
  std::mt19937 gen(20261231);
  std::vector<float> values;
  std::uniform_int_distribution<std::uint32_t> bits;
  while (values.size() < 60000) {
    float f = std::bit_cast<float>(bits(gen));
    if (std::isfinite(f) && std::fabs(f) > 1e-30f && std::fabs(f) < 1e30f) values.push_back(f);
  }
  std::uniform_int_distribution<int> small(1, 1 << 12), shift(-30, 10);
  for (int i = 0; i < 60000; ++i) {
    float f = std::ldexp(static_cast<float>(small(gen)), shift(gen));
    values.push_back(i % 2 ? -f : f);
  }
  values.push_back(0.0f);
  return values;
}

struct EField {
  const char* layout;  // one field, repeated
  int w, d, scale;
};

TEST(ExactRounding, FourByteRealsMatchTheCLibrary) {
  const std::vector<float> values = sample_floats();
  for (EField f : {EField{"(1P8E13.5)", 13, 5, 1}, EField{"(1P10E10.3)", 10, 3, 1},
                   EField{"(1P6E12.5)", 12, 5, 1}, EField{"(6E12.4)", 12, 4, 0}}) {
    SCOPED_TRACE(f.layout);
    const Layout& layout_ = layout(RuntimeLayout{f.layout});
    int failures = 0;
    for (std::size_t i = 0; i < values.size() && failures < 5; i += 8) {
      std::size_t n = std::min<std::size_t>(8, values.size() - i);
      TextOut out;
      write(out, layout_, {std::span<const float>(values.data() + i, n)});
      std::string expected;
      for (std::size_t k = 0; k < n; ++k) {
        expected += expected_field(values[i + k], f.w, f.d, f.scale);
      }
      // The fields without the line ends the layouts put between them.
      std::string got = out.text();
      std::string flat;
      for (char c : got) {
        if (c != '\n') flat += c;
      }
      if (flat != expected) {
        ++failures;
        ADD_FAILURE() << "values from " << i << ":\n got      " << flat << "\n expected "
                      << expected;
      }
    }
  }
}

TEST(ExactRounding, EightByteRealsMatchTheCLibrary) {
  std::mt19937_64 gen(31122026);
  std::uniform_int_distribution<std::uint64_t> bits;
  const Layout& layout_ = layout("(1PE13.5)");
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 5; ++i) {
    double v = std::bit_cast<double>(bits(gen));
    if (!std::isfinite(v) || std::fabs(v) < 1e-99 || std::fabs(v) > 1e99) continue;
    TextOut out;
    write(out, layout_, {v});
    std::string expected = expected_field(v, 13, 5, 1) + "\n";
    if (out.text() != expected) {
      ++failures;
      ADD_FAILURE() << "got " << out.text() << " expected " << expected;
    }
  }
}

}  // namespace
}  // namespace cov

namespace cov {
namespace {

// Reading: every text form of a value gives the 4-byte real nearest to it, as
// the C library's strtof does, in free form and in fixed columns.
TEST(ExactRounding, ReadRealsMatchTheCLibrary) {
  std::mt19937 gen(1231);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::vector<std::string> tokens;
  const char* forms[] = {"%.9g", "%.6E", "%.3e", "%.12g", "%.8f", "%.17g"};
  while (tokens.size() < 60000) {
    float f = std::bit_cast<float>(bits(gen));
    if (!std::isfinite(f) || std::fabs(f) < 1e-30f || std::fabs(f) > 1e30f) continue;
    char buf[64];
    std::snprintf(buf, sizeof buf, forms[tokens.size() % 6], static_cast<double>(f));
    if (std::string_view(buf).size() > 24) continue;
    tokens.emplace_back(buf);
  }
  std::string free_text, fixed_text;
  for (const std::string& t : tokens) {
    free_text += t + (free_text.size() % 7 ? " " : ",\n");
    fixed_text += std::string(24 - t.size(), ' ') + t + "\n";
  }
  std::vector<float> free_values(tokens.size()), fixed_values(tokens.size());
  auto free_in = TextIn::from_memory(free_text + "\n", "deck", 5);
  read_free(*free_in, {std::span<float>(free_values)});
  auto fixed_in = TextIn::from_memory(fixed_text, "deck", 5);
  read(*fixed_in, "(E24.0)", {std::span<float>(fixed_values)});
  int failures = 0;
  for (std::size_t i = 0; i < tokens.size() && failures < 5; ++i) {
    float expected = std::strtof(tokens[i].c_str(), nullptr);
    if (std::bit_cast<std::uint32_t>(free_values[i]) != std::bit_cast<std::uint32_t>(expected) ||
        std::bit_cast<std::uint32_t>(fixed_values[i]) != std::bit_cast<std::uint32_t>(expected)) {
      ++failures;
      ADD_FAILURE() << tokens[i] << ": free " << free_values[i] << ", fixed " << fixed_values[i]
                    << ", expected " << expected;
    }
  }
}

}  // namespace
}  // namespace cov
