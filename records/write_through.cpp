/*
 * Empties stdio's buffer, then loops on the descriptor until every byte is taken or a call fails.
 */
#include "records/write_through.hpp"

#include <unistd.h>

#include <cerrno>

namespace cov {

bool write_through(std::FILE* file, std::string_view bytes) {
  if (std::fflush(file) != 0) return false;
  const int fd = fileno(file);
  if (fd < 0) {  // a stream without a descriptor (in memory)
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
           std::fflush(file) == 0;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Zero sets no errno and would repeat the loop unchanged.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    // After 4096 of 10000 bytes, 5904 remain for the next pass.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace cov
