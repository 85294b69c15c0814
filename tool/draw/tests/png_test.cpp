// The PNG files of the pictures decode to the pixels of their surface, as
// the files cairo's own writer makes decode (read back by cairo's reader).
#include "tool/draw/png.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "tool/draw/picture.hpp"
#include "tool/draw/tests/image_support.hpp"

namespace cov::draw {
namespace {

using testing::Image;

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The pixel (x, y) of an RGB24 surface.
Rgb pixel_of(cairo_surface_t* s, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v,
              cairo_image_surface_get_data(s) +
                  static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s) + 4 * x,
              4);
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

TEST(PngFile, DecodesToTheSurfacesPixelsAsCairosOwnFileDoes) {
  std::mt19937 random(7);
  // Odd widths (rows padded to the stride), one pixel, a colour bar's
  // column, and a picture of flat blocks with noise.
  const struct {
    int width, height;
    bool blocks;
  } sizes[] = {{1, 1, false}, {3, 2, false}, {1, 512, true}, {801, 7, false}, {257, 300, true}};
  for (const auto& size : sizes) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_surface_flush(s);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        std::uint32_t v = size.blocks && random() % 8 != 0
                              ? 0x1000u * static_cast<std::uint32_t>(x / 16 + y / 16)
                              : random() & 0xFFFFFFu;
        v |= 0xAB000000u;  // the unused byte of RGB24 is ignored
        std::memcpy(cairo_image_surface_get_data(s) +
                        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s) + 4 * x,
                    &v, 4);
      }
    }
    cairo_surface_mark_dirty(s);
    std::string cairos;
    ASSERT_EQ(cairo_surface_write_to_png_stream(s, append, &cairos), CAIRO_STATUS_SUCCESS);
    const Image ours(png_file(s)), theirs(cairos);
    ASSERT_EQ(ours.width(), size.width);
    ASSERT_EQ(ours.height(), size.height);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const Rgb want = pixel_of(s, x, y);
        const Rgb got = ours.at(x, y), cairo_got = theirs.at(x, y);
        ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
            << size.width << " x " << size.height << " at " << x << "," << y;
        ASSERT_TRUE(cairo_got.r == want.r && cairo_got.g == want.g && cairo_got.b == want.b);
      }
    }
    cairo_surface_destroy(s);
  }
}

TEST(PngFile, RefusesASurfaceOfAnotherFormat) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  EXPECT_THROW(png_file(s), std::invalid_argument);
  cairo_surface_destroy(s);
}

}  // namespace
}  // namespace cov::draw
