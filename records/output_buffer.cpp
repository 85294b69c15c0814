/*
 * Gathers a unit's bytes in one string and passes them to the file's descriptor with write(2).
 * Both flush() and the destructor go through write_through; flush() turns a failure into
 * io_failure, while the destructor drops it. A sink without a file writes nothing, so its string
 * just grows.
 */
#include "records/output_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/stop.hpp"

namespace cov {

namespace {

// Writes every byte of `bytes` to `file`. False, with errno set, when the
// file does not take them all.
bool write_through(std::FILE* file, std::string_view bytes) {
  // Bytes stdio still holds must reach the descriptor first, or they would land behind these.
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
    if (n == 0) {
      errno = EIO;
      return false;
    }
    // A write may take only part: of 100 bytes with 60 taken, the last 40 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string describe_unit(int unit, std::string_view name) {
  return "unit " + std::to_string(unit) + " (" + std::string(name) + ")";
}

OutputBuffer::OutputBuffer(std::FILE* file, std::string name, int unit, std::size_t flush_at)
    : file_(file), name_(std::move(name)), unit_(unit), flush_at_(flush_at) {}

OutputBuffer::OutputBuffer(std::string name, int unit) : name_(std::move(name)), unit_(unit) {}

OutputBuffer::~OutputBuffer() {
  if (file_ && !buf_.empty()) write_through(file_, buf_);
}

void OutputBuffer::flush() {
  if (!file_) return;
  if (!write_through(file_, buf_)) {
    const int err = errno;
    // Emptied so that the destructor does not try the same bytes again.
    buf_.clear();
    io_failure("cannot write to " + describe() + ": " + std::strerror(err));
  }
  flushed_ += buf_.size();
  buf_.clear();
}

std::string OutputBuffer::describe() const { return describe_unit(unit_, name_); }

}  // namespace cov
