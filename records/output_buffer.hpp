// The buffered sink of every output unit, text (records/text_io.hpp) and
// binary (records/binary.hpp): the unit builds its records at the end of the
// buffer, and the buffer goes to the file in one write(2) once it holds
// enough, on flush() and when the unit goes. Handed to fwrite, stdio would
// split every flush into three system calls (the rest of its own buffer, the
// whole blocks, the tail it keeps). A sink without a file keeps everything in
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace cov {

class OutputBuffer {
 public:
  // Bytes go to `file`, which stays the caller's, `flush_at` bytes or more at
  // a time; `name` and `unit` are for diagnostics.
  OutputBuffer(std::FILE* file, std::string name, int unit, std::size_t flush_at);
  // Bytes are kept in memory (see bytes()).
  OutputBuffer(std::string name, int unit);
  // Writes what is left; a failure here cannot be reported (flush() first).
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Where the unit builds its records: what it appends is written in order.
  std::string& bytes() { return buf_; }
  // Everything written so far (a sink in memory), or not yet flushed.
  const std::string& bytes() const { return buf_; }
  // Called at the end of each record: flushes when enough is buffered.
  void record_ended() {
    if (file_ && buf_.size() >= flush_at_) flush();
  }
  // Writes what is buffered to the file, behind whatever stdio still holds
  // for it; a failing write ends the run naming the unit.
  void flush();

  std::uint64_t size() const { return flushed_ + buf_.size(); }
  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  // "unit 10 (cova.new)"
  std::string describe() const;

 private:
  std::FILE* file_ = nullptr;
  std::string name_;
  int unit_;
  std::size_t flush_at_ = 0;
  std::string buf_;
  std::uint64_t flushed_ = 0;
};

// "unit 5 (standard input)"
std::string describe_unit(int unit, std::string_view name);

}  // namespace cov
