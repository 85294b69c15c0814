#include "formats/file_kind.hpp"

#include <cstdint>

#include "formats/boxer_cards.hpp"
#include "formats/coverx_checks.hpp"
#include "formats/coverx_records.hpp"
#include "formats/sdf.hpp"
#include "records/source.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

namespace {

// The 4-byte little-endian word at `at`; none past the end of the head.
std::optional<std::uint32_t> word(std::string_view bytes, std::size_t at) {
  if (bytes.size() < at + 4) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t k = 4; k-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

bool starts_with_coverx_label(std::string_view text) {
  return coverx::label_is(text.substr(0, coverx::kIdentificationLabel.size()),
                          coverx::kIdentificationLabel);
}

// A first record that holds at least the label and begins with it. The
// reader takes a longer record than the 33 bytes of the 0V items (it skips
// the rest) and names the record that is shorter.
bool coverx_binary_head(std::string_view b) {
  const std::optional<std::uint32_t> n = word(b, 0);
  return n && *n >= coverx::kIdentificationLabel.size() && *n <= 0x7FFFFFFF &&
         starts_with_coverx_label(b.substr(4));
}

// The 80-byte title record, then the record of IGM and the 2 (IGM + 1)
// boundaries and lethargies.
bool library_head(std::string_view b) {
  if (word(b, 0) != 80u || word(b, 84) != 80u) return false;
  const std::optional<std::uint32_t> n = word(b, 88), IGM = word(b, 92);
  return n && IGM && *IGM >= 1 && *IGM < 0x10000000 && *n == 4 + 8 * (*IGM + 1);
}

// The signature of an HDF5 file, at the start or after a user block of 512,
// 1024 or 2048 bytes.
bool hdf5_head(std::string_view b) {
  constexpr std::string_view kSignature = "\x89HDF\r\n\x1a\n";
  for (std::size_t at : {std::size_t{0}, std::size_t{512}, std::size_t{1024}, std::size_t{2048}}) {
    if (b.size() >= at + kSignature.size() && b.substr(at, kSignature.size()) == kSignature) {
      return true;
    }
  }
  return false;
}

// The line that starts the head at `from`, without its end of line.
std::string_view line_at(std::string_view b, std::size_t from, std::size_t& next) {
  if (from >= b.size()) {
    next = b.size();
    return {};
  }
  std::size_t end = b.find('\n', from);
  if (end == std::string_view::npos) end = b.size();
  next = end + 1;
  std::string_view line = b.substr(from, end - from);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Columns 71-75 of an ENDF-6 line: MF 1, MT 451.
bool endf_directory_line(std::string_view line) {
  return line.size() >= 75 && line.substr(70, 5) == " 1451";
}

bool integer_columns(std::string_view columns) {
  for (char c : columns) {
    if (!(c == ' ' || c == '-' || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A header card that the BOXER reader takes, read as the reader reads it.
bool boxer_header(std::string_view line) {
  constexpr std::size_t kLabelEnd = 36, kCardEnd = 80;
  if (line.empty() || line[0] < '0' || line[0] > '9') return false;
  if (line.size() > kCardEnd && line.find_first_not_of(' ', kCardEnd) != std::string_view::npos) {
    return false;
  }
  line = line.substr(0, kCardEnd);
  if (line.size() > kLabelEnd && !integer_columns(line.substr(kLabelEnd))) return false;
  try {
    auto card = TextIn::from_memory(std::string(line) + "\n", "the first line", 20);
    BoxerHeader h;
    return read_boxer_header(*card, h) && boxer_value_code(h.NVF) && boxer_control_code(h.NCF);
  } catch (const Stop&) {
    return false;  // a field that is no number
  }
}

// How the hint names each kind: what a file looks like, what IBOX reads,
// and the covtool conversion to it with the ending of the file it writes.
struct KindNames {
  FileKind kind;
  const char* looks_like;
  const char* read_as;
  const char* convert_to;
  const char* ending;
};
constexpr KindNames kNames[] = {
    {FileKind::Boxer, "a BOXER file", "BOXER text", "boxer", ".boxer"},
    {FileKind::CoverxText, "a COVERX text file", "COVERX text", "coverx", ".coverx"},
    {FileKind::CoverxBinary, "a COVERX binary file", "COVERX binary", "coverx-binary",
     ".coverx.bin"},
    {FileKind::Library, "a covregrid library", "a covregrid library", "", ""},
    {FileKind::EndfTape, "an ENDF-6 tape", "an ENDF-6 tape", "endf", ".endf"},
    {FileKind::Sdf, "a sensitivity data file (SDF)", "a sensitivity data file", "", ""},
    {FileKind::Hdf5, "an HDF5 file", "an HDF5 file", "", ""},
};

const KindNames& names(FileKind kind) {
  for (const KindNames& n : kNames)
    if (n.kind == kind) return n;
  return kNames[0];  // not reached: every kind has its names
}

// The kind that IBOX reads; none for an IBOX that reads no file.
std::optional<FileKind> kind_read(int IBOX, Readers program) {
  if (IBOX == 0) return FileKind::Boxer;
  if (IBOX == 1) return FileKind::CoverxText;
  if (IBOX == -1 && program == Readers::Regrid) return FileKind::CoverxBinary;
  return std::nullopt;
}

// A path as a shell word: quoted unless it is made of the usual characters
// (bytes a terminal would not print shown as \xNN).
std::string shell_word(const std::string& raw) {
  const std::string path = printable(raw);
  if (!path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789._/+-=:,@") == std::string::npos) {
    return path;
  }
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string_view kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::Boxer:
      return "BOXER";
    case FileKind::CoverxText:
      return "COVERX text";
    case FileKind::CoverxBinary:
      return "COVERX binary";
    case FileKind::Library:
      return "covregrid library";
    case FileKind::EndfTape:
      return "ENDF-6 tape";
    case FileKind::Sdf:
      return "SDF";
    case FileKind::Hdf5:
      return "HDF5";
  }
  return "unknown";
}

std::optional<FileKind> recognise(std::string_view head) {
  head = head.substr(0, kHeadBytes);
  if (hdf5_head(head)) return FileKind::Hdf5;
  if (library_head(head)) return FileKind::Library;
  if (coverx_binary_head(head)) return FileKind::CoverxBinary;
  std::size_t second = 0, after = 0;
  const std::string_view line1 = line_at(head, 0, second);
  const std::string_view line2 = line_at(head, second, after);
  if (starts_with_coverx_label(line1)) return FileKind::CoverxText;
  if (endf_directory_line(line1) || endf_directory_line(line2)) return FileKind::EndfTape;
  if (sdf_groups_line(line2)) return FileKind::Sdf;
  if (boxer_header(line1)) return FileKind::Boxer;
  return std::nullopt;
}

std::optional<std::string> file_head(const std::string& path) {
  auto source = Source::open_file(path);
  if (!source) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  head.resize(source->read(head.data(), head.size()));
  return head;
}

void hint_file_kind(Stop& s, const std::string& path, const std::string& name, int IBOX,
                    Readers program) {
  const std::optional<FileKind> wanted = kind_read(IBOX, program);
  if (!wanted) return;
  const std::optional<std::string> head = file_head(path);
  if (!head) return;
  const std::string reads = "IBOX = " + std::to_string(IBOX) + " reads " + names(*wanted).read_as;
  if (head->empty()) {
    s.add_hint(printable(name) + " is empty; " + reads);
    return;
  }
  const std::optional<FileKind> found = recognise(*head);
  if (!found || found == wanted) return;
  std::string hint = printable(name) + " looks like " + names(*found).looks_like + "; " + reads;
  bool read_by_another = false;
  for (int other : {0, 1, -1}) {
    if (kind_read(other, program) == found) {
      hint += " (IBOX = " + std::to_string(other) + " reads " + names(*found).read_as + ")";
      read_by_another = true;
    }
  }
  if (found == FileKind::Sdf) {
    hint = printable(name) + " looks like " + names(*found).looks_like +
           ", not a covariance file; " + reads;
  } else if (!read_by_another) {
    const KindNames& to = names(*wanted);
    hint += " (covtool convert " + shell_word(path) + " --to " + to.convert_to + " -o " +
            shell_word(path + to.ending) + " writes it as " + to.read_as + ")";
  }
  s.add_hint(hint);
}

}  // namespace cov::formats
