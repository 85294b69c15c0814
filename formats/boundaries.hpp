// The group boundaries that covtool's readers take from a file: every one
// above the one before it, or below it in a file that lists them from the
// highest energy down. Two equal boundaries make a group of no width, in
// which no lethargy, picture or regridding can be had.
#pragma once

#include <span>
#include <string>

namespace cov::formats {

enum class Listed { LowestFirst, HighestFirst };

// What is wrong with the first pair out of order, by the places of the two
// boundaries in the file and their values ("group boundary 3 (1000 eV) is
// not above boundary 2 (1000 eV); ..."); empty when they are in order.
std::string boundary_order_fault(std::span<const double> boundaries, Listed order);
std::string boundary_order_fault(std::span<const float> boundaries, Listed order);

}  // namespace cov::formats
