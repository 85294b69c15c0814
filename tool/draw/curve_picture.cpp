// Relative standard deviations as step curves over a logarithmic energy axis:
// one curve per reaction, a percent scale from 0, grid lines and a legend
// right of the frame.
#include <algorithm>
#include <array>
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

// Both the grid lines and the marks are laid out from this same frame, but only the grid is light,
// so that the curves drawn over it stand out.
constexpr Rgb kGrid{222, 222, 222};
// The curve and its legend entry both pick their colour by index modulo the palette's size, so
// they agree, and the eleventh curve has the colour of the first.
constexpr std::array<Rgb, 10> kPalette = {{{31, 119, 180},
                                           {214, 39, 40},
                                           {44, 160, 44},
                                           {255, 127, 14},
                                           {148, 103, 189},
                                           {140, 86, 75},
                                           {227, 119, 194},
                                           {127, 127, 127},
                                           {188, 189, 34},
                                           {23, 190, 207}}};

// The top of the percent scale: a whole step above the largest value.
double scale_top(const CurvePicture& picture) {
  double largest = 0;
  for (const Curve& curve : picture.curves) {
    for (double v : curve.values) {
      if (std::isfinite(v)) largest = std::max(largest, v);
    }
  }
  // With no curves, or with no finite value above 0, the scale still needs a positive top, because
  // the drawing code divides by it.
  if (!(largest > 0)) return 1;
  double step = nice_step(largest, 5);
  // The 2 percent keeps the highest step off the upper edge. With a largest value of 20 and a step
  // of 5, 20.4 / 5 rounds up to 5 steps and the top is 25, not 20.
  return std::ceil(largest * 1.02 / step) * step;
}

void draw_value_ticks(Canvas& canvas, const Rect& frame, double top, double u) {
  double step = nice_step(top, 5);
  std::vector<Segment> grid, marks;
  for (double v : ticks(0, top, step)) {
    // Page y grows downwards, so the value is flipped: 0 lands on the frame's lower edge and `top`
    // on its upper edge.
    double y = frame.y + (1 - v / top) * frame.height;
    // The ticks at 0 and at the top get a mark and a label but no grid line, since the frame
    // itself is drawn there.
    if (v > 0 && v < top) grid.push_back({frame.x, y, frame.x + frame.width, y});
    marks.push_back({frame.x - 6 * u, y, frame.x, y});
    canvas.text(frame.x - 9 * u, y, tick_label(v, step),
                {.size = 12 * u, .h = Align::End, .vertical_centre = true});
  }
  canvas.lines(grid, u, kGrid);
  canvas.lines(marks, u, {0, 0, 0});
}

void draw_decade_grid(Canvas& canvas, const EnergyAxis& axis, const Rect& frame, double u) {
  std::vector<Segment> grid;
  for (int d : axis.decades()) {
    double x = frame.x + axis.fraction(std::pow(10.0, d)) * frame.width;
    grid.push_back({x, frame.y, x, frame.y + frame.height});
  }
  canvas.lines(grid, u, kGrid);
}

// Horizontal steps joined by vertical risers; a value that is not a number
// breaks the curve.
void draw_steps(Canvas& canvas, const EnergyAxis& axis, const Curve& curve, const Rect& frame,
                double top, Rgb colour, double u) {
  cairo_t* cr = canvas.context();
  // The clip, colour and line settings below last until the matching restore; without the pair,
  // the next curves, the tick labels and the legend would be clipped to the plot too.
  cairo_save(cr);
  cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
  // Keeps negative values and the outer half of a thick line at 0 inside the frame. Clipping also
  // clears the rectangle from the current path, so the stroke below holds the steps alone.
  cairo_clip(cr);
  cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  cairo_set_line_width(cr, 2 * u);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  bool drawing = false;
  for (int g = 0; g < axis.groups(); ++g) {
    double v = curve.values[static_cast<std::size_t>(g)];
    if (!std::isfinite(v)) {
      drawing = false;
      continue;
    }
    double x0 = frame.x + axis.edge(g) * frame.width;
    double x1 = frame.x + axis.edge(g + 1) * frame.width;
    double y = frame.y + (1 - v / top) * frame.height;
    // The last point stands at this group's left edge, at the previous value, so a line to the new
    // height is the riser. Values 3, 4, NaN, 6 give one piece with a riser from 3 to 4 and, after
    // the gap, a separate step at 6.
    if (drawing) {
      cairo_line_to(cr, x0, y);
    } else {
      cairo_move_to(cr, x0, y);
      drawing = true;
    }
    cairo_line_to(cr, x1, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void draw_legend(Canvas& canvas, const CurvePicture& picture, const Rect& frame, double u) {
  // As many entries as the frame's height holds; the last line then says
  // how many more curves there are.
  const double x = frame.x + frame.width + 16 * u, step = 20 * u;
  // A plot 570 high with u = 1 has room for 27 lines, (570 - 12) / 20 rounded down. The lower
  // limit of 1 also keeps `room - 1` below from wrapping round.
  const std::size_t room = static_cast<std::size_t>(std::max(1.0, (frame.height - 12 * u) / step));
  const std::size_t count = picture.curves.size();
  // One line is given up for the count of the rest: with room for 27, 30 curves show 26 entries
  // and "+ 4 more".
  const std::size_t shown = count <= room ? count : room - 1;
  for (std::size_t k = 0; k < shown; ++k) {
    double y = frame.y + 12 * u + static_cast<double>(k) * step;
    canvas.line(x, y, x + 26 * u, y, 2.4 * u, kPalette[k % kPalette.size()]);
    canvas.text(x + 34 * u, y, picture.curves[k].label, {.size = 12 * u, .vertical_centre = true});
  }
  if (shown < count) {
    double y = frame.y + 12 * u + static_cast<double>(shown) * step;
    canvas.text(x, y, "+ " + integer_label(static_cast<int>(count - shown)) + " more",
                {.size = 12 * u, .vertical_centre = true});
  }
}

}  // namespace

CurveFrame frame_of(const CurvePicture& picture, const Page& page) {
  const double u = unit_of(page);
  const double top = 66 * u, bottom = 64 * u, left = 86 * u, right = 160 * u;
  CurveFrame f;
  // Large text can make the margins wider than the page: 200 x 200 at text scale 4 has u = 2.4 and
  // side margins of 590. The plot then keeps a size of 1 instead of turning negative.
  f.plot = {snap(page, left), snap(page, top), snap(page, std::max(1.0, page.width - left - right)),
            snap(page, std::max(1.0, page.height - top - bottom))};
  f.top = scale_top(picture);
  return f;
}

std::string render(const CurvePicture& picture, const Page& page) {
  // Both checks must pass before anything is built: the axis reads its first two boundaries
  // untested, and draw_steps() reads one value per group.
  if (auto why = check(page); !why.empty()) throw std::invalid_argument(why);
  if (auto why = check(picture); !why.empty()) throw std::invalid_argument(why);
  const double u = unit_of(page);
  const CurveFrame f = frame_of(picture, page);
  const Rect& frame = f.plot;
  const double top = f.top;
  const EnergyAxis axis(picture.energies);
  Canvas canvas(page);

  // Later drawing covers earlier drawing, so the grid goes first, then the curves in their order,
  // and the frame over the curve ends.
  draw_decade_grid(canvas, axis, frame, u);
  draw_value_ticks(canvas, frame, top, u);
  for (std::size_t k = 0; k < picture.curves.size(); ++k) {
    draw_steps(canvas, axis, picture.curves[k], frame, top, kPalette[k % kPalette.size()], u);
  }
  canvas.frame(frame, u);
  draw_energy_ticks(canvas, axis, frame, true, u);
  canvas.text(frame.x + frame.width / 2, frame.y + frame.height + 50 * u, picture.energy_axis,
              {.size = 13 * u, .h = Align::Centre});
  canvas.text(frame.x - 62 * u, frame.y + frame.height / 2, picture.value_axis,
              {.size = 13 * u, .h = Align::Centre, .upright = false});
  draw_legend(canvas, picture, frame, u);
  canvas.titles(picture.title, picture.subtitle, u);
  return canvas.finish();
}

}  // namespace cov::draw
