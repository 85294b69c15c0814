/*
 * Rewrites the identifiers in SVG text by plain string search, without parsing the XML. One
 * scanner finds each identifier and hands it to a callback, which either renumbers it or puts a
 * prefix before it. SvgPage builds on the prefixed text: it drops glyph definitions whose outline
 * the page already has and points their links at the first definition. Its glyph table lasts from
 * one call to the next, so pictures must be added in the order they stand on the page.
 */
#include "tool/draw/inline_svg.hpp"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace cov::draw {

namespace {

// Every identifier the file names, at its definition, at links to it and at
// paint or clip references to it, replaced by what `rename` makes of it.
template <typename Rename>
std::string with_identifiers(std::string_view svg, Rename rename) {
  // The space before `id` keeps out attributes whose names merely end in those letters, and the
  // `#` keeps out links that hold data instead of an identifier. The second pattern also matches
  // inside `xlink:href`.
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
    const std::size_t start = next == std::string_view::npos ? next : next + length;
    const std::size_t end =
        start == std::string_view::npos ? start : svg.find_first_of("\")", start);
    // Either no identifier is left or the last one has no closing mark; the rest is copied as it
    // is.
    if (end == std::string_view::npos) {
      out.append(svg.substr(at));
      break;
    }
    out.append(svg.substr(at, start - at));
    rename(out, svg.substr(start, end - start));
    // The closing quote or bracket is not skipped here; it goes out with the next stretch of text.
    at = end;
  }
  return out;
}

}  // namespace

std::string numbered_within(std::string_view svg) {
  std::unordered_map<std::string, std::string> renamed;
  std::unordered_map<std::string, int> count;
  return with_identifiers(svg, [&](std::string& out, std::string_view id) {
    // Only lowercase letters followed by digits to the very end count: "image12" does, while
    // "glyph0-1" has a hyphen after its first digit and passes unchanged.
    const std::size_t digits = id.find_first_of("0123456789");
    const bool numbered = digits > 0 && digits != std::string_view::npos &&
                          id.find_first_not_of("0123456789", digits) == std::string_view::npos &&
                          id.substr(0, digits).find_first_not_of("abcdefghijklmnopqrstuvwxyz") ==
                              std::string_view::npos;
    if (!numbered) {
      out.append(id);
      return;
    }
    // Definitions and references share this map, so they agree whichever comes first. Each family
    // of letters counts by itself: image7, surface14, image9, image7 become image1, surface1,
    // image2, image1.
    auto [it, first] = renamed.try_emplace(std::string(id));
    if (first) {
      const std::string family(id.substr(0, digits));
      it->second = family + std::to_string(++count[family]);
    }
    out.append(it->second);
  });
}

std::string inline_svg(std::string_view svg, std::string_view prefix) {
  if (svg.starts_with("<?xml")) {
    std::size_t end = svg.find("?>");
    // A declaration that is never closed leaves nothing of the text.
    svg.remove_prefix(end == std::string_view::npos ? svg.size() : end + 2);
    while (!svg.empty() && (svg.front() == '\n' || svg.front() == '\r')) svg.remove_prefix(1);
  }
  return with_identifiers(svg, [&](std::string& out, std::string_view id) {
    out.append(prefix);
    out.append(id);
  });
}

namespace {

// The glyphs of cairo's files: <symbol overflow="visible" id="...">outline</symbol>.
constexpr std::string_view kSymbolStart = "<symbol overflow=\"visible\" id=\"";
constexpr std::string_view kSymbolEnd = "</symbol>";

}  // namespace

std::string SvgPage::add(std::string_view svg, std::string_view prefix) {
  const std::string own = inline_svg(svg, prefix);
  // Pass 1: keep the glyphs not yet on the page, and note where the others
  // are defined already.
  std::unordered_map<std::string, std::string> defined_before;  // own id -> page id
  std::string kept;
  kept.reserve(own.size());
  std::size_t at = 0;
  for (std::size_t start; (start = own.find(kSymbolStart, at)) != std::string::npos;) {
    std::size_t id_start = start + kSymbolStart.size();
    std::size_t id_end = own.find('"', id_start);
    std::size_t end = own.find(kSymbolEnd, id_end);
    if (id_end == std::string::npos || end == std::string::npos) break;
    end += kSymbolEnd.size();
    // The line break goes with its glyph, so a dropped definition leaves no empty line.
    if (end < own.size() && own[end] == '\n') ++end;
    std::string id = own.substr(id_start, id_end - id_start);
    // The key starts after the identifier's closing quote, so equal shapes match although their
    // prefixed identifiers differ.
    std::string outline = own.substr(id_end + 1, end - id_end - 1);
    kept.append(own, at, start - at);
    // The first picture to bring an outline owns its definition; a repeat is left out of `kept`
    // and its identifier noted for pass 2. Repeats within one picture are merged in the same way.
    auto [page_glyph, first] = glyphs_.try_emplace(outline, id);
    if (first) {
      kept.append(own, start, end - start);
    } else {
      defined_before.emplace(std::move(id), page_glyph->second);
    }
    at = end;
  }
  kept.append(own, at, std::string::npos);
  if (defined_before.empty()) return kept;

  // Pass 2: references to those glyphs go to their definitions on the page.
  constexpr std::string_view kLink = "href=\"#";
  std::string out;
  out.reserve(kept.size());
  at = 0;
  for (std::size_t link; (link = kept.find(kLink, at)) != std::string::npos;) {
    std::size_t id_start = link + kLink.size();
    std::size_t id_end = kept.find('"', id_start);
    if (id_end == std::string::npos) break;
    out.append(kept, at, id_start - at);
    // Links to glyphs this picture defines itself, or to its images, are not in the map and stay
    // as they are.
    auto page_glyph = defined_before.find(kept.substr(id_start, id_end - id_start));
    if (page_glyph != defined_before.end()) {
      out.append(page_glyph->second);
    } else {
      out.append(kept, id_start, id_end - id_start);
    }
    at = id_end;
  }
  out.append(kept, at, std::string::npos);
  return out;
}

}  // namespace cov::draw
