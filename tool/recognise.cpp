// The kind of a covariance file from its first bytes.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/source.hpp"
#include "runtime/stop.hpp"
#include "tool/input.hpp"

namespace cov::tool {

namespace {

std::uint32_t little_endian(std::string_view bytes, std::size_t at) {
  if (bytes.size() < at + 4) return 0xFFFFFFFF;
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

bool coverx_label(std::string_view s) {
  return s.starts_with(" 0V COVERX ") || s.starts_with(" 0v coverx ");
}

// A binary library begins with the 80-byte title record and the record of
// IGM and the 2 (IGM + 1) boundaries and lethargies.
bool library_head(std::string_view b) {
  if (little_endian(b, 0) != 80 || little_endian(b, 84) != 80) return false;
  const std::uint32_t n = little_endian(b, 88), IGM = little_endian(b, 92);
  return IGM >= 1 && IGM < 0x10000000 && n == 4 + 8 * (IGM + 1);
}

std::string_view first_line(std::string_view b, std::size_t& next) {
  std::size_t end = b.find('\n');
  next = end == std::string_view::npos ? b.size() : end + 1;
  std::string_view line = b.substr(0, end == std::string_view::npos ? b.size() : end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Columns 71-75 of an ENDF-6 line: MF 1, MT 451.
bool endf_directory_line(std::string_view line) {
  return line.size() >= 75 && line.substr(70, 5) == " 1451";
}

// A BOXER header card: ITYPE in column 1 and the integer fields of columns
// 37-80 (digits, blanks, minus signs); blanks at the end may be left out.
bool boxer_header(std::string_view line) {
  if (line.size() < 62 || line.size() > 80 || line[0] < '0' || line[0] > '9') return false;
  for (char c : line.substr(36)) {
    if (!(c == ' ' || c == '-' || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

std::optional<FileKind> recognise(const std::string& path) {
  auto source = Source::open_file(path);
  if (!source) {
    io_failure("cannot open " + path + ": " +
               (errno ? std::strerror(errno) : "not a readable file"));
  }
  std::string head(4096, '\0');
  head.resize(source->read(head.data(), head.size()));
  std::string_view b = head;
  if (little_endian(b, 0) == 33 && coverx_label(b.substr(4))) return FileKind::CoverxBinary;
  if (library_head(b)) return FileKind::Library;
  std::size_t next = 0;
  std::string_view line1 = first_line(b, next);
  std::size_t after = 0;
  std::string_view line2 = first_line(b.substr(next), after);
  if (coverx_label(line1)) return FileKind::CoverxText;
  if (endf_directory_line(line1) || endf_directory_line(line2)) return FileKind::EndfTape;
  if (boxer_header(line1)) return FileKind::Boxer;
  return std::nullopt;
}

}  // namespace cov::tool
