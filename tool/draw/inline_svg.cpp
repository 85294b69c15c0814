#include "tool/draw/inline_svg.hpp"

#include <array>

namespace cov::draw {

std::string inline_svg(std::string_view svg, std::string_view prefix) {
  if (svg.starts_with("<?xml")) {
    std::size_t end = svg.find("?>");
    svg.remove_prefix(end == std::string_view::npos ? svg.size() : end + 2);
    while (!svg.empty() && (svg.front() == '\n' || svg.front() == '\r')) svg.remove_prefix(1);
  }
  // The three places where the files name an identifier: its definition,
  // links to it, and paint or clip references to it.
  static constexpr std::array<std::string_view, 3> kNamers = {" id=\"", "href=\"#", "url(#"};
  std::string out;
  out.reserve(svg.size() + svg.size() / 16);
  std::size_t at = 0;
  while (at < svg.size()) {
    std::size_t next = std::string_view::npos, length = 0;
    for (std::string_view namer : kNamers) {
      std::size_t found = svg.find(namer, at);
      if (found < next) {
        next = found;
        length = namer.size();
      }
    }
    if (next == std::string_view::npos) {
      out.append(svg.substr(at));
      break;
    }
    out.append(svg.substr(at, next + length - at));
    out.append(prefix);
    at = next + length;
  }
  return out;
}

}  // namespace cov::draw
