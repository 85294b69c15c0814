// A named energy-group structure as the library holds it.
#pragma once

#include <span>
#include <string_view>

namespace cov::structures {

struct GroupStructure {
  std::string_view name;               // "LANL-30"
  std::string_view source;             // "NJOY2016 ign 3"
  std::span<const double> boundaries;  // eV, increasing; groups() + 1 values

  int groups() const { return static_cast<int>(boundaries.size()) - 1; }
};

}  // namespace cov::structures
