// Sizes of the pictures' parts. The pictures are laid out for a page of
// 800 x 700 and every margin, line and font grows or shrinks with the page
// (never below 0.6 of its size there, so that small pages stay legible), and
// with the page's text scale.
// PNG rectangles are whole pixels so that cells have sharp edges.
#pragma once

#include <algorithm>
#include <cmath>

#include "tool/draw/page.hpp"

namespace cov::draw {

inline double unit_of(const Page& page) {
  return std::max(0.6, std::min(page.width / 800.0, page.height / 700.0)) * page.text_scale;
}

inline double snap(const Page& page, double v) {
  return page.format == Format::Png ? std::round(v) : v;
}

}  // namespace cov::draw
