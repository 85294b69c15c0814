// The options of an HDF5 output (export --format hdf5, convert --to hdf5):
// the deflate level and the factor of each joint matrix with its repair.
#include <CLI/CLI.hpp>

#include "runtime/stop.hpp"
#include "tool/commands/commands.hpp"

namespace cov::tool {

// Meant to be called once the parse is over, when the counts are known, and on an object from
// add_hdf5_options(), which sets the three option pointers used here.
void Hdf5OptionsGiven::check(bool hdf5_output) const {
  // Counts rather than values: an explicit --deflate 4 equals the default and could not be told
  // from an option left out.
  const bool any = factor->count() > 0 || repair->count() > 0 || deflate->count() > 0;
  if (any && !hdf5_output) {
    usage_error("--factor, --repair and --deflate are options of an HDF5 output");
  }
  if (repair->count() > 0 && factor->count() == 0) {
    usage_error("--repair names the repair of a matrix factored with --factor cholesky or eigen");
  }
}

// The callbacks keep a reference to options, so the caller's object must outlive the parse.
Hdf5OptionsGiven add_hdf5_options(CLI::App& command, Hdf5Options& options) {
  Hdf5OptionsGiven given;
  given.factor = add_word_option(
      command, "--factor", {"cholesky", "eigen"},
      [&options](std::size_t k) {
        // --factor and --repair may come in either order: the first one makes the request, and the
        // second sets its own field without undoing the other's.
        if (!options.factor) options.factor = FactorRequest{};
        options.factor->method = k == 0 ? FactorMethod::Cholesky : FactorMethod::Eigen;
      },
      "HDF5: also a factor F of each material's joint matrix, F F^T = C: cholesky (lower "
      "triangular) or eigen (V sqrt(L))");
  given.repair = add_word_option(
      command, "--repair", {"higham", "clip", "none"},
      [&options](std::size_t k) {
        if (!options.factor) options.factor = FactorRequest{};
        // The word's position picks the repair: 0 higham, 1 clip, and 2, none, clears it.
        if (k == 2) {
          options.factor->repair.reset();
        } else {
          options.factor->repair = k == 0 ? joint::RepairMethod::Higham : joint::RepairMethod::Clip;
        }
      },
      "HDF5 with --factor: what a matrix that is not positive semi-definite gets before it is "
      "factored: higham, clip or none (default: it is refused); the matrix is stored as it is");
  given.deflate = add_int_option(command, "--deflate", options.deflate, 0, 9,
                                 "HDF5: the deflate level of the larger datasets, 0 (none) to 9 "
                                 "(default 4)");
  return given;
}

}  // namespace cov::tool
