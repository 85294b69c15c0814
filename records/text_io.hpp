// Text units: records (lines) read from or written to a file, a standard
// stream or memory. A record is a line without its line end; output records
// end with the platform line end, input accepts LF and CRLF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "records/output_buffer.hpp"
#include "records/source.hpp"
#include "runtime/printable.hpp"  // printable(): a field as messages quote it

namespace cov {

class TextIn {
 public:
  // `name` is what diagnostics call the file ("standard input", "cova.lib").
  TextIn(std::unique_ptr<Source> source, std::string name, int unit);
  // Opens an existing file; a missing or unreadable file ends the run with
  // the open diagnostic. Diagnostics call the file `name` (the path when empty).
  static std::unique_ptr<TextIn> open(const std::string& path, int unit,
                                      const std::string& name = {});
  static std::unique_ptr<TextIn> from_memory(std::string content, std::string name, int unit);

  // The next record; false at the end of the input (nothing is consumed). The
  // view is valid until the next read, seek or at_end() on this unit.
  bool next(std::string_view& record);
  // Number of records read so far, which is the number of the last one read.
  long record_number() const { return record_number_; }
  // Byte offset of the next record, and a way back to it.
  std::uint64_t offset() const { return source_->tell(); }
  void seek(std::uint64_t offset, long record_number);
  void rewind() { seek(0, 0); }
  bool at_end();
  // Whether reading may wait for a writer: a pipe or a terminal may, a file does not.
  bool may_wait() const { return source_->may_wait(); }

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  // "unit 20 (cova.lib)"
  std::string describe() const;
  // Ends the run: end of input while `expected` was being read.
  [[noreturn]] void fail_end(std::string_view expected) const;
  // Ends the run: a field that is not what its item needs, in the last record read.
  [[noreturn]] void fail_field(std::string_view field, std::string_view expected, int column) const;

 private:
  std::unique_ptr<Source> source_;
  std::string name_;
  int unit_;
  long record_number_ = 0;
  std::string record_;
};

class TextOut {
 public:
  // Lines go to `file`, which stays the caller's; `name` is for diagnostics.
  TextOut(std::FILE* file, std::string name, int unit);
  // Lines are kept in memory (see text()).
  explicit TextOut(std::string name = "memory", int unit = 6);

  // Appends one record and its line end.
  void put(std::string_view record);
  // Appends every record of a memory unit, in order.
  void put_all(const TextOut& memory);
  // Writes what is buffered to the file; a failing write ends the run.
  void flush() { sink_.flush(); }
  // Everything written so far (memory units).
  const std::string& text() const { return sink_.bytes(); }
  std::uint64_t bytes() const { return sink_.size(); }
  std::uint64_t records() const { return records_; }

  int unit() const { return sink_.unit(); }
  const std::string& name() const { return sink_.name(); }
  std::string describe() const { return sink_.describe(); }

  // Scratch record used by the layout engine while it builds a line.
  std::string& scratch() { return scratch_; }
  // The record that the layout engine builds in place: what it appends to
  // record() belongs to the record until end_record() ends it.
  std::string& record() { return sink_.bytes(); }
  void end_record() {
    sink_.bytes().push_back('\n');
    ++records_;
    sink_.record_ended();
  }

 private:
  // A flush hands the file 1 MiB at a time: a listing of 100 MB then costs
  // the system a hundred writes, not thousands.
  static constexpr std::size_t kFlushAt = 1 << 20;
  OutputBuffer sink_;
  std::string scratch_;
  std::uint64_t records_ = 0;
};

}  // namespace cov
