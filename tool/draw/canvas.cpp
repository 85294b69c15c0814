#include "tool/draw/canvas.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "tool/draw/inline_svg.hpp"
#include "tool/draw/png.hpp"

namespace cov::draw {

namespace {

const char* const kFontFamily = "DejaVu Sans";

// cairo calls this from C: nothing may be thrown through it.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// cairo's want of memory is the process's (status 2), not a fault of the
// program (png_file() says the same of libpng's).
void throw_on(cairo_status_t status, const char* step) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  throw std::runtime_error(std::string("cannot draw the picture (") + step +
                           "): " + cairo_status_to_string(status));
}

void set_colour(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

cairo_surface_t* make_surface(const Page& page, std::string* bytes) {
  switch (page.format) {
    case Format::Png:
      return cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
    case Format::Svg: {
      cairo_surface_t* s =
          cairo_svg_surface_create_for_stream(append, bytes, page.width, page.height);
      cairo_svg_surface_restrict_to_version(s, CAIRO_SVG_VERSION_1_1);
      cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PT);
      return s;
    }
    case Format::Pdf:
      return cairo_pdf_surface_create_for_stream(append, bytes, page.width, page.height);
  }
  return nullptr;
}

// An SVG surface embeds an image as the PNG file attached to it, which it
// would otherwise write itself at libpng's default settings (png.hpp).
void attach_png(cairo_surface_t* image) {
  auto* png = new std::string(png_file(image));
  const cairo_status_t status = cairo_surface_set_mime_data(
      image, CAIRO_MIME_TYPE_PNG, reinterpret_cast<const unsigned char*>(png->data()), png->size(),
      [](void* file) { delete static_cast<std::string*>(file); }, png);
  if (status != CAIRO_STATUS_SUCCESS) {
    delete png;
    throw_on(status, "raster");
  }
}

}  // namespace

Canvas::Canvas(const Page& page) : page_(page) {
  surface_ = make_surface(page, &bytes_);
  throw_on(cairo_surface_status(surface_), "page");
  cr_ = cairo_create(surface_);
  throw_on(cairo_status(cr_), "page");
  set_colour(cr_, {255, 255, 255});
  cairo_paint(cr_);
}

Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
  // Destroying an SVG or PDF surface writes it out, and cairo can crash
  // doing so when it has run out of memory: a picture given up for an
  // exception keeps its surface (the command is ending).
  if (surface_ && std::uncaught_exceptions() == 0) cairo_surface_destroy(surface_);
}

void Canvas::fill(const Rect& r, Rgb colour) {
  set_colour(cr_, colour);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_fill(cr_);
}

void Canvas::frame(const Rect& r, double line_width) {
  set_colour(cr_, {0, 0, 0});
  cairo_set_line_width(cr_, line_width);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_stroke(cr_);
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, Rgb colour) {
  set_colour(cr_, colour);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Canvas::lines(const std::vector<Segment>& segments, double width, Rgb colour) {
  if (segments.empty()) return;
  set_colour(cr_, colour);
  cairo_set_line_width(cr_, width);
  for (const Segment& s : segments) {
    cairo_move_to(cr_, s.x0, s.y0);
    cairo_line_to(cr_, s.x1, s.y1);
  }
  cairo_stroke(cr_);
}

double Canvas::text_width(std::string_view s, double size, bool bold) {
  std::string owned(s);
  cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, owned.c_str(), &extents);
  return extents.x_advance;
}

void Canvas::text(double x, double y, std::string_view s, const TextStyle& style) {
  std::string owned(s);
  double width = text_width(owned, style.size, style.bold);
  double shift = style.h == Align::Start ? 0 : style.h == Align::Centre ? -width / 2 : -width;
  // Capitals of this family are about 0.73 of the size tall.
  double drop = style.vertical_centre ? 0.365 * style.size : 0;
  cairo_save(cr_);
  set_colour(cr_, {0, 0, 0});
  cairo_translate(cr_, x, y);
  if (!style.upright) cairo_rotate(cr_, -M_PI / 2);
  cairo_move_to(cr_, shift, drop);
  cairo_show_text(cr_, owned.c_str());
  cairo_restore(cr_);
}

void Canvas::power_of_ten(double x, double y, int exponent, double size, Align h) {
  std::string power = std::to_string(exponent);
  double small = 0.72 * size;
  double width = text_width("10", size) + text_width(power, small);
  double start = h == Align::Centre ? x - width / 2 : h == Align::End ? x - width : x;
  double baseline = h == Align::End ? y + 0.365 * size : y;
  text(start, baseline, "10", {.size = size});
  text(start + text_width("10", size), baseline - 0.45 * size, power, {.size = small});
}

void Canvas::titles(const std::string& title, const std::string& subtitle, double u) {
  text(page_.width / 2.0, 30 * u, title, {.size = 17 * u, .bold = true, .h = Align::Centre});
  text(page_.width / 2.0, 50 * u, subtitle, {.size = 12 * u, .h = Align::Centre});
}

void Canvas::raster(const Rect& r, int width, int height,
                    const std::vector<std::uint32_t>& pixels) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  throw_on(cairo_surface_status(image), "raster");
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
  const auto row_length = static_cast<std::size_t>(width);
  for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
    std::memcpy(data + row * stride, pixels.data() + row * row_length,
                sizeof(std::uint32_t) * row_length);
  }
  cairo_surface_mark_dirty(image);
  if (page_.format == Format::Svg) attach_png(image);

  cairo_save(cr_);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_clip(cr_);
  cairo_translate(cr_, r.x, r.y);
  cairo_scale(cr_, r.width / width, r.height / height);
  cairo_set_source_surface(cr_, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(image);
}

std::string Canvas::finish() {
  throw_on(cairo_status(cr_), "drawing");
  cairo_destroy(cr_);
  cr_ = nullptr;
  if (page_.format == Format::Png) {
    bytes_ = png_file(surface_);
  } else {
    // cairo writes an SVG or PDF surface out when it finishes it, and
    // crashes when it runs out of memory there (cairo 1.16): the finishing
    // only starts with room for it, two words a pixel of the page.
    const std::size_t room =
        8 * static_cast<std::size_t>(page_.width) * static_cast<std::size_t>(page_.height);
    void* reserve = std::malloc(room);
    if (!reserve) throw std::bad_alloc();
    std::free(reserve);
    cairo_surface_finish(surface_);
    throw_on(cairo_surface_status(surface_), "file");
    if (page_.format == Format::Svg) bytes_ = numbered_within(bytes_);
  }
  return std::move(bytes_);
}

}  // namespace cov::draw
