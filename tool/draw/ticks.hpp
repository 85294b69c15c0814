// Ticks of the linear scales (the colour bar, the percent axis) and the text
// of every tick label, written by the layout engine.
#pragma once

#include <string>
#include <vector>

namespace cov::draw {

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about
// `parts` parts; 1 for a range that is not positive.
double nice_step(double range, int parts);

// The multiples of `step` from `low` to `high` (both included, with a small
// allowance for rounding).
std::vector<double> ticks(double low, double high, double step);

// The label of a tick on a scale of this step: fixed point with the digits
// the step needs ("0.5", "-0.25", "15"), or a power-of-ten form for very
// small or large steps ("2.0E-05").
std::string tick_label(double value, double step);

// The integer as text ("-3").
std::string integer_label(int value);

}  // namespace cov::draw
