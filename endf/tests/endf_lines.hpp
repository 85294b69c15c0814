// Expected ENDF-6 lines for the tests: columns 1-66 as written by hand, blank
// filled to 66, followed by columns 67-80 (MAT I4, MF I2, MT I3, NS I5) also
// written by hand.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cov::endf::testing {

inline std::string line(std::string_view body, std::string_view tail) {
  if (body.size() > 66 || tail.size() != 14) {
    throw std::logic_error("expected line badly written: " + std::string(body) + "|" +
                           std::string(tail));
  }
  std::string text(body);
  text.resize(66, ' ');
  return text + std::string(tail);
}

// A SEND, FEND, MEND or TEND line, or any line with blank columns 1-66.
inline std::string blank_line(std::string_view tail) { return line("", tail); }

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace cov::endf::testing
