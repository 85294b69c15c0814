// A program run as a child process in a scratch folder with its standard
// streams as a test sets them up: a file of the folder, a descriptor of the
// test (a pipe end), or closed. For whole-program tests that signal a run,
// hold its input back or close its streams; the run is killed if the test
// leaves it running.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scratch_folder.hpp"

namespace cov::testing {

struct Stream {
  enum class Kind { File, Descriptor, Closed };
  Kind kind = Kind::Closed;
  std::string name;  // File: relative to the folder (created for output)
  int fd = -1;       // Descriptor: duplicated into the child

  static Stream file(std::string name) { return {Kind::File, std::move(name), -1}; }
  static Stream descriptor(int fd) { return {Kind::Descriptor, {}, fd}; }
  static Stream closed() { return {}; }
};

struct Ended {
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
};

class Child {
 public:
  Child(const std::string& program, const std::string& folder, Stream in, Stream out, Stream err);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void signal(int sig) const;
  // The end of the run, waiting at most `seconds`; empty while it still runs.
  std::optional<Ended> wait_for(double seconds);

 private:
  pid_t pid_ = -1;
  std::optional<Ended> ended_;
};

// Waits up to `seconds` for `condition` to hold, looking every few milliseconds.
bool eventually(double seconds, const std::function<bool()>& condition);

}  // namespace cov::testing
