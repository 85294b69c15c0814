// The energy ticks of the pictures' frames.
#pragma once

#include "tool/draw/canvas.hpp"
#include "tool/draw/energy_axis.hpp"

namespace cov::draw {

// Decade ticks along the bottom (horizontal) or left side of the frame, with
// "10" and its power under or beside every so many of them, and ticks at 2 to
// 9 times each decade when the axis spans few decades.
void draw_energy_ticks(Canvas& canvas, const EnergyAxis& axis, const Rect& frame, bool horizontal,
                       double u);

}  // namespace cov::draw
