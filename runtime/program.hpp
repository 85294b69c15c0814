// What the programs do around their run: the one place where a stop becomes a
// message on standard error and an exit status, the version line, the cores
// they may use. Their command line: runtime/command_line.hpp.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace cov {

// The number of cores this process may run on (its CPU affinity), at least 1.
int usable_cores();

// At most `wanted`: the threads whose stacks take no more than half of the
// address space the process has left under its limit (ulimit -v). A stack
// is reserved whole when its thread starts, so without this 64 threads of
// 8 MiB fill a limit of 512 MiB and leave nothing for their work. `wanted`
// itself when there is no limit.
int threads_that_fit(int wanted);

// What --version prints: "NAME VERSION", with the source revision when known.
std::string version_line(std::string_view name);

// Runs `body`. A stop ends it: its message goes to `err` (a line, then the
// stop's explanation and hint on lines of their own) and its exit status is
// returned. Running out of memory is reported as "out of memory
// while ..." (the current activity) with status 2, an internal failure (a
// program error) the same way with status 70. 0 after a normal end.
//
// Running out of memory ends a program that links this the same way
// wherever it happens: also before main (static objects), in a thread, or
// where the exception that would carry it cannot be made (under a tight
// address-space limit the C++ runtime may have no memory in reserve for it).
// The temporary files are then removed as a signal removes them.
int run_guarded(const std::function<void()>& body, std::FILE* err);

}  // namespace cov
