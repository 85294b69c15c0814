/*
 * Writes and reads the covariance library one record at a time. A reader's constructor takes the
 * size of its input and reads both header records; next() then holds each case's group count
 * against the header's. The size bounds the group count and tells next() where the cases end. The
 * records handed out are views into the reader's members: the header's stay as read, while a
 * case's are overwritten by the following next().
 */
#include "formats/library.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "formats/boundaries.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {

void write_library_header(BinaryOut& out, const LibraryHeader& header) {
  out.write_record({header.TIT});
  out.write_record({header.IGM, header.XF, header.XNL});
}

void write_library_case(BinaryOut& out, const LibraryCase& c) {
  if (!library_mode(c.MODE)) return;
  out.write_record({c.ICAS, c.MODE, c.IGM, c.TIT2});
  if (c.MODE == 0) {
    out.write_record({c.matrix});
  } else {
    out.write_record({c.NST1, c.NST2, c.matrix});
  }
}

LibraryReader::LibraryReader(const std::string& path)
    : LibraryReader(BinaryIn::open(path, 10, path), 0, path) {
  std::error_code ec;
  size_ = std::filesystem::file_size(path, ec);
  read_header();
}

// content.size() is taken while delegating, before the body moves the string into the stream.
LibraryReader::LibraryReader(std::string content, const std::string& name)
    : LibraryReader(nullptr, content.size(), name) {
  in_ = BinaryIn::from_memory(std::move(content), name, 10);
  read_header();
}

LibraryReader::LibraryReader(std::unique_ptr<BinaryIn> in, std::uint64_t size, std::string name)
    : name_(std::move(name)), in_(std::move(in)), size_(size) {}

LibraryReader::~LibraryReader() = default;

void LibraryReader::fail(const std::string& what) const {
  io_failure(name_ + ", record " + std::to_string(in_->record_number()) + ": " + what);
}

// The first integer of the next record, which stays to be read.
int LibraryReader::peek_int(std::string_view expected) {
  const std::uint64_t at = in_->offset();
  const long record = in_->record_number();
  int v = 0;
  in_->read_required({v}, expected);
  // Offset and record number go back together, so the record is read again and messages still name
  // the right one.
  in_->seek(at, record);
  return v;
}

void LibraryReader::read_header() {
  TIT_.assign(80, ' ');
  in_->read_required({TIT_}, "the title record of a covariance library");
  constexpr std::string_view kH2 = "the boundary record of a covariance library";
  const int IGM = peek_int(kH2);
  // A group count the file has room for: IGM^2 reals must fit in it.
  const auto n = static_cast<std::uint64_t>(IGM);
  // For 252 groups the file must hold at least 252 * 252 * 4 = 254016 bytes. A negative IGM stops
  // at the first test, and the largest int keeps the product below 2^64.
  if (IGM < 1 || n * n * 4 > size_) {
    // Takes the peeked record, so that fail() names it and not the title record.
    in_->read_record({});
    fail("IGM = " + std::to_string(IGM) + " does not fit the file");
  }
  XF_.assign(n + 1, 0.0f);
  XNL_.assign(n + 1, 0.0f);
  int header_IGM = 0;
  in_->read_required({header_IGM, std::span<float>(XF_), std::span<float>(XNL_)}, kH2);
  if (std::string fault = boundary_order_fault(XF_, Listed::HighestFirst); !fault.empty()) {
    fail("output boundaries from the highest energy down expected: " + fault);
  }
  header_ = {TIT_, IGM, XF_, XNL_};
}

bool LibraryReader::next(LibraryCase& c) {
  if (in_->offset() >= size_) return false;
  int ICAS = 0, MODE = 0, IGM = 0;
  TIT2_.assign(80, ' ');
  in_->read_required({ICAS, MODE, IGM, TIT2_}, "the first record of a case");
  if (!library_mode(MODE)) fail("MODE 0, 1 or 2 expected, not " + std::to_string(MODE));
  if (IGM != header_.IGM) {
    fail("IGM = " + std::to_string(header_.IGM) + " (the boundary record's) expected, not " +
         std::to_string(IGM));
  }
  const std::size_t G = static_cast<std::size_t>(IGM);
  const std::size_t deviations = MODE == 0 ? 0 : G;
  // One buffer holds the whole second record. With G = 3, MODE 1 needs 15 values: NST1 at 0-2,
  // NST2 at 3-5, the matrix from 6; MODE 0 needs 9, all matrix.
  words_.assign(2 * deviations + G * G, 0.0f);
  in_->read_required({std::span<float>(words_)}, "the second record of a case");
  const std::span<const float> words(words_);
  c = {ICAS,
       MODE,
       IGM,
       TIT2_,
       words.first(deviations),
       words.subspan(deviations, deviations),
       words.subspan(2 * deviations)};
  return true;
}

}  // namespace cov::formats
