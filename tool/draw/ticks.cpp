/*
 * Chooses round steps for a linear scale. With such a step, ticks lists the multiples inside a
 * range and tick_label writes each through a fixed-width layout. Both need the same step, since
 * the number of decimals in a label follows from the step and not from the value.
 */
#include "tool/draw/ticks.hpp"

#include <cmath>

#include "records/formatted.hpp"

namespace cov::draw {

namespace {

// The 1e-9 keeps a power of ten whose logarithm lands a hair low from dropping to the next decade.
int power_of(double step) { return static_cast<int>(std::floor(std::log10(step) + 1e-9)); }

}  // namespace

double nice_step(double range, int parts) {
  if (!(range > 0) || !std::isfinite(range) || parts < 1) return 1;
  double raw = range / parts;
  double unit = std::pow(10.0, std::floor(std::log10(raw)));
  double m = raw / unit;
  // A range of 100 in 6 parts gives raw 16.7, unit 10 and m 1.67, so the step is 20.
  double factor = m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10;
  return factor * unit;
}

std::vector<double> ticks(double low, double high, double step) {
  std::vector<double> values;
  double slack = step * 1e-6;
  for (double k = std::ceil((low - slack) / step); k * step <= high + slack; k += 1) {
    double v = k * step;
    values.push_back(v == 0 ? 0.0 : v);  // no "-0"
  }
  return values;
}

std::string tick_label(double value, double step) {
  int power = power_of(step);
  if (power < -3 || power > 5) {
    static const Layout kPowerForm("(1PE12.1)");
    return formatted_field(kPowerForm, {value});
  }
  // Fixed point: as many decimals as the step has; a step such as 0.25 (from
  // a range chosen elsewhere) keeps its second digit.
  int decimals = power < 0 ? -power : 0;
  // For 0.25 the power is -1, so decimals starts at 1; scaled is 2.5, not whole, and a second is
  // added. With power at least -3 the index into kFixed stays at 4 or below.
  double scaled = step * std::pow(10.0, decimals);
  if (std::fabs(scaled - std::round(scaled)) > 1e-6) ++decimals;
  static const Layout kFixed[] = {Layout("(F14.0)"), Layout("(F14.1)"), Layout("(F14.2)"),
                                  Layout("(F14.3)"), Layout("(F14.4)"), Layout("(F14.5)")};
  std::string text = formatted_field(kFixed[decimals], {value == 0 ? 0.0 : value});
  if (decimals == 0 && !text.empty() && text.back() == '.') text.pop_back();  // "15." -> "15"
  return text;
}

std::string integer_label(int value) {
  static const Layout kInteger("(I11)");
  return formatted_field(kInteger, {value});
}

}  // namespace cov::draw
