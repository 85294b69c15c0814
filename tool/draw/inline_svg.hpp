// SVG files of the drawing module made fit to stand inside one HTML page
// beside others: without their XML declaration, with every identifier (the
// glyphs, images and clip paths that a file defines and uses) and every
// reference to one prefixed, so that two pictures never take each other's
// glyphs, and with each glyph outline defined once on the page.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace cov::draw {

// cairo numbers the images and surfaces of its SVG files ("image5",
// "surface14") from counters of the whole process, so that a picture drawn
// after others, or beside them on another thread, would name them anew. The
// file with every identifier of letters and a number renamed in the order
// the file names it (the first image "image1", and so on), which makes a
// picture the same wherever it was drawn; the others ("glyph0-1") are the
// file's own. Every SVG page of the drawing module goes through it.
std::string numbered_within(std::string_view svg);

// `prefix` should be unique on the page and a valid start of an identifier
// ("case3-corr-").
std::string inline_svg(std::string_view svg, std::string_view prefix);

// The pictures of one page, in page order. A glyph whose outline an earlier
// picture of the page defines is not defined again: the later picture refers
// to the earlier definition (identifiers belong to the whole page).
class SvgPage {
 public:
  std::string add(std::string_view svg, std::string_view prefix);

 private:
  std::unordered_map<std::string, std::string> glyphs_;  // outline -> identifier on the page
};

}  // namespace cov::draw
