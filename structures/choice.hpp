// The structure a command is given as NAME or PATH (--groups): a path is
// anything with a '/' or a '.' in it, read as a boundary file; anything
// else is the name of a structure of the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cov::structures {

struct ChosenStructure {
  std::string name;                // the library's name of the structure, or the path
  std::string source;              // the structure's source, or "the file PATH"
  std::vector<double> boundaries;  // eV, increasing
  bool named = false;              // from the library
};

// The structure; an unknown name or a bad file ends the run with status 2
// (library.hpp, boundary_file.hpp).
ChosenStructure choose_structure(std::string_view name_or_path);

}  // namespace cov::structures
