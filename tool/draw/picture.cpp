/*
 * Decides what can be drawn and where it goes, before any drawing is done. The check() functions
 * return a message, or an empty string when all is well, and the render functions turn a message
 * into an exception. frame_of() places the square map and its colour bar and sets the range of the
 * symmetric scale; diverging_colour() then maps a value divided by that range to a colour.
 */
#include "tool/draw/picture.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "tool/draw/energy_axis.hpp"
#include "tool/draw/geometry.hpp"

namespace cov::draw {

std::optional<Format> format_for(std::string_view path) {
  // Searching for the slash as well keeps a dot in a directory name from passing for an extension:
  // "out.svg/map" ends its search at the slash and has no format.
  auto dot = path.find_last_of("./");
  if (dot == std::string_view::npos || path[dot] != '.') return std::nullopt;
  std::string extension;
  for (char c : path.substr(dot + 1)) {
    // tolower() is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned first.
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (extension == "png") return Format::Png;
  if (extension == "svg") return Format::Svg;
  if (extension == "pdf") return Format::Pdf;
  return std::nullopt;
}

std::string check(const Page& page) {
  auto within = [](int v) { return v >= kMinPageSide && v <= kMaxPageSide; };
  if (!within(page.width) || !within(page.height)) {
    return "the page must be " + std::to_string(kMinPageSide) + " to " +
           std::to_string(kMaxPageSide) + " wide and high, not " + std::to_string(page.width) +
           " x " + std::to_string(page.height);
  }
  // Written as a negated range so that a text scale that is not a number is refused too; every
  // comparison with it is false.
  if (!(page.text_scale >= 0.5 && page.text_scale <= 4)) return "the text scale must be 0.5 to 4";
  return {};
}

std::string check(const MatrixPicture& picture) {
  if (auto why = check_energies(picture.row_energies, "the row energies"); !why.empty()) return why;
  if (auto why = check_energies(picture.column_energies, "the column energies"); !why.empty()) {
    return why;
  }
  // Both lists have passed with at least two boundaries, so neither unsigned subtraction can wrap
  // round. Three row and four column boundaries need 2 * 3 = 6 values.
  std::size_t cells = (picture.row_energies.size() - 1) * (picture.column_energies.size() - 1);
  if (picture.values.size() != cells) {
    return "the matrix has " + std::to_string(picture.values.size()) + " values, not " +
           std::to_string(cells);
  }
  return {};
}

std::string check(const CurvePicture& picture) {
  if (auto why = check_energies(picture.energies, "the energies"); !why.empty()) return why;
  for (const Curve& curve : picture.curves) {
    if (curve.values.size() + 1 != picture.energies.size()) {
      return "the curve " + curve.label + " has " + std::to_string(curve.values.size()) +
             " values, not " + std::to_string(picture.energies.size() - 1);
    }
  }
  return {};
}

Rgb diverging_colour(double t) {
  // Eleven stops 0.2 apart from -1 to +1, linear in between; white at 0.
  static constexpr std::array<Rgb, 11> kStops = {{{5, 48, 97},
                                                  {33, 102, 172},
                                                  {67, 147, 195},
                                                  {146, 197, 222},
                                                  {209, 229, 240},
                                                  {255, 255, 255},
                                                  {253, 219, 199},
                                                  {244, 165, 130},
                                                  {214, 96, 77},
                                                  {178, 24, 43},
                                                  {103, 0, 31}}};
  // Must come before the conversion to int below, which is undefined for a value that is not a
  // number.
  if (std::isnan(t)) return {190, 190, 190};
  double position = (std::clamp(t, -1.0, 1.0) + 1) * 5;  // 0 to 10
  // The cap leaves a stop above for t = 1, where k = 9 and w = 1 give exactly the last stop. For t
  // = 0.5 the position is 7.5, halfway between stops 7 and 8, which gives {229, 131, 104}.
  int k = std::min(static_cast<int>(position), 9);
  double w = position - k;
  auto mix = [w](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * w));
  };
  const Rgb& a = kStops[static_cast<std::size_t>(k)];
  const Rgb& b = kStops[static_cast<std::size_t>(k + 1)];
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

namespace {

double largest_magnitude(std::span<const double> values) {
  double m = 0;
  for (double v : values) {
    // A single infinite value would otherwise stretch the scale until the finite cells all turned
    // white.
    if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  }
  return m;
}

}  // namespace

MatrixFrame frame_of(const MatrixPicture& picture, const Page& page) {
  // Design margins: title above, energy labels below and left, the colour
  // bar with its labels right.
  const double u = unit_of(page);
  const double top = 66 * u, bottom = 64 * u, left = 86 * u, right = 134 * u;
  // The default page leaves 580 x 570 between the margins, so the side is 570, the map starts at x
  // = 91 and y = 66, and the bar at x = 687.
  double side = std::floor(std::min(page.width - left - right, page.height - top - bottom));
  side = std::max(side, 1.0);
  MatrixFrame f;
  f.map.x = snap(page, left + (page.width - left - right - side) / 2);
  f.map.y = snap(page, top + (page.height - top - bottom - side) / 2);
  f.map.width = f.map.height = side;
  f.bar = {snap(page, f.map.x + side + 26 * u), f.map.y, snap(page, 22 * u), side};
  // Only this scale depends on the values; any other keeps the limits that MatrixFrame starts
  // with.
  if (picture.scale == Scale::Symmetric) {
    double m = largest_magnitude(picture.values);
    // A matrix of zeros, or one with no finite value, still gets a range from -1 to 1, so the
    // divisions by `high` stay defined.
    if (!(m > 0)) m = 1;
    f.low = -m;
    f.high = m;
  }
  return f;
}

}  // namespace cov::draw
