// The case file "cova.new.cases" that covregrid writes beside a binary
// library: which material and reactions each case of the library holds. A
// header line names the columns; then one line per case, in library order:
//
//   (I6,I6,F11.1,4I6,2X,A13,2X,A)
//   CASE, MAT, ZA, MT (rows), MT1 (columns), MODE, IGM, the input kind
//   ("BOXER", "COVERX", "COVERX binary", "cards"; and of covtool regrid
//   "ENDF-6 tape", "HDF5" and "library"; left-justified in 13 columns) and the run
//   title (trailing blanks dropped).
//
// Before the header, the library the case file was written with: its size
// in bytes and its CRC-32 (zlib's, as Python's zlib.crc32 computes it),
//
//   (' LIBRARY',A20,' BYTES, CRC-32 ',A8)
//   " LIBRARY                1364 BYTES, CRC-32 1A2B3C4D"
//
// so that a library and a case file that do not belong together (a run
// ended between putting the one and the other in place, a file copied
// alone) are told apart. A case file without the line (written before it
// was) belongs to the library beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_kind.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

struct CaseLine {
  int CASE = 0;
  int MAT = 0;
  float ZA = 0;
  int MT = 0, MT1 = 0;
  int MODE = 0;
  int IGM = 0;
  // "BOXER", "COVERX", "COVERX binary", "cards", "ENDF-6 tape", "HDF5", "library"
  std::string input;
  std::string title;
};

// The input kind of covregrid's IBOX: 0 BOXER, 1 COVERX, -1 COVERX binary,
// anything else cards.
std::string_view case_input_kind(int IBOX);
// That of covtool regrid, which reads a file of any covariance kind.
std::string_view case_input_kind(FileKind kind);

// The library a case file belongs to.
struct LibraryStamp {
  std::uint64_t bytes = 0;
  std::uint32_t crc32 = 0;
  bool operator==(const LibraryStamp&) const = default;
};

// The stamp of the whole file open on `file` (read from its start, with
// pread: the file's position stays), or of the file `path`; empty when it
// cannot be read.
std::optional<LibraryStamp> library_stamp(std::FILE* file);
std::optional<LibraryStamp> library_stamp(const std::string& path);
// Whether the case file stamped `stamp` belongs to the library `path`; what
// is wrong when it does not, for a message: "the case file of another library
// (1364 bytes, CRC-32 1A2B3C4D) than cova.new (2048 bytes, CRC-32 ...): a run
// ended before it had put both in place, or one of them was copied alone".
std::optional<std::string> foreign_library(const LibraryStamp& stamp, const std::string& path,
                                           const std::string& shown);

// The first line. It has the same length whatever the stamp, so that a
// writer can put a stamp of zeros first and the library's own over it once
// the library is complete (stamp_case_file).
void write_library_stamp(TextOut& out, const LibraryStamp& stamp);
// Writes the stamp of `library` (flushed) over the first line of `cases`
// (flushed, begun with write_library_stamp).
void stamp_case_file(std::FILE* cases, std::FILE* library, const std::string& cases_name);

void write_case_header(TextOut& out);
void write_case_line(TextOut& out, const CaseLine& line);

struct CaseFileContents {
  std::optional<LibraryStamp> library;  // none in a case file written before stamps
  std::vector<CaseLine> lines;
};

// Reads a whole case file. A header line that is not the one written, a line
// that does not hold the fields, or an input kind not of the seven ends the
// run with a message naming the file and the line.
CaseFileContents read_case_file(TextIn& in);

}  // namespace cov::formats
