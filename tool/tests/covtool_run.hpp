// covtool run as a process in a scratch folder, the way users run it, for
// the tests of its subcommands.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace cov::tool::testing {

// A scratch folder, removed with everything in it at the end of the test.
struct Folder {
  Folder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/covtool.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    path = mkdtemp(buf.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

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
