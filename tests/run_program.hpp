// Runs one of the programs as a process in a scratch folder of its own, the
// way a user runs it: deck on standard input, "cova.lib" (and an earlier
// "cova.new") in the working folder. For whole-run tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files.hpp"

namespace cov::testing {

struct ProgramRun {
  int status = -1;
  std::string listing;  // standard output
  std::string errors;   // standard error
  std::string folder;   // where it ran; cova.new is there
  std::string file(const std::string& name) const;
  bool has_file(const std::string& name) const;
  std::vector<std::string> files() const;  // the names in the folder, sorted

  std::shared_ptr<void> removal;  // the folder goes when the last copy of the run does
};

// `cova_lib` and `cova_new` are written to the folder first when not empty.
// `shell_setup` runs in the program's shell first (limits such as "ulimit -f 64").
// `arguments` follow the program on its command line.
ProgramRun run_program(const std::string& program, const std::string& deck,
                       const std::string& cova_lib = {}, const std::string& cova_new = {},
                       const std::string& shell_setup = {}, const std::string& arguments = {});

// A file of the source tree, relative to its top.
std::string source_file(const std::string& relative);

// Why a test of an optional tool cannot run: empty when `program` (a name on
// the PATH, or a path) can be run, else "xmllint is not installed (Debian
// libxml2-utils)". Such a test skips with the reason:
//   if (auto why = missing_tool("xmllint", "libxml2-utils"); !why.empty()) GTEST_SKIP() << why;
std::string missing_tool(const std::string& program, const std::string& package);

}  // namespace cov::testing
