// covtool info FILE: what a covariance file holds, case by case.
#include <CLI/CLI.hpp>
#include <memory>

#include "records/text_io.hpp"
#include "tool/commands/commands.hpp"
#include "tool/info.hpp"
#include "tool/sensitivities.hpp"

namespace cov::tool {

// Prints a summary to standard output. The file is first tried as sensitivity data, and only when
// that gives nothing is it read as covariances through load_index(). The flush at the end sends
// out what either writer left in the buffer.
Command add_info_command(CLI::App& app) {
  auto options = std::make_shared<FileOptions>();
  CLI::App* info = app.add_subcommand("info", "what a covariance file holds, case by case");
  add_file_options(*info, *options);
  return {info, [options] {
            TextOut out(stdout, "standard output", 6);
            if (auto sdf = sensitivities(*options)) {
              write_sensitivity_info(out, options->path, *sdf);
            } else {
              write_info(out, load_index(*options));
            }
            out.flush();
          }};
}

}  // namespace cov::tool
