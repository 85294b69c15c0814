// One page of a picture on the graphics library: an image surface for PNG, a
// vector surface for SVG and PDF, with the few drawing steps the pictures
// use. The page's file is kept in memory until finish() hands it over.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tool/draw/picture.hpp"

namespace cov::draw {

enum class Align { Start, Centre, End };

struct Segment {
  double x0, y0, x1, y1;
};

class Canvas {
 public:
  explicit Canvas(const Page& page);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* context() { return cr_; }
  Format format() const { return page_.format; }

  void fill(const Rect& r, Rgb colour);
  void frame(const Rect& r, double line_width);
  void line(double x0, double y0, double x1, double y1, double width, Rgb colour);
  // Many lines as one stroke (one path in a vector file).
  void lines(const std::vector<Segment>& segments, double width, Rgb colour);

  // Text at (x, y): `h` aligns it horizontally on x, and y is its baseline
  // (vertical_centre: the middle of its capitals instead). Rotated a quarter
  // turn anticlockwise when `upright` is false, to read bottom to top.
  struct TextStyle {
    double size = 12;
    bool bold = false;
    Align h = Align::Start;
    bool vertical_centre = false;
    bool upright = true;
  };
  void text(double x, double y, std::string_view s, const TextStyle& style);
  double text_width(std::string_view s, double size, bool bold = false);
  // "10" with the exponent raised, centred on x with its baseline at y, or
  // ending at x (h = End) with its middle at y.
  void power_of_ten(double x, double y, int exponent, double size, Align h);

  // The picture's title and, below it, its subtitle, centred on the page.
  void titles(const std::string& title, const std::string& subtitle, double u);

  // A raster of `pixels` (width x height, row 0 at the top, 0xRRGGBB values)
  // stretched over the rectangle, each pixel a sharp-edged block.
  void raster(const Rect& r, int width, int height, const std::vector<std::uint32_t>& pixels);

  // Ends the page; the bytes of its file.
  std::string finish();

 private:
  Page page_;
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace cov::draw
