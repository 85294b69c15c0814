/*
 * Resolves the argument to either a boundary file or a library structure and copies the result
 * into one self-contained value.
 */
#include "structures/choice.hpp"

#include "structures/boundary_file.hpp"
#include "structures/library.hpp"

namespace cov::structures {

ChosenStructure choose_structure(std::string_view name_or_path) {
  ChosenStructure chosen;
  // Only the characters count, not the disk: a file called groups must be given as ./groups.
  if (name_or_path.find_first_of("/.") != std::string_view::npos) {
    chosen.name = std::string(name_or_path);
    chosen.source = "the file " + chosen.name;
    chosen.boundaries = read_boundary_file(chosen.name);
    return chosen;
  }
  const GroupStructure& s = named(name_or_path);
  chosen.name = std::string(s.name);
  chosen.source = std::string(s.source);
  chosen.boundaries.assign(s.boundaries.begin(), s.boundaries.end());
  chosen.named = true;
  return chosen;
}

}  // namespace cov::structures
