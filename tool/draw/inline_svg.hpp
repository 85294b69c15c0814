// An SVG file of the drawing module made fit to stand inside an HTML page
// beside others: without its XML declaration, and with every identifier (the
// glyphs, images and clip paths that the file defines and uses) and every
// reference to one prefixed, so that two pictures on a page never take each
// other's glyphs.
#pragma once

#include <string>
#include <string_view>

namespace cov::draw {

// `prefix` should be unique on the page and a valid start of an identifier
// ("case3-corr-").
std::string inline_svg(std::string_view svg, std::string_view prefix);

}  // namespace cov::draw
