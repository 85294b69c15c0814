// The page of a picture: its format and size.
#pragma once

namespace cov::draw {

enum class Format { Png, Svg, Pdf };

// Pixels for PNG, points for SVG and PDF. Text, lines and margins grow with
// the page; `text_scale` enlarges them further, for a picture that is shown
// smaller than its size (on a web page).
struct Page {
  Format format = Format::Png;
  int width = 800;
  int height = 700;
  double text_scale = 1;
};
inline constexpr int kMinPageSide = 200;
inline constexpr int kMaxPageSide = 10000;

}  // namespace cov::draw
