// covtool report FILE -o PAGE: one self-contained HTML page for the file.
#include <CLI/CLI.hpp>
#include <memory>

#include "tool/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/report.hpp"

namespace cov::tool {

Command add_report_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string output;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command =
      app.add_subcommand("report",
                         "one self-contained HTML page for the file: its cases, their pictures and "
                         "covprobe's diagnostics of the self-covariances");
  add_file_options(*command, *options);
  command->add_option("-o,--output", options->output, "the page, e.g. report.html")->required();
  return {command, [options] {
            CovarianceFile file = load(*options);
            write_file(options->output, report_html(file));
          }};
}

}  // namespace cov::tool
