/*
 * Writes and reads the text table of cases that goes with a library, and ties the two together by
 * the library's size and CRC-32. On writing, a stamp line of fixed length goes first, then the
 * header and the case lines; stamp_case_file later computes the real stamp and puts it over the
 * first line in place. On reading, read_case_file takes the stamp when there is one, checks the
 * header and splits each line by the same columns. The stamp it returns can be passed to
 * foreign_library, which computes the library's stamp anew and compares.
 */
#include "formats/case_file.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "records/layout.hpp"
#include "runtime/printable.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {

namespace {

// The names stand over the columns of line_layout: INPUT begins in column 50 and TITLE in column
// 65. read_case_file compares against this text, so a change here makes it reject case files
// already written.
constexpr std::string_view kHeader =
    "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE";

// The input kinds, each as written: 13 columns, blanks to the right.
// The last three are covtool regrid's, which reads tapes, HDF5 files and
// libraries too.
constexpr std::array<std::string_view, 7> kInputs = {
    "BOXER        ", "COVERX       ", "COVERX binary", "cards        ",
    "ENDF-6 tape  ", "library      ", "HDF5         "};

const Layout& line_layout() {
  static const Layout kLine("(I6,I6,F11.1,4I6,2X,A13,2X,A)");
  return kLine;
}

// Only blanks at the right go; leading ones stay, and a string of blanks alone becomes empty.
std::string trimmed(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// "BOXER, COVERX, ..., library or HDF5", for a message.
std::string input_kinds() {
  std::string names;
  for (std::size_t k = 0; k < kInputs.size(); ++k) {
    names += (k == 0 ? "" : k + 1 == kInputs.size() ? " or " : ", ") + trimmed(kInputs[k]);
  }
  return names;
}

// The stamp line: the label, the size right-justified in 20 columns, the
// CRC-32 in 8 hexadecimal digits.
constexpr std::string_view kStampLabel = " LIBRARY";
constexpr std::string_view kStampMiddle = " BYTES, CRC-32 ";
constexpr std::size_t kSizeColumns = 20, kCrcColumns = 8;
// 8 + 20 + 15 + 8 = 51 characters. The writer and the reader both depend on this length, and
// stamp_case_file on its never changing.
constexpr std::size_t kStampLength =
    kStampLabel.size() + kSizeColumns + kStampMiddle.size() + kCrcColumns;

// The largest 64-bit size has 20 digits and the CRC at most 8, so neither field can outgrow its
// columns. Each buffer has one character more for the terminating null.
std::string stamp_text(const LibraryStamp& stamp) {
  char size[kSizeColumns + 1], crc[kCrcColumns + 1];
  std::snprintf(size, sizeof size, "%20llu", static_cast<unsigned long long>(stamp.bytes));
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(stamp.crc32));
  return std::string(kStampLabel) + size + std::string(kStampMiddle) + crc;
}

std::optional<LibraryStamp> read_stamp(std::string_view record) {
  if (record.size() != kStampLength || !record.starts_with(kStampLabel) ||
      record.substr(kStampLabel.size() + kSizeColumns, kStampMiddle.size()) != kStampMiddle) {
    return std::nullopt;
  }
  std::string_view size = record.substr(kStampLabel.size(), kSizeColumns);
  // from_chars does not skip blanks, so they are removed first. In a field of blanks alone
  // find_first_not_of gives npos, which min cuts to the field's length; the view is then empty and
  // is refused below.
  size.remove_prefix(std::min(size.find_first_not_of(' '), size.size()));
  const std::string_view crc = record.substr(kStampLength - kCrcColumns);
  LibraryStamp stamp;
  const auto [size_end, size_error] =
      std::from_chars(size.data(), size.data() + size.size(), stamp.bytes);
  const auto [crc_end, crc_error] =
      std::from_chars(crc.data(), crc.data() + crc.size(), stamp.crc32, 16);
  // Both numbers must use up their fields: "13 64" stops at the inner blank and is refused, as is
  // a 20-digit size above the 64-bit range, which sets the error code.
  if (size.empty() || size_error != std::errc() || size_end != size.data() + size.size() ||
      crc_error != std::errc() || crc_end != crc.data() + crc.size()) {
    return std::nullopt;
  }
  return stamp;
}

// Hands `take` the file's bytes from its start, chunk by chunk; false when
// they cannot be read.
template <class Take>
bool each_chunk(int fd, Take take) {
  unsigned char chunk[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, at);
    // An interrupted read has moved nothing, so it is repeated at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    take(chunk, static_cast<std::size_t>(n));
    at += n;
  }
}

std::optional<LibraryStamp> stamp_of_descriptor(int fd) {
  LibraryStamp stamp;
  // The zlib call with a null buffer gives the starting value, and each chunk then continues from
  // the last result. An empty file counts as read and gives 0 bytes with CRC 0, not an empty
  // optional.
  uLong crc = crc32(0L, Z_NULL, 0);
  const bool read = each_chunk(fd, [&](const unsigned char* bytes, std::size_t n) {
    crc = crc32(crc, bytes, static_cast<uInt>(n));
    stamp.bytes += n;
  });
  if (!read) return std::nullopt;
  stamp.crc32 = static_cast<std::uint32_t>(crc);
  return stamp;
}

}  // namespace

std::optional<LibraryStamp> library_stamp(std::FILE* file) {
  // Reading goes through the descriptor, past the stream's buffer, so bytes not yet flushed would
  // be missing from the stamp.
  return stamp_of_descriptor(fileno(file));
}

std::optional<LibraryStamp> library_stamp(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<LibraryStamp> stamp = stamp_of_descriptor(fd);
  close(fd);
  return stamp;
}

std::optional<std::string> foreign_library(const LibraryStamp& stamp, const std::string& path,
                                           const std::string& shown) {
  const std::optional<LibraryStamp> found = library_stamp(path);
  // An empty optional never equals a stamp, so a library that cannot be read is reported too, as
  // "unreadable". An empty result means that the two belong together.
  if (found == stamp) return std::nullopt;
  auto described = [](const LibraryStamp& s) {
    return std::to_string(s.bytes) + " bytes, CRC-32 " +
           stamp_text(s).substr(kStampLength - kCrcColumns);
  };
  return "the case file of another library (" + described(stamp) + ") than " + shown + " (" +
         (found ? described(*found) : std::string("unreadable")) +
         "): a run ended before it had put both in place, or one of them was copied alone";
}

void write_library_stamp(TextOut& out, const LibraryStamp& stamp) { out.put(stamp_text(stamp)); }

void stamp_case_file(std::FILE* cases, std::FILE* library, const std::string& cases_name) {
  const std::optional<LibraryStamp> stamp = library_stamp(library);
  const std::string line = stamp ? stamp_text(*stamp) : std::string();
  // The line is written at offset 0 without a line end and covers exactly the stamp already there,
  // so what follows stays as it is. A library that cannot be read ends in the same failure as a
  // write that falls short.
  if (!stamp ||
      pwrite(fileno(cases), line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
    const int err = errno;
    io_failure("cannot write " + cases_name + ": " + std::strerror(err));
  }
}

std::string_view case_input_kind(int IBOX) {
  switch (IBOX) {
    case 0:
      return "BOXER";
    case 1:
      return "COVERX";
    case -1:
      return "COVERX binary";
  }
  return "cards";
}

std::string_view case_input_kind(FileKind kind) {
  switch (kind) {
    case FileKind::Boxer:
      // The kinds that covregrid also has take their names from the IBOX overload, so both
      // programs spell them alike.
      return case_input_kind(0);
    case FileKind::CoverxText:
      return case_input_kind(1);
    case FileKind::CoverxBinary:
      return case_input_kind(-1);
    case FileKind::EndfTape:
      return "ENDF-6 tape";
    case FileKind::Hdf5:
      return "HDF5";
    case FileKind::Library:
    case FileKind::Sdf:  // holds no covariances: not regridded
      break;
  }
  return "library";
}

void write_case_header(TextOut& out) { out.put(kHeader); }

void write_case_line(TextOut& out, const CaseLine& line) {
  // An input that matches none of the kinds is written as "cards". The comparison drops the
  // padding of the table's entries only, so line.input must come without trailing blanks; what is
  // written is the padded entry of 13 columns.
  std::string_view input = kInputs[3];  // cards
  for (std::string_view k : kInputs) {
    if (trimmed(k) == line.input) input = k;
  }
  write(out, line_layout(),
        {line.CASE, line.MAT, line.ZA, line.MT, line.MT1, line.MODE, line.IGM, input,
         trimmed(line.title)});
}

CaseFileContents read_case_file(TextIn& in) {
  CaseFileContents contents;
  std::string_view record;
  if (!in.next(record)) in.fail_end("the header line of a case file");
  // The label alone decides that a line is a stamp. A damaged stamp therefore ends the run with
  // its own message and is not taken for a wrong header, while a file that starts with the header
  // leaves `library` empty.
  if (record.starts_with(kStampLabel)) {
    contents.library = read_stamp(record);
    if (!contents.library) {
      io_failure(in.name() +
                 ", line 1: the stamp of the library expected: \" LIBRARY\", its size in bytes "
                 "in 20 columns, \" BYTES, CRC-32 \" and 8 hexadecimal digits");
    }
    if (!in.next(record)) in.fail_end("the header line of a case file");
  }
  if (trimmed(record) != trimmed(kHeader)) {
    io_failure(in.name() + ", line " + std::to_string(in.record_number()) +
               ": the header line of a case file expected (\"" + trimmed(kHeader) + "\")");
  }
  // The columns must stay those of line_layout. Only the title differs: it has a width of 80 here,
  // the length of the buffer it is read into.
  static const Layout kRead("(I6,I6,F11.1,4I6,2X,A13,2X,A80)");
  while (!in.at_end()) {
    CaseLine c;
    std::string input(13, ' '), title(80, ' ');
    read(in, kRead, {c.CASE, c.MAT, c.ZA, c.MT, c.MT1, c.MODE, c.IGM, input, title});
    c.input = trimmed(input);
    c.title = trimmed(title);
    bool known = false;
    // A blank input field matches no kind either and ends the run.
    for (std::string_view k : kInputs) known = known || trimmed(k) == c.input;
    if (!known) {
      io_failure(in.name() + ", line " + std::to_string(in.record_number()) + ": an input kind (" +
                 input_kinds() + ") expected in columns 50-62, not \"" + printable(c.input) + "\"");
    }
    contents.lines.push_back(std::move(c));
  }
  return contents;
}

}  // namespace cov::formats
