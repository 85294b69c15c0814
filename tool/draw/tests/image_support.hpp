// Pictures read back as pixels, for the tests of the pictures.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tool/draw/picture.hpp"

namespace cov::draw::testing {

class Image {
 public:
  // Decodes PNG bytes; throws when they are not a PNG.
  explicit Image(const std::string& png) {
    struct Reader {
      const std::string* bytes;
      std::size_t at = 0;
    } reader{&png};
    auto read = [](void* closure, unsigned char* data, unsigned int length) {
      auto* r = static_cast<Reader*>(closure);
      if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
      std::memcpy(data, r->bytes->data() + r->at, length);
      r->at += length;
      return CAIRO_STATUS_SUCCESS;
    };
    surface_ = cairo_image_surface_create_from_png_stream(read, &reader);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      throw std::runtime_error("not a PNG");
    }
    cairo_surface_flush(surface_);
  }
  ~Image() { cairo_surface_destroy(surface_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }

  // The pixel under the point (x right, y down, in pixels). Opaque pictures
  // only: alpha is ignored.
  Rgb at(double x, double y) const {
    int px = static_cast<int>(x), py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= width() || py >= height()) {
      throw std::out_of_range("pixel outside the picture");
    }
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) +
        static_cast<std::size_t>(py) * cairo_image_surface_get_stride(surface_);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * static_cast<std::size_t>(px), 4);
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
  }

 private:
  cairo_surface_t* surface_ = nullptr;
};

// The largest difference of the three channels.
inline int distance(Rgb a, Rgb b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return std::max({d(a.r, b.r), d(a.g, b.g), d(a.b, b.b)});
}

}  // namespace cov::draw::testing
