// Titles and labels as files hold them: fixed-width fields padded with
// blanks, or with zero bytes in a binary library.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cov::tool {

// The text without the blanks and zero bytes at either end.
inline std::string trimmed(std::string_view s) {
  constexpr std::string_view kPadding{" \0", 2};
  const std::size_t first = s.find_first_not_of(kPadding);
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(kPadding) - first + 1));
}

// A field of a CSV line: as it stands, or quoted when it holds a comma, a
// quote or a line end ("n,gamma" of a reaction name).
inline std::string csv_field(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// The text with blanks after it up to `width` characters (a longer one as
// it is): a fixed-width field or column.
inline std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// A figure of the joint check and repair as their messages show it:
// "-1.5600E-02" (printf's %.4E).
inline std::string scientific4(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4E", v);
  return buf;
}

}  // namespace cov::tool
