// Sequential binary record files: each record is a 32-bit little-endian byte
// count N, N bytes of data (the items one after another: integers and reals of
// 4 bytes, 8-byte reals, characters as raw bytes), and N again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "records/layout.hpp"
#include "records/output_buffer.hpp"
#include "records/source.hpp"

namespace cov {

class BinaryOut {
 public:
  // Records go to `file`, which stays the caller's; `name` is for diagnostics.
  BinaryOut(std::FILE* file, std::string name, int unit);
  // Records are kept in memory (see bytes()).
  explicit BinaryOut(std::string name = "memory", int unit = 10);

  void write_record(std::initializer_list<Out> items);
  void write_record(std::span<const Out> items);
  // Writes what is buffered to the file; a failing write ends the run.
  void flush() { sink_.flush(); }
  // Everything written so far (memory units).
  const std::string& bytes() const { return sink_.bytes(); }
  std::uint64_t size() const { return sink_.size(); }
  std::string describe() const { return sink_.describe(); }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  OutputBuffer sink_;
};

class BinaryIn {
 public:
  BinaryIn(std::unique_ptr<Source> source, std::string name, int unit);
  // Opens an existing file; a missing file ends the run with the open diagnostic.
  static std::unique_ptr<BinaryIn> open(const std::string& path, int unit,
                                        const std::string& name = {});
  static std::unique_ptr<BinaryIn> from_memory(std::string content, std::string name, int unit);

  // Reads the next record and fills the items from the start of its data; the
  // rest of the record is skipped. False at the end of the file (no record
  // left). A record shorter than the items, a length that runs past the end of
  // the file, or a closing length that differs from the leading one end the run.
  bool read_record(std::initializer_list<In> items);
  bool read_record(std::span<const In> items);
  // The same; the end of the file ends the run too, naming `expected`.
  void read_required(std::initializer_list<In> items, std::string_view expected);
  void read_required(std::span<const In> items, std::string_view expected);

  long record_number() const { return record_number_; }
  std::uint64_t offset() const { return source_->tell(); }
  void seek(std::uint64_t offset, long record_number);
  void rewind() { seek(0, 0); }
  std::string describe() const;

 private:
  [[noreturn]] void fail(const std::string& what) const;

  std::unique_ptr<Source> source_;
  std::string name_;
  int unit_;
  long record_number_ = 0;
};

}  // namespace cov
