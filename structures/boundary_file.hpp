// A file of group boundaries, given in place of a named structure: text, one
// energy in eV a line (or several on a line, separated by commas, semicolons
// or blanks: CSV too), '#' lines and blank lines skipped, and a first line of
// words (a CSV header such as "energy_eV") skipped; or a numpy .npy file of
// one dimension of 8- or 4-byte reals. The kind is told from the content.
#pragma once

#include <string>
#include <vector>

namespace cov::structures {

// The boundaries, increasing, in eV: at least 2, each finite, above 0 and
// above the one before. Anything else ends the run with status 2, naming the
// file and the line (the value, in a .npy file) and what is wrong.
std::vector<double> read_boundary_file(const std::string& path);

// The same for content held in memory; `name` is what messages call it.
std::vector<double> read_boundaries(std::string content, const std::string& name);

}  // namespace cov::structures
