/*
 * Gathers the tick marks of one side of a frame as segments and strokes them in a single call at
 * the end, while the labels are drawn along the way.
 */
#include "tool/draw/axes.hpp"

#include <cmath>

namespace cov::draw {

void draw_energy_ticks(Canvas& canvas, const EnergyAxis& axis, const Rect& map, bool horizontal,
                       double u) {
  std::vector<int> decades = axis.decades();
  int every = axis.label_every(horizontal ? 9 : 12);
  bool minor = decades.size() <= 7;
  auto at = [&](double fraction) {
    // Page y grows downwards, so the vertical axis is flipped: on a map at y 50 and 400 high,
    // fraction 0.25 lies at 350.
    return horizontal ? map.x + fraction * map.width : map.y + (1 - fraction) * map.height;
  };
  std::vector<Segment> marks;
  auto tick = [&](double fraction, double length) {
    double p = at(fraction);
    if (horizontal) {
      marks.push_back({p, map.y + map.height, p, map.y + map.height + length});
    } else {
      marks.push_back({map.x - length, p, map.x, p});
    }
  };
  for (int d : decades) {
    double fraction = axis.fraction(std::pow(10.0, d));
    tick(fraction, 6 * u);
    if (d % every == 0) {
      if (horizontal) {
        canvas.power_of_ten(at(fraction), map.y + map.height + 24 * u, d, 12 * u, Align::Centre);
      } else {
        canvas.power_of_ten(map.x - 9 * u, at(fraction), d, 12 * u, Align::End);
      }
    }
  }
  if (minor) {
    // Starts one decade early for the part of the axis below its first decade tick: with decades
    // from -4, 3e-5 is tried too. The fraction test drops whatever falls outside.
    int first = decades.empty() ? 0 : decades.front() - 1;
    int last = decades.empty() ? 0 : decades.back();
    for (int d = first; d <= last; ++d) {
      for (int k = 2; k <= 9; ++k) {
        double fraction = axis.fraction(k * std::pow(10.0, d));
        if (fraction > 0 && fraction < 1) tick(fraction, 3 * u);
      }
    }
  }
  canvas.lines(marks, u, {0, 0, 0});
}

}  // namespace cov::draw
