/*
 * Compares a list of boundaries with each library structure of the same length, keeps the best
 * comparison and puts it into words. The comparison records the largest relative difference and
 * where it lies, which serves both to rank the candidates and to explain the verdict.
 */
#include "structures/recognition.hpp"

#include <cmath>
#include <limits>

#include "records/formatted.hpp"
#include "records/numbers.hpp"

namespace cov::structures {

namespace {

// The structure's boundary at 4 significant digits, as a file of that many
// digits holds it (rounded in decimal by the layout engine, as such a file
// was written).
double rounded(double b) {
  // Three decimals after one leading digit: 1.23456 becomes 1.235.
  static const Layout kFourDigits("(1PE12.3)");
  const std::string text = formatted_field(kFourDigits, {b});
  double v = 0;
  parse_real(text, 0, 0, {InCursor::Target::Type::Real8, &v});
  return v;
}

// How the boundaries compare with one structure of as many groups.
Recognition compare(std::span<const double> file, const GroupStructure& s) {
  Recognition r;
  r.nearest = &s;
  bool matches = true;
  for (std::size_t k = 0; k < file.size(); ++k) {
    const double a = file[k], b = s.boundaries[k];
    // A structure starting at 0 accepts any positive lowest value below its second boundary, such
    // as 1E-5. Skipping the rest keeps this substitution out of the worst difference.
    if (k == 0 && b == 0 && a > 0 && a < s.boundaries[1]) {
      r.lowest_for_zero = true;
      continue;
    }
    // Equality is tested first, so 0 against 0 gives 0 and nothing is divided by zero.
    const double d = a == b   ? 0
                     : b == 0 ? std::numeric_limits<double>::infinity()
                              : std::fabs(a - b) / std::fabs(b);
    if (!(d <= r.worst)) {
      r.worst = d;
      r.worst_boundary = static_cast<int>(k);
    }
    if (d <= kTolerance) continue;
    const double four = rounded(b);
    // Neighbouring four-digit numbers differ by at least about 1E-4 relative, so this slack
    // absorbs conversion error without accepting the next one.
    if (std::fabs(a - four) <= 1e-6 * std::fabs(four)) {
      r.rounded = true;
    } else {
      matches = false;
    }
  }
  if (matches) r.match = &s;
  return r;
}

std::string short_number(double v) {
  static const Layout kShort("(1PE8.1)");
  return formatted_field(kShort, {v});
}

std::string energy(double eV) {
  static const Layout kEnergy("(1PE10.3)");
  return formatted_field(kEnergy, {eV});
}

}  // namespace

Recognition recognise(std::span<const double> boundaries) {
  Recognition best;
  for (const GroupStructure& s : library()) {
    // Equal sizes are what allow compare to index both lists with the same k.
    if (s.boundaries.size() != boundaries.size() || boundaries.size() < 2) continue;
    Recognition r = compare(boundaries, s);
    // A match beats every structure that does not match; then the closer.
    const bool better =
        !best.nearest || (r.match && !best.match) ||
        (static_cast<bool>(r.match) == static_cast<bool>(best.match) && r.worst < best.worst);
    if (better) best = r;
  }
  return best;
}

std::string recognition_text(const Recognition& r) {
  if (!r.match) {
    // The difference is infinite when a structure's 0 eV boundary met a value that could not stand
    // in for it; no useful distance can then be quoted.
    if (!r.nearest || !std::isfinite(r.worst)) return "no named structure matches";
    return "no named structure matches (the closest, " + std::string(r.nearest->name) + ", is " +
           short_number(r.worst) + " off at its boundary " +
           energy(r.nearest->boundaries[static_cast<std::size_t>(r.worst_boundary)]) + " eV)";
  }
  std::string how;
  if (r.worst == 0) {
    how = "every boundary exact";
  } else if (!r.rounded) {
    how = "every boundary within " + short_number(r.worst);
  } else {
    how = "every boundary at " + std::to_string(kRoundedDigits) + " significant digits or within " +
          short_number(kTolerance) + "; the farthest " + short_number(r.worst) + " off";
  }
  if (r.lowest_for_zero) how += "; the lowest in place of 0 eV";
  return std::string(r.match->name) + " (" + how + ")";
}

}  // namespace cov::structures
