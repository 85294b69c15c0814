#include "formats/file_kind.hpp"

#include <cctype>
#include <cstdint>
#include <fstream>

namespace cov::formats {

namespace {

constexpr std::string_view kCoverxLabel = " 0V COVERX ";
constexpr std::string_view kCoverxLabelLower = " 0v coverx ";

bool is_coverx_label(std::string_view text) {
  return text.substr(0, kCoverxLabel.size()) == kCoverxLabel ||
         text.substr(0, kCoverxLabel.size()) == kCoverxLabelLower;
}

// A BOXER header card: ITYPE in column 1, then from column 37 on only the
// integer fields MAT, MT, MAT1, MT1, NVAL, NVF, NCTL, NCF, LCONT, NROW, NCOL,
// with a material number in columns 37-41.
bool is_boxer_header(std::string_view line) {
  if (line.size() < 41 || !std::isdigit(static_cast<unsigned char>(line[0]))) return false;
  std::string_view fields = line.substr(36, 44);
  for (char c : fields) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '-')) return false;
  }
  std::string_view mat = line.substr(36, 5);
  return mat.find_first_of("0123456789") != std::string_view::npos;
}

// How the hint names each kind: what a file looks like, and what IBOX reads.
struct KindNames {
  FileKind kind;
  const char* looks_like;
  const char* read_as;
};
constexpr KindNames kNames[] = {
    {FileKind::Boxer, "a BOXER file", "BOXER text"},
    {FileKind::CoverxText, "a COVERX text file", "COVERX text"},
    {FileKind::CoverxBinary, "a COVERX binary file", "COVERX binary"},
};

const KindNames& names(FileKind kind) {
  for (const KindNames& n : kNames)
    if (n.kind == kind) return n;
  return kNames[0];  // not reached: Unknown is never named
}

// The kind that IBOX reads; Unknown for an IBOX that reads no file.
FileKind kind_read(int IBOX, Readers program) {
  if (IBOX == 0) return FileKind::Boxer;
  if (IBOX == 1) return FileKind::CoverxText;
  if (IBOX == -1 && program == Readers::Regrid) return FileKind::CoverxBinary;
  return FileKind::Unknown;
}

}  // namespace

FileKind guess_file_kind(std::string_view head) {
  if (head.size() >= 4 + kCoverxLabel.size()) {
    std::uint32_t n = 0;
    for (int b = 3; b >= 0; --b) n = n << 8 | static_cast<unsigned char>(head[b]);
    if (n >= kCoverxLabel.size() && n < 1000 && is_coverx_label(head.substr(4))) {
      return FileKind::CoverxBinary;
    }
  }
  if (is_coverx_label(head)) return FileKind::CoverxText;
  std::string_view line = head.substr(0, head.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (is_boxer_header(line)) return FileKind::Boxer;
  return FileKind::Unknown;
}

void hint_file_kind(Stop& s, const std::string& path, const std::string& name, int IBOX,
                    Readers program) {
  FileKind wanted = kind_read(IBOX, program);
  if (wanted == FileKind::Unknown) return;
  std::ifstream in(path, std::ios::binary);
  char buf[512];
  in.read(buf, sizeof buf);
  FileKind found = guess_file_kind(std::string_view(buf, static_cast<std::size_t>(in.gcount())));
  if (found == FileKind::Unknown || found == wanted) return;
  std::string hint = name + " looks like " + names(found).looks_like +
                     "; IBOX = " + std::to_string(IBOX) + " reads " + names(wanted).read_as;
  for (int other : {0, 1, -1}) {
    if (kind_read(other, program) == found) {
      hint += " (IBOX = " + std::to_string(other) + " reads " + names(found).read_as + ")";
    }
  }
  s.add_hint(hint);
}

}  // namespace cov::formats
