// covtool export FILE -o DIR: every case as .npy or .csv files, or -o OUT.h5
// as one HDF5 file.
#include <CLI/CLI.hpp>
#include <memory>

#include "runtime/command_line.hpp"
#include "runtime/program.hpp"
#include "runtime/stop.hpp"
#include "tool/commands/commands.hpp"
#include "tool/export.hpp"
#include "tool/sensitivities.hpp"

namespace cov::tool {

// Registers "export" and returns it with a closure that does the work once parsing is over. The
// options live in a shared_ptr: CLI11 stores into its fields during the parse, and the copy in the
// closure keeps them alive after this function returns. A run settles the thread count, checks the
// HDF5 options, then takes one of three paths: one HDF5 file, the profiles of a sensitivity file,
// or the files of a covariance export.
Command add_export_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string folder;
    ExportOptions exported;
    bool hdf5 = false;  // --format hdf5: one HDF5 file
    Hdf5Options hdf5_options;
    Hdf5OptionsGiven hdf5_given;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "export",
      "every case as .npy or .csv files: relative covariance, correlation, the deviations "
      "and cross sections of each reaction");
  add_file_options(*command, *options);
  command
      ->add_option("-o,--output", options->folder,
                   "folder of the files: made when missing; an empty folder or an earlier "
                   "export is replaced whole; with --format hdf5 the file")
      ->required();
  add_word_option(
      *command, "--format", {"npy", "csv", "hdf5"},
      [o = options.get()](std::size_t k) {
        // k is the position in the word list: 0 npy, 1 csv, 2 hdf5. For hdf5 the format falls to
        // Npy, which has no effect because the run tests hdf5 first.
        o->hdf5 = k == 2;
        o->exported.format = k == 1 ? ExportFormat::Csv : ExportFormat::Npy;
      },
      "npy (default), csv, or hdf5 (one HDF5 file: -o OUT.h5)");
  add_jobs_option(*command, options->exported.jobs,
                  "threads that read the cases and write their CSV text (default: the cores "
                  "the process may use; a .npy export takes one); the files are the same "
                  "for any number");
  command->add_flag("--assembled", options->exported.assembled,
                    "npy and csv: also each material's joint matrix (reactions in MT order, "
                    "groups in increasing energy within each), its correlation and deviations, "
                    "and its rows");
  options->hdf5_given = add_hdf5_options(*command, options->hdf5_options);
  options->exported.jobs = 0;  // not given: the cores the process may use
  return {command, [options] {
            if (options->exported.jobs <= 0) options->exported.jobs = usable_cores();
            // Done before any file is opened: with npy or csv, an HDF5 option on the command line
            // ends the run here.
            options->hdf5_given.check(options->hdf5);
            if (options->hdf5) {
              if (options->exported.assembled) {
                usage_error(
                    "--assembled is for npy and csv exports; an HDF5 file holds the "
                    "blocks of the joint matrix, and --factor its factor");
              }
              // This branch does not go through sensitivities(), so an SDF has to be recognised
              // and refused before load_index() reads it as covariances.
              if (recognise(options->path) == FileKind::Sdf) {
                usage_error(options->path +
                            ": a sensitivity data file (SDF); its profiles are "
                            "exported as npy or csv");
              }
              write_hdf5(load_index(*options), options->folder, options->hdf5_options);
            } else if (auto sdf = sensitivities(*options)) {
              export_sensitivities(*sdf, options->folder, options->exported.format);
            } else {
              export_file(load_index(*options), options->folder, options->exported);
            }
          }};
}

}  // namespace cov::tool
