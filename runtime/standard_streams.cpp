#include "runtime/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cov {

namespace {

constexpr int kIoFailure = 2;

bool is_closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

void say(const char* text) {
  // Straight to the descriptor: the stream buffers play no part yet.
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) return;
}

}  // namespace

std::optional<int> secure_standard_streams() {
  bool output_closed = false;
  // In increasing order, so that /dev/null takes the lowest closed descriptor.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!is_closed(fd)) continue;
    if (fd == STDOUT_FILENO) output_closed = true;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null != fd) {
      if (null >= 0) close(null);
      say("cannot open /dev/null in place of a closed standard stream\n");
      return kIoFailure;
    }
  }
  if (output_closed) {
    say("standard output is closed: no listing can be written\n");
    return kIoFailure;
  }
  return std::nullopt;
}

}  // namespace cov
