/*
 * Finds the first neighbouring pair of group boundaries that breaks the requested strict order and
 * returns the complaint as text, leaving it to the caller to act on it.
 */
#include "formats/boundaries.hpp"

#include <charconv>
#include <vector>

namespace cov::formats {

namespace {

// The shortest decimal that reads back as the value (as the 4-byte real
// when it is one: 1e-05, not 9.999999747378752e-06).
std::string energy(double v) {
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room
  // here.
  char buf[32];
  const float single = static_cast<float>(v);
  auto r = static_cast<double>(single) == v ? std::to_chars(buf, buf + sizeof buf, single)
                                            : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr) + " eV";
}

}  // namespace

std::string boundary_order_fault(std::span<const double> boundaries, Listed order) {
  const bool lowest_first = order == Listed::LowestFirst;
  for (std::size_t k = 1; k < boundaries.size(); ++k) {
    const double before = boundaries[k - 1], b = boundaries[k];
    // Equal neighbours fail either test, and so does a NaN. For 1, 1000, 1000 lowest first, k = 2
    // fails and the message names boundaries 3 and 2.
    if (lowest_first ? b > before : b < before) continue;
    return "group boundary " + std::to_string(k + 1) + " (" + energy(b) + ") is not " +
           (lowest_first ? "above" : "below") + " boundary " + std::to_string(k) + " (" +
           energy(before) + "); the boundaries " +
           (lowest_first ? "increase strictly, lowest first" : "decrease strictly, highest first");
  }
  return {};
}

std::string boundary_order_fault(std::span<const float> boundaries, Listed order) {
  // Widening to double is exact, so order and equality are unchanged.
  const std::vector<double> wide(boundaries.begin(), boundaries.end());
  return boundary_order_fault(wide, order);
}

}  // namespace cov::formats
