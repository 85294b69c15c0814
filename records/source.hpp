// A readable sequence of bytes with a position: a file opened by name, a
// stream the program was given (standard input), or text held in memory
// (tests and in-process runs). Text and binary units read through it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cov {

class Source {
 public:
  // Opens an existing regular file for reading, never blocking on a FIFO or a
  // device; empty when it cannot be opened (errno 0: not a regular file).
  static std::unique_ptr<Source> open_file(const std::string& path);
  // Reads a stream that the caller keeps open (standard input); no seeking.
  static std::unique_ptr<Source> from_stream(std::FILE* stream);
  static std::unique_ptr<Source> from_memory(std::string content);

  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // Copies up to n bytes from the current position; returns how many were copied.
  std::size_t read(void* into, std::size_t n);
  // Next byte, or -1 at the end.
  int get() {
    if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_++]);
    return refill() ? static_cast<unsigned char>(buf_[pos_++]) : -1;
  }
  // The bytes read ahead after the current position, refilled when none are
  // left; empty at the end. Valid until the next read, skip or seek.
  std::string_view buffered() {
    if (pos_ == end_ && !refill()) return {};
    return std::string_view(buf_.data() + pos_, end_ - pos_);
  }
  // Moves the position over n of the buffered bytes.
  void consume(std::size_t n) { pos_ += n; }
  // Skips n bytes; returns how many were skipped (fewer at the end).
  std::uint64_t skip(std::uint64_t n);
  std::uint64_t tell() const { return base_ + pos_; }
  void seek(std::uint64_t offset);
  // Total size when known (files and memory), otherwise empty.
  std::optional<std::uint64_t> size() const { return size_; }
  bool seekable() const { return seekable_; }
  // Whether a read may wait for a writer (a pipe, a terminal, a socket);
  // never for a regular file or memory.
  bool may_wait() const { return may_wait_; }

 private:
  Source() = default;
  bool refill();

  std::FILE* file_ = nullptr;
  bool owns_file_ = false;
  bool seekable_ = false;
  bool may_wait_ = false;
  std::optional<std::uint64_t> size_;
  std::string buf_;         // memory mode: the whole content; file mode: the current chunk
  std::size_t pos_ = 0;     // position inside buf_
  std::size_t end_ = 0;     // bytes of buf_ in use
  std::uint64_t base_ = 0;  // file offset of buf_[0]
};

}  // namespace cov
