// The subcommands of covtool. Each adds itself to the program's argument
// parser and returns what runs it; main runs the one the command line chose.
// A command that fails ends with a Stop (runtime/stop.hpp): one line on
// standard error; status 2 for a bad file or a bad command line, 1 for a
// request that the file cannot answer (no such case).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tool/input.hpp"
#include "tool/model.hpp"

namespace CLI {
class App;
}

namespace cov::tool {

struct Command {
  CLI::App* app = nullptr;
  std::function<void()> run;
};

// What every subcommand that reads a file takes: the file, --mat and --mt to
// select cases (lists such as 1,2,4 and ranges such as 51-77), --absolute
// for an ENDF-6 tape of absolute covariances, --cases for the case file of a
// library.
struct FileOptions {
  std::string path;
  std::vector<std::string> mats, mts;
  ReadOptions read;
};
void add_file_options(CLI::App& command, FileOptions& options);

// Reads the file and keeps the selected cases; a selection that leaves none
// ends the command with status 1.
CovarianceFile load(const FileOptions& options);

// "1,2,4" and "51-77" into numbers; anything else ends the command (status 2).
std::vector<int> parse_numbers(const std::vector<std::string>& lists, std::string_view option);

Command add_info_command(CLI::App& app);
Command add_export_command(CLI::App& app);
Command add_convert_command(CLI::App& app);
Command add_plot_command(CLI::App& app);    // picture_commands.cpp
Command add_report_command(CLI::App& app);  // picture_commands.cpp
Command add_groups_command(CLI::App& app);  // groups_command.cpp

}  // namespace cov::tool
