// The colour map of a matrix: cells over the row and column energies, a frame
// with decade ticks, the colour bar with its ticks, the title and the labels.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tool/draw/axes.hpp"
#include "tool/draw/canvas.hpp"
#include "tool/draw/energy_axis.hpp"
#include "tool/draw/geometry.hpp"
#include "tool/draw/picture.hpp"
#include "tool/draw/ticks.hpp"

namespace cov::draw {

namespace {

// Vector pages get a raster fine enough for their narrowest group (two
// pixels at least), but no coarser than the page and no larger than this.
constexpr int kMaxRaster = 1024;
constexpr int kVectorBarRaster = 512;

// The layout Canvas::raster() takes, red in the high byte: {5, 48, 97} becomes 0x053061.
std::uint32_t packed(Rgb c) {
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

int raster_size(const Page& page, double side, const EnergyAxis& axis) {
  int exact = static_cast<int>(std::lround(side));
  // One raster pixel for each page pixel, so that a PNG map is not resampled; frame_of() has
  // already made the side a whole number.
  if (page.format == Format::Png) return exact;
  double fine = std::ceil(2 / axis.narrowest());
  return static_cast<int>(std::clamp(fine, static_cast<double>(exact), double{kMaxRaster}));
}

// The map as pixels: each pixel takes the colour of the cell under its centre.
void draw_cells(Canvas& canvas, const MatrixPicture& picture, const MatrixFrame& f,
                const Page& page) {
  EnergyAxis rows(picture.row_energies), columns(picture.column_energies);
  // The values run row by row, so this is the distance from one row's cells to the next.
  const auto m = static_cast<std::size_t>(columns.groups());
  std::vector<std::uint32_t> cell_colour(picture.values.size());
  for (std::size_t k = 0; k < picture.values.size(); ++k) {
    // On the symmetric scale `high` is the largest finite magnitude, which puts the values within
    // -1 to 1. A value that is not a number stays so through the division and comes out grey.
    cell_colour[k] = packed(diverging_colour(picture.values[k] / f.high));
  }

  const int width = raster_size(page, f.map.width, columns);
  const int height = raster_size(page, f.map.height, rows);
  // The cell of each pixel column and row; pixel row 0 is the top, the
  // highest energy.
  std::vector<std::size_t> column_of(static_cast<std::size_t>(width));
  // Looking up the columns and rows once saves a search for each pixel; the loops below then only
  // copy colours.
  std::vector<std::size_t> row_of(static_cast<std::size_t>(height));
  for (std::size_t x = 0; x < column_of.size(); ++x) {
    // The half moves the sample to the pixel's centre: a width of 4 samples the fractions 0.125,
    // 0.375, 0.625 and 0.875.
    column_of[x] =
        static_cast<std::size_t>(columns.group_at((static_cast<double>(x) + 0.5) / width));
  }
  for (std::size_t y = 0; y < row_of.size(); ++y) {
    // Subtracting from 1 turns the axis over, since its fractions grow upwards and pixel rows
    // downwards. With a height of 4, row 0 samples 0.875.
    row_of[y] =
        static_cast<std::size_t>(rows.group_at(1 - (static_cast<double>(y) + 0.5) / height));
  }

  std::vector<std::uint32_t> pixels(column_of.size() * row_of.size());
  for (std::size_t y = 0; y < row_of.size(); ++y) {
    const std::uint32_t* source = cell_colour.data() + row_of[y] * m;
    std::uint32_t* target = pixels.data() + y * column_of.size();
    for (std::size_t x = 0; x < column_of.size(); ++x) target[x] = source[column_of[x]];
  }
  canvas.raster(f.map, width, height, pixels);
}

void draw_bar(Canvas& canvas, const MatrixPicture& picture, const MatrixFrame& f,
              const Page& page) {
  const double u = unit_of(page);
  int height =
      page.format == Format::Png ? static_cast<int>(std::lround(f.bar.height)) : kVectorBarRaster;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < pixels.size(); ++y) {
    // Sampled at pixel centres from the top down: a bar from -1 to 1 that is 4 pixels high takes
    // 0.75, 0.25, -0.25 and -0.75. Dividing by `high`, as draw_cells() does, makes a colour mean
    // the same value in both.
    double value = f.high - (static_cast<double>(y) + 0.5) / height * (f.high - f.low);
    pixels[y] = packed(diverging_colour(value / f.high));
  }
  // The colour changes only with height, so one column of pixels is enough, stretched to the bar's
  // width.
  canvas.raster(f.bar, 1, height, pixels);
  canvas.frame(f.bar, u);

  double step = picture.scale == Scale::Correlation ? 0.5 : nice_step(f.high, 2);
  double right = f.bar.x + f.bar.width;
  double widest = 0;
  std::vector<Segment> marks;
  for (double v : ticks(f.low, f.high, step)) {
    double y = f.bar.y + (f.high - v) / (f.high - f.low) * f.bar.height;
    marks.push_back({right, y, right + 5 * u, y});
    std::string label = tick_label(v, step);
    // The upright tick labels vary in length, so the widest is measured to place the bar's own
    // label beyond it: labels start 8 units from the bar, which leaves 12 units from the widest
    // one's end to the middle of the turned text.
    widest = std::max(widest, canvas.text_width(label, 12 * u));
    canvas.text(right + 8 * u, y, label, {.size = 12 * u, .vertical_centre = true});
  }
  canvas.lines(marks, u, {0, 0, 0});
  canvas.text(right + 20 * u + widest, f.bar.y + f.bar.height / 2, picture.bar_label,
              {.size = 13 * u, .h = Align::Centre, .vertical_centre = true, .upright = false});
}

}  // namespace

std::string render(const MatrixPicture& picture, const Page& page) {
  // The checks come before frame_of() and the axes because draw_cells() indexes the values by row
  // and column without testing their number.
  if (auto why = check(page); !why.empty()) throw std::invalid_argument(why);
  if (auto why = check(picture); !why.empty()) throw std::invalid_argument(why);
  const double u = unit_of(page);
  MatrixFrame f = frame_of(picture, page);
  Canvas canvas(page);

  draw_cells(canvas, picture, f, page);
  // Half a line larger than the map on each side, so that a stroke centred on it runs along the
  // outermost cells without covering them. The ticks below still use the map itself and so line up
  // with the cell edges.
  Rect outline{f.map.x - 0.5 * u, f.map.y - 0.5 * u, f.map.width + u, f.map.height + u};
  canvas.frame(outline, u);
  draw_energy_ticks(canvas, EnergyAxis(picture.column_energies), f.map, true, u);
  draw_energy_ticks(canvas, EnergyAxis(picture.row_energies), f.map, false, u);
  canvas.text(f.map.x + f.map.width / 2, f.map.y + f.map.height + 50 * u, picture.column_axis,
              {.size = 13 * u, .h = Align::Centre});
  canvas.text(f.map.x - 62 * u, f.map.y + f.map.height / 2, picture.row_axis,
              {.size = 13 * u, .h = Align::Centre, .upright = false});
  draw_bar(canvas, picture, f, page);
  canvas.titles(picture.title, picture.subtitle, u);
  return canvas.finish();
}

}  // namespace cov::draw
