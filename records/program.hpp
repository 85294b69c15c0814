// What both programs do around their run: the command line (--help,
// --version, nothing else), and the one place where a stop becomes a message
// on standard error and an exit status.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cov {

struct ProgramInfo {
  const char* name;
  const char* usage;  // printed by --help, and on standard error for a bad argument
};

// Returns the exit status when the arguments end the program (help, version:
// 0; anything else: the usage on standard error and 2), empty when it runs.
std::optional<int> handle_arguments(const ProgramInfo& info, int argc, char** argv);

// What --version prints: "NAME VERSION", with the source revision when known.
std::string version_line(std::string_view name);

// Runs `body`. A stop ends it: its message goes to `err` as one line and its
// exit status is returned. Running out of memory is reported as "out of memory
// while ..." (the current activity) with status 2, an internal failure (a
// program error) the same way with status 70. 0 after a normal end.
int run_guarded(const std::function<void()>& body, std::FILE* err);

}  // namespace cov
