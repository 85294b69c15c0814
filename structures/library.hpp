// The named energy-group structures: the built-in structures of NJOY2016's
// GROUPR and ERRORR (ign = 2..34), OpenMC's, and covregrid's own 175 groups,
// each as the increasing boundaries in eV of its source, at full precision.
// The tables are compiled into the program from the files of data/ (see
// data/README.md), so an installed program needs no data folder.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "structures/group_structure.hpp"

namespace cov::structures {

// Every named structure: NJOY2016's by ign, then OpenMC's, then covregrid's.
std::span<const GroupStructure> library();

// The structure of that name, matched without regard to case and with '-',
// '_' and blanks alike, or left out ("vitamin-j-175", "XMAS_172", "scale
// 252", "lanl30"); null when there is none.
const GroupStructure* find(std::string_view name);

// The `count` names of the library closest to `name` (fewest edits after
// the matching rules above), closest first.
std::vector<std::string_view> closest_names(std::string_view name, std::size_t count = 3);

// The structure of that name; a name the library does not hold ends the run
// with status 2, naming the three closest.
const GroupStructure& named(std::string_view name);

}  // namespace cov::structures
