// What both programs do around their run: the command line, and the one
// place where a stop becomes a message on standard error and an exit status.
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
  // The options the program takes besides --help and --version.
  bool takes_jobs = false;
};

// What the options said. Every option of both programs is parsed here.
struct ProgramOptions {
  // --jobs N (-j N), covprobe: the number of threads that analyse matrices;
  // 0 when not given (the program then takes the cores it may use).
  int jobs = 0;
};

// The most threads --jobs takes: far more than any machine's cores, few
// enough that a mistyped number cannot exhaust the process.
inline constexpr int kMostJobs = 1024;

// Returns the exit status when the arguments end the program (help, version:
// 0; anything else wrong: the problem and the usage on standard error, 2),
// empty when it runs with `options` as given.
std::optional<int> handle_arguments(const ProgramInfo& info, int argc, char** argv,
                                    ProgramOptions& options);
inline std::optional<int> handle_arguments(const ProgramInfo& info, int argc, char** argv) {
  ProgramOptions unused;
  return handle_arguments(info, argc, argv, unused);
}

// The number of cores this process may run on (its CPU affinity), at least 1.
int usable_cores();

// What --version prints: "NAME VERSION", with the source revision when known.
std::string version_line(std::string_view name);

// Runs `body`. A stop ends it: its message goes to `err` (a line, then the
// stop's explanation and hint on lines of their own) and its exit status is
// returned. Running out of memory is reported as "out of memory
// while ..." (the current activity) with status 2, an internal failure (a
// program error) the same way with status 70. 0 after a normal end.
int run_guarded(const std::function<void()>& body, std::FILE* err);

}  // namespace cov
