#include "records/text_io.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "runtime/stop.hpp"

namespace cov {

namespace {
// No record of any file the programs read comes near this; a longer one means
// the file is not text of the kind expected.
constexpr std::size_t kMaxRecord = 1 << 20;

// Where the first line end of `chunk` is, or npos. Records are short: over
// the first few hundred characters, sixteen at a time, a record of 80 in
// two steps, take less than a call of memchr does.
using Characters = std::uint8_t __attribute__((vector_size(16)));

// The line ends among the 16 characters at `at`, a bit each.
std::uint64_t line_ends(const char* at, std::size_t& first) {
  Characters c;
  std::memcpy(&c, at, sizeof c);
  const Characters ends = c == '\n';
  std::array<std::uint64_t, 2> halves;
  std::memcpy(halves.data(), &ends, sizeof ends);
  if constexpr (std::endian::native == std::endian::little) {
    first = halves[0] ? static_cast<std::size_t>(std::countr_zero(halves[0])) / 8
                      : 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
  } else {
    first = halves[0] ? static_cast<std::size_t>(std::countl_zero(halves[0])) / 8
                      : 8 + static_cast<std::size_t>(std::countl_zero(halves[1])) / 8;
  }
  return halves[0] | halves[1];
}

std::size_t line_end(std::string_view chunk) {
  constexpr std::size_t kNear = 256, kBlock = 16, kBlocks = 4;
  const std::size_t near = std::min(chunk.size(), kNear);
  const char* c = chunk.data();
  std::size_t k = 0, first = 0;
  // Four blocks looked at together, then the one that holds the end.
  for (; k + kBlocks * kBlock <= near; k += kBlocks * kBlock) {
    std::array<Characters, kBlocks> b;
    std::memcpy(b.data(), c + k, sizeof b);
    const Characters any = (b[0] == '\n') | (b[1] == '\n') | (b[2] == '\n') | (b[3] == '\n');
    std::array<std::uint64_t, 2> halves;
    std::memcpy(halves.data(), &any, sizeof any);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; k + kBlock <= near; k += kBlock) {
    if (line_ends(c + k, first) != 0) return k + first;
  }
  return chunk.find('\n', k);
}
}  // namespace

TextIn::TextIn(std::unique_ptr<Source> source, std::string name, int unit)
    : source_(std::move(source)), name_(std::move(name)), unit_(unit) {}

std::unique_ptr<TextIn> TextIn::open(const std::string& path, int unit, const std::string& name) {
  const std::string& shown = name.empty() ? path : name;
  errno = 0;
  auto source = Source::open_file(path);
  if (!source) {
    io_failure("cannot open " + shown + " on unit " + std::to_string(unit) + ": " +
               (errno ? std::strerror(errno) : "not a readable file"));
  }
  return std::make_unique<TextIn>(std::move(source), shown, unit);
}

std::unique_ptr<TextIn> TextIn::from_memory(std::string content, std::string name, int unit) {
  return std::make_unique<TextIn>(Source::from_memory(std::move(content)), std::move(name), unit);
}

bool TextIn::next(std::string_view& record) {
  std::string_view chunk = source_->buffered();
  if (chunk.empty()) return false;
  auto too_long = [&] {
    ++record_number_;
    io_failure("record " + std::to_string(record_number_) + " on " + describe() +
               " is longer than " + std::to_string(kMaxRecord) +
               " characters: not a text file of the expected kind");
  };
  // The record is taken where it lies in the read-ahead buffer; only a record
  // that runs past the buffer is copied together.
  std::size_t end = line_end(chunk);
  if (end != std::string_view::npos) {
    if (end > kMaxRecord) too_long();
    record = chunk.substr(0, end);
    source_->consume(end + 1);
  } else {
    record_.assign(chunk);
    source_->consume(chunk.size());
    while (!(chunk = source_->buffered()).empty()) {
      end = chunk.find('\n');
      std::size_t take = end == std::string_view::npos ? chunk.size() : end;
      if (record_.size() + take > kMaxRecord) too_long();
      record_.append(chunk.substr(0, take));
      source_->consume(end == std::string_view::npos ? take : take + 1);
      if (end != std::string_view::npos) break;
    }
    if (record_.size() > kMaxRecord) too_long();
    record = record_;
  }
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  ++record_number_;
  return true;
}

bool TextIn::at_end() {
  std::uint64_t here = source_->tell();
  int c = source_->get();
  if (c < 0) return true;
  source_->seek(here);
  return false;
}

void TextIn::seek(std::uint64_t offset, long record_number) {
  source_->seek(offset);
  record_number_ = record_number;
}

std::string TextIn::describe() const { return describe_unit(unit_, name_); }

void TextIn::fail_end(std::string_view expected) const {
  io_failure("end of input on " + describe() + " after record " + std::to_string(record_number_) +
             ": expected " + std::string(expected));
}

void TextIn::fail_field(std::string_view field, std::string_view expected, int column) const {
  io_failure("invalid " + std::string(expected) + " '" + printable(field) + "' on " + describe() +
             ", record " + std::to_string(record_number_) + ", column " + std::to_string(column));
}

TextOut::TextOut(std::FILE* file, std::string name, int unit)
    : sink_(file, std::move(name), unit, kFlushAt) {}

TextOut::TextOut(std::string name, int unit) : sink_(std::move(name), unit) {}

void TextOut::put(std::string_view record) {
  std::string& bytes = sink_.bytes();
  bytes.append(record);
  bytes.push_back('\n');
  ++records_;
  sink_.record_ended();
}

void TextOut::put_all(const TextOut& memory) {
  sink_.bytes().append(memory.text());
  records_ += memory.records();
  sink_.record_ended();
}

}  // namespace cov
