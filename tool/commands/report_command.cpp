// covtool report FILE -o PAGE: one self-contained HTML page for the file.
#include <CLI/CLI.hpp>
#include <memory>

#include "linalg/threads.hpp"
#include "runtime/command_line.hpp"
#include "runtime/program.hpp"
#include "tool/commands/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/pictures/report.hpp"

namespace cov::tool {

Command add_report_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string output;
    int jobs = 0;  // not given: the cores the process may use
  };
  auto options = std::make_shared<Options>();
  CLI::App* command =
      app.add_subcommand("report",
                         "one self-contained HTML page for the file: its cases, their pictures and "
                         "covprobe's diagnostics of the self-covariances");
  add_file_options(*command, *options);
  command->add_option("-o,--output", options->output, "the page, e.g. report.html")->required();
  add_jobs_option(*command, options->jobs,
                  "threads that make the pictures and checks (default: the cores the process "
                  "may use); the page is the same for any number");
  return {command, [options] {
            CovarianceFile file = load(*options);
            const int jobs = options->jobs > 0 ? options->jobs : usable_cores();
            linalg::set_thread_limit(jobs);  // the joint check's decompositions too
            write_file(options->output, report_html(file, jobs));
          }};
}

}  // namespace cov::tool
