#include "tool/draw/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace cov::draw {

namespace {

// Measured on the 666 pictures of `covtool plot --all` of the bundled tape
// (800 x 700) and the 98 maps of the report of a 187-group tape (rasters of
// 1024 x 1024), against cairo's writer (1.00x, 7.6 s and 1.9 s):
//   zlib 1, no filter: 1.7 s, 1.45x the bytes; rasters 0.38 s, 3.3x
//   zlib 3, Up:        2.1 s, 1.25x;           rasters 0.45 s, 2.9x
//   zlib 4, Up:        3.2 s, 1.03x;           rasters 0.77 s, 1.0x
//   zlib 1, Up, Z_RLE: 2.0 s, 1.56x;           rasters 0.47 s, 1.6x
// (0.8 s of each is the copy of the rows and the checksums, zlib level 0.)
constexpr int kZlibLevel = 3;
constexpr int kFilter = PNG_FILTER_UP;

struct Writing {
  std::string bytes;
  bool out_of_memory = false;
  std::string error;  // libpng's words for what failed
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<Writing*>(png_get_io_ptr(png));
  try {
    w->bytes.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    // No exception may cross libpng's C frames: its error path instead.
    w->out_of_memory = true;
    png_error(png, "out of memory");
  }
}

void flush_nothing(png_structp) {}

// libpng's error path (a longjmp back into encode()), which keeps libpng's
// words; its warnings are none of the user's business.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* w = static_cast<Writing*>(png_get_error_ptr(png));
  // libpng and zlib say "Out of Memory", "insufficient memory" and the like
  // when an allocation fails, the one way writing into memory can fail.
  const std::string_view words = message ? message : "";
  if (words.find("emory") != std::string_view::npos) w->out_of_memory = true;
  if (w->error.empty()) {
    try {
      w->error = words;
    } catch (...) {
      w->out_of_memory = true;
    }
  }
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// The rows of the surface as 8-bit R, G, B: a pixel of CAIRO_FORMAT_RGB24 is
// a 32-bit word 0x00RRGGBB in the machine's byte order. Returns false when
// libpng failed. No object with a destructor lives in this frame, which
// libpng's error path leaves by longjmp.
bool encode(png_structp png, png_infop info, const unsigned char* data, int width, int height,
            int stride, unsigned char* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kZlibLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilter);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const unsigned char* line = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, line + 4 * x, sizeof pixel);
      row[3 * x] = static_cast<unsigned char>(pixel >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(pixel);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string png_file(cairo_surface_t* image) {
  if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) {
    throw std::invalid_argument("png_file: not an RGB24 image surface");
  }
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  std::vector<unsigned char> row(3 * static_cast<std::size_t>(width));
  Writing writing;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool made = info != nullptr;
  bool done = false;
  if (made) {
    png_set_write_fn(png, &writing, write_bytes, flush_nothing);
    done = encode(png, info, cairo_image_surface_get_data(image), width, height,
                  cairo_image_surface_get_stride(image), row.data());
  }
  png_destroy_write_struct(&png, made ? &info : nullptr);
  if (writing.out_of_memory || !made) throw std::bad_alloc();
  if (!done) throw std::runtime_error("cannot write the picture as PNG: " + writing.error);
  return std::move(writing.bytes);
}

}  // namespace cov::draw
