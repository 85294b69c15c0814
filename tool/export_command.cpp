// covtool export FILE -o DIR: every case as .npy or .csv files.
#include <CLI/CLI.hpp>
#include <memory>

#include "tool/commands.hpp"
#include "tool/export.hpp"
#include "tool/sensitivities.hpp"

namespace cov::tool {

Command add_export_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string folder;
    ExportFormat format = ExportFormat::Npy;
  };
  // The parser writes into these fields when the command line is parsed, after this function has
  // returned, so they live on the heap and the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "export", "every case as .npy or .csv files: deviations, relative covariance, correlation");
  add_file_options(*command, *options);
  command->add_option("-o,--output", options->folder, "folder of the files (made when missing)")
      ->required();
  add_choice(*command, "--format", options->format,
             {{"npy", ExportFormat::Npy}, {"csv", ExportFormat::Csv}}, "npy (default) or csv");
  return {command, [options] {
            // Sensitivity data files are tried first, because the covariance reader ends with an
            // error on that kind; load runs only when sensitivities gives nothing.
            if (auto sdf = sensitivities(*options)) {
              export_sensitivities(*sdf, options->folder, options->format);
            } else {
              export_file(load(*options), options->folder, options->format);
            }
          }};
}

}  // namespace cov::tool
