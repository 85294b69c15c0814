// The field of a 4-byte real under 1PEw.d as std::to_chars of precision d
// gives it ([-]d.ddddde+XX, the letter in upper case, right-justified,
// asterisks when too long): what the conversion checks compare with. Values
// that are not finite take the words of the exact general path.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include "records/numbers.hpp"

namespace cov::testing {

inline std::string expo_field_reference(float v, int w, int d) {
  std::string line;
  if (!std::isfinite(v)) {
    format_expo(line, v, w, d, 1, false);
    return line;
  }
  char buf[64];
  char* p = buf;
  if (std::signbit(v)) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, std::fabs(static_cast<double>(v)),
                    std::chars_format::scientific, d)
          .ptr;
  std::string text(buf, p);
  text[text.find('e')] = 'E';
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

}  // namespace cov::testing
