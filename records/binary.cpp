/*
 * Turns lists of items into length-framed binary records and back. Writing appends each record to
 * the byte buffer of an output sink: a placeholder length, the data, then the true length in both
 * places. Reading pulls one record at a time from a source, checks its two lengths against each
 * other and stores the items in the caller's variables. The reader keeps a position and a record
 * number that move together, and the number appears in its diagnostics. A malformed record goes to
 * a failure call that does not return, so a false result means only that no record was left.
 */
#include "records/binary.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "records/items.hpp"
#include "runtime/stop.hpp"

namespace cov {

namespace {

// Shifting rather than copying memory puts the lowest byte first on any host: 0x01020304 becomes
// 04 03 02 01.
void put_u32(std::string& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Must agree with what write_record appends for the same item, because the record's length is
// summed from these sizes and not measured from the buffer.
std::size_t item_bytes(const OutCursor::Item& it) {
  switch (it.type) {
    case OutCursor::Item::Type::Int:
      return 4;
    case OutCursor::Item::Type::Real:
      return it.real8 ? 8 : 4;
    case OutCursor::Item::Type::Text:
      return it.s.size();
  }
  return 0;
}

// The default covers Int, Real4 and both dropped types, which take four bytes of the record even
// when nothing is stored.
std::size_t target_bytes(const InCursor::Target& t) {
  using T = InCursor::Target::Type;
  switch (t.type) {
    case T::Real8:
      return 8;
    case T::Text:
      return t.len;
    default:
      return 4;
  }
}

}  // namespace

BinaryOut::BinaryOut(std::FILE* file, std::string name, int unit)
    : sink_(file, std::move(name), unit, kFlushAt) {}

BinaryOut::BinaryOut(std::string name, int unit) : sink_(std::move(name), unit) {}

void BinaryOut::write_record(std::initializer_list<Out> items) {
  write_record(std::span<const Out>(items.begin(), items.size()));
}

void BinaryOut::write_record(std::span<const Out> items) {
  std::string& buf = sink_.bytes();
  // Kept as an index because the buffer may already hold earlier records and may move in memory as
  // it grows.
  std::size_t length_at = buf.size();
  put_u32(buf, 0);  // filled in once the data is written
  std::size_t n = 0;
  for (OutCursor cursor(items); !cursor.done();) {
    std::size_t left = 0;
    if (const float* reals = cursor.reals4(left)) {
      // An array of 4-byte reals at once: the bits of each, a signalling
      // not-a-number quieted as the item path's conversions quiet it.
      const std::size_t at = buf.size();
      buf.resize(at + 4 * left);
      char* out = buf.data() + at;
      for (std::size_t k = 0; k < left; ++k, out += 4) {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(reals[k]);
        // An exponent of all ones with a nonzero fraction is a NaN, and bit 22 is its quiet bit:
        // 0x7F800001 becomes 0x7FC00001, while infinity (0x7F800000) stays as it is.
        if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0) bits |= 0x400000u;
        out[0] = static_cast<char>(bits & 0xFF);
        out[1] = static_cast<char>((bits >> 8) & 0xFF);
        out[2] = static_cast<char>((bits >> 16) & 0xFF);
        out[3] = static_cast<char>(bits >> 24);
      }
      n += 4 * left;
      cursor.skip(left);
      continue;
    }
    OutCursor::Item it = cursor.next();
    n += item_bytes(it);
    switch (it.type) {
      case OutCursor::Item::Type::Int:
        put_u32(buf, static_cast<std::uint32_t>(static_cast<std::int32_t>(it.i)));
        break;
      case OutCursor::Item::Type::Real:
        if (it.real8) {
          std::uint64_t bits = std::bit_cast<std::uint64_t>(it.r);
          // Low half first, so the eight bytes together are little-endian too.
          put_u32(buf, static_cast<std::uint32_t>(bits));
          put_u32(buf, static_cast<std::uint32_t>(bits >> 32));
        } else {
          put_u32(buf, std::bit_cast<std::uint32_t>(static_cast<float>(it.r)));
        }
        break;
      case OutCursor::Item::Type::Text:
        buf.append(it.s);
        break;
    }
  }
  // The length has to stay within a positive signed 32-bit integer, the same limit read_record
  // puts on it.
  if (n > 0x7FFFFFFF) throw std::length_error("binary record longer than 2 GiB");
  std::string length;
  put_u32(length, static_cast<std::uint32_t>(n));
  // Four bytes replace four, so the data does not shift. An integer and a 4-byte real give n = 8
  // and a record of 16 bytes.
  buf.replace(length_at, 4, length);
  buf.append(length);
  sink_.record_ended();
}

BinaryIn::BinaryIn(std::unique_ptr<Source> source, std::string name, int unit)
    : source_(std::move(source)), name_(std::move(name)), unit_(unit) {}

std::unique_ptr<BinaryIn> BinaryIn::open(const std::string& path, int unit,
                                         const std::string& name) {
  const std::string& shown = name.empty() ? path : name;
  // Cleared first so that an error left by some earlier call is not reported as the reason.
  errno = 0;
  auto source = Source::open_file(path);
  if (!source) {
    io_failure("cannot open " + shown + " on unit " + std::to_string(unit) + ": " +
               (errno ? std::strerror(errno) : "not a readable file"));
  }
  return std::make_unique<BinaryIn>(std::move(source), shown, unit);
}

std::unique_ptr<BinaryIn> BinaryIn::from_memory(std::string content, std::string name, int unit) {
  return std::make_unique<BinaryIn>(Source::from_memory(std::move(content)), std::move(name), unit);
}

std::string BinaryIn::describe() const { return describe_unit(unit_, name_); }

void BinaryIn::fail(const std::string& what) const {
  io_failure(what + " on " + describe() + ", record " + std::to_string(record_number_));
}

// The offset must be where a record's leading length starts; the number cannot be derived from it,
// so the caller supplies how many records precede it.
void BinaryIn::seek(std::uint64_t offset, long record_number) {
  source_->seek(offset);
  record_number_ = record_number;
}

bool BinaryIn::read_record(std::initializer_list<In> items) {
  return read_record(std::span<const In>(items.begin(), items.size()));
}

bool BinaryIn::read_record(std::span<const In> items) {
  unsigned char head[4];
  std::size_t got = source_->read(head, 4);
  // Returning before the increment leaves the number at the last record read, which read_required
  // reports.
  if (got == 0) return false;
  ++record_number_;
  if (got < 4) fail("the file ends inside the leading length");
  std::uint32_t raw = get_u32(head);
  if (raw > 0x7FFFFFFF)
    fail("invalid record length " + std::to_string(static_cast<std::int32_t>(raw)));
  std::uint64_t n = raw;
  std::uint64_t start = source_->tell();
  // Done before any item is stored, when the source knows its size. In a 20-byte file whose first
  // length is 16, start is 4 and 4 + 16 + 4 = 24 exceeds 20.
  if (auto size = source_->size(); size && start + n + 4 > *size) {
    fail("a record of " + std::to_string(n) +
         " bytes runs past the end of the file (truncated, or not a binary record file)");
  }
  std::uint64_t used = 0;
  for (InCursor cursor(items); !cursor.done();) {
    InCursor::Target t = cursor.next();
    std::size_t bytes = target_bytes(t);
    // Checked before each read so that the closing length is never taken for data. Items ahead of
    // the failing one have been stored by then.
    if (used + bytes > n) {
      fail("the record holds " + std::to_string(n) + " bytes, fewer than its items need");
    }
    unsigned char buf[8];
    // Text goes straight to its destination at any length; the 8-byte buffer serves only the
    // numeric types.
    if (t.type == InCursor::Target::Type::Text) {
      if (source_->read(t.p, bytes) != bytes) fail("the file ends inside a record");
    } else {
      if (source_->read(buf, bytes) != bytes) fail("the file ends inside a record");
      using T = InCursor::Target::Type;
      std::uint32_t lo = get_u32(buf);
      switch (t.type) {
        case T::Int:
          *static_cast<int*>(t.p) = static_cast<std::int32_t>(lo);
          break;
        case T::Real4:
          *static_cast<float*>(t.p) = std::bit_cast<float>(lo);
          break;
        case T::Real8:
          *static_cast<double*>(t.p) = std::bit_cast<double>(
              static_cast<std::uint64_t>(lo) | static_cast<std::uint64_t>(get_u32(buf + 4)) << 32);
          break;
        case T::Text:
        case T::DroppedInt:
        case T::DroppedReal4:
          break;
      }
    }
    used += bytes;
  }
  // With 40 bytes in the record and 12 used, 28 are passed over; this leaves the source at the
  // closing length.
  if (source_->skip(n - used) != n - used) fail("the file ends inside a record");
  unsigned char tail[4];
  if (source_->read(tail, 4) != 4) fail("the file ends inside the closing length");
  if (get_u32(tail) != raw) {
    fail("the closing length " + std::to_string(static_cast<std::int32_t>(get_u32(tail))) +
         " differs from the leading length " + std::to_string(n));
  }
  return true;
}

void BinaryIn::read_required(std::initializer_list<In> items, std::string_view expected) {
  read_required(std::span<const In>(items.begin(), items.size()), expected);
}

void BinaryIn::read_required(std::span<const In> items, std::string_view expected) {
  if (!read_record(items)) {
    io_failure("end of file on " + describe() + " after record " + std::to_string(record_number_) +
               ": expected " + std::string(expected));
  }
}

}  // namespace cov
