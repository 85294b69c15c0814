// covtool's model on the HDF5 layout (formats/hdf5/layout.hpp): every case a
// block of its material, the deviations once per reaction (a case's own only
// where they differ), the cross sections, and optionally the factor of each
// material's joint matrix. read_hdf5 (input.hpp) maps a file back onto the
// same model, so that a file written here reads back as the model it was
// written from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/joint_factor.hpp"
#include "tool/model.hpp"

namespace cov::tool {

struct Hdf5Options {
  int deflate = 4;  // 0: no compression; 1-9 the deflate level
  std::optional<FactorRequest> factor;
  // Where the reports of the repairs made for the factors go; null: standard
  // output, each line after "covtool: ".
  std::vector<std::string>* repairs = nullptr;
};

// Writes the file through a temporary file and a rename. Cases of unknown
// reactions and a second case of the same pair of reactions have no place in
// the layout and end the command (status 2); so does a joint matrix that
// cannot be factored as asked (status 1). The repairs made for the factors
// are reported (Hdf5Options::repairs).
void write_hdf5(const CovarianceFile& file, const std::string& output,
                const Hdf5Options& options = {});

// The origin of a case's deviations of a reaction when they are those of the
// reaction: its own for a self-covariance case, and for another case the
// square roots of the self-covariance's diagonal where the reaction's are.
Origin origin_in_case(Origin of_reaction, bool self_case);

}  // namespace cov::tool
