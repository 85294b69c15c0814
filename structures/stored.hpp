// The tables of the library as the build made them from data/ (embed.cmake).
// Internal to structures/.
#pragma once

#include <cstddef>

#include "structures/group_structure.hpp"

namespace cov::structures {

extern const GroupStructure kStored[];
extern const std::size_t kStoredCount;

}  // namespace cov::structures
