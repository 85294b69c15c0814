// Runs one of the programs as a process in a scratch folder of its own, the
// way a user runs it: deck on standard input, "cova.lib" (and an earlier
// "cova.new") in the working folder. For whole-run tests.
#pragma once

#include <string>

namespace cov::testing {

struct ProgramRun {
  int status = -1;
  std::string listing;  // standard output
  std::string errors;   // standard error
  std::string folder;   // where it ran; cova.new is there
  std::string file(const std::string& name) const;
  bool has_file(const std::string& name) const;
};

// `cova_lib` and `cova_new` are written to the folder first when not empty.
ProgramRun run_program(const std::string& program, const std::string& deck,
                       const std::string& cova_lib = {}, const std::string& cova_new = {});

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// A file of the source tree, relative to its top.
std::string source_file(const std::string& relative);

}  // namespace cov::testing
