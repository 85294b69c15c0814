/*
 * Paints a throttled status line: at() drops calls that come too soon, and the destructor erases
 * the line only if at() has drawn one.
 */
#include "tool/progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace cov::tool {

namespace {

constexpr auto kQuiet = std::chrono::seconds(1);           // before the first line
constexpr auto kRefresh = std::chrono::milliseconds(200);  // between two lines

}  // namespace

Progress::Progress(std::string what, std::size_t total)
    : what_(std::move(what)),
      total_(total),
      terminal_(isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      shown_(start_) {}

Progress::~Progress() {
  if (!showing_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

void Progress::at(std::size_t done) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  // Until showing_ is set, only kQuiet counts, as shown_ still holds the start time.
  if (now - start_ < kQuiet || (showing_ && now - shown_ < kRefresh)) return;
  // \033[K clears what a longer earlier line left.
  std::fprintf(stderr, "\r%s %zu of %zu\033[K", what_.c_str(), done, total_);
  std::fflush(stderr);
  shown_ = now;
  showing_ = true;
}

}  // namespace cov::tool
