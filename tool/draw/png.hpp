// PNG files of cairo's image surfaces, written by libpng with settings chosen
// for these pictures. cairo's own writer takes libpng's defaults (zlib level
// 6, every filter tried on every row), where compressing took 85 % of a
// plot of the 666 cases of a tape; the pictures are large areas of one
// colour, which the Up filter at zlib level 3 compresses about as well in a
// fraction of the time (measured in png.cpp). The pixels are the same: only
// the compression of the file differs.
#pragma once

#include <cairo.h>

#include <string>

namespace cov::draw {

// The PNG file of an image surface of format CAIRO_FORMAT_RGB24 (8-bit RGB,
// no alpha), flushed. Throws std::runtime_error when libpng fails.
std::string png_file(cairo_surface_t* image);

}  // namespace cov::draw
