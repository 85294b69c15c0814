// covtool run as a process in a scratch folder, the way users run it, for
// the tests of its subcommands.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "run_program.hpp"
#include "scratch_folder.hpp"

namespace cov::tool::testing {

using Folder = cov::testing::ScratchFolder;

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// covtool with these arguments, in `folder`; its standard output and error
// go to covtool.out and covtool.err there.
inline ToolRun covtool(const Folder& folder, const std::string& arguments) {
  std::string command = "cd '" + folder.path + "' && '" + COVTOOL + "' " + arguments +
                        " > covtool.out 2> covtool.err";
  int raw = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = cov::testing::read_file(folder / "covtool.out");
  run.err = cov::testing::read_file(folder / "covtool.err");
  return run;
}

}  // namespace cov::tool::testing
