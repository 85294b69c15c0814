// How far a long command has come, on standard error: one line rewritten in
// place ("covtool regrid: case 120 of 666"), only when standard error is a
// terminal and the command has run for more than a second, and cleared when
// the work is done. Scripts and pipes see nothing of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace cov::tool {

class Progress {
 public:
  // `what` names the steps ("covtool regrid: case"); `total` counts them.
  Progress(std::string what, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` steps of the total are done.
  void at(std::size_t done);

 private:
  using Clock = std::chrono::steady_clock;
  std::string what_;
  std::size_t total_;
  bool terminal_;
  Clock::time_point start_, shown_;
  bool showing_ = false;
};

}  // namespace cov::tool
