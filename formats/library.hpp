// covregrid's binary covariance library ("cova.new" of MODE 0, 1 or 2): a
// sequential binary record file (records/binary.hpp) of two header records
// and two records per case.
//
//   H1  TIT                         the run title, 80 characters
//   H2  IGM, XF(IGM+1), XNL(IGM+1)  the output boundaries (energies, then
//                                   lethargies) from the highest energy down
//   C1  ICAS, MODE, IGM, TIT2       the case title, 80 characters
//   C2  MODE 0: NCOV(IGM*IGM)
//       MODE 1: NST1(IGM), NST2(IGM), NCOV(IGM*IGM)
//       MODE 2: NST1(IGM), NST2(IGM), NCOR(IGM*IGM)
//
// Integers and reals are 4 bytes; the matrices are stored column by column,
// group 1 the highest. The records do not name the material or the reactions:
// the case file beside the library does (formats/case_file.hpp).
//
// The same record types are written and read; their spans are views, into
// the writer's arrays or into the reader's buffers (valid until its next read).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/binary.hpp"

namespace cov::formats {

// H1 and H2.
struct LibraryHeader {
  std::string_view TIT;
  int IGM = 0;
  std::span<const float> XF, XNL;  // IGM + 1 each
};

// C1 and C2 of one case.
struct LibraryCase {
  int ICAS = 0;
  int MODE = 0;  // 0, 1 or 2
  int IGM = 0;
  std::string_view TIT2;
  std::span<const float> NST1, NST2;  // the relative standard deviations of the
                                      // rows and columns (MODE 1 and 2); empty for MODE 0
  std::span<const float> matrix;      // NCOV (MODE 0 and 1) or NCOR (MODE 2)
};

// A MODE that writes a binary library.
constexpr bool library_mode(int MODE) { return MODE >= 0 && MODE <= 2; }

void write_library_header(BinaryOut& out, const LibraryHeader& header);
// Writes nothing for a MODE that writes no library.
void write_library_case(BinaryOut& out, const LibraryCase& c);

// Reads a library record by record. A record that is not what the layout
// says, a group count the file has no room for, boundaries that do not fall,
// or a case of another MODE or group count ends the run (status 2) naming
// the file and the record.
class LibraryReader {
 public:
  // Opens the file and reads its header records.
  explicit LibraryReader(const std::string& path);
  // The same over records held in memory.
  LibraryReader(std::string content, const std::string& name);
  ~LibraryReader();
  LibraryReader(const LibraryReader&) = delete;
  LibraryReader& operator=(const LibraryReader&) = delete;

  const LibraryHeader& header() const { return header_; }
  // The next case; false after the last one.
  bool next(LibraryCase& c);

  // Where the next case begins, and a way back to a case met before.
  struct Position {
    std::uint64_t offset = 0;
    long record = 0;
  };
  Position position() const { return {in_->offset(), in_->record_number()}; }
  void seek(const Position& at) { in_->seek(at.offset, at.record); }

 private:
  LibraryReader(std::unique_ptr<BinaryIn> in, std::uint64_t size, std::string name);
  [[noreturn]] void fail(const std::string& what) const;
  int peek_int(std::string_view expected);
  void read_header();

  std::string name_;
  std::unique_ptr<BinaryIn> in_;
  std::uint64_t size_ = 0;
  std::string TIT_, TIT2_;
  std::vector<float> XF_, XNL_, words_;
  LibraryHeader header_;
};

}  // namespace cov::formats
