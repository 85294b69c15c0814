/*
 * Turns a boundary file, or the same content held in memory, into a checked list of energies. The
 * leading bytes choose between the numpy decoder and the text reader, and both hand their values
 * one by one to a shared checker that enforces the range and the order, then the count at the end.
 * Failures leave through io_failure, which throws and does not return, so the code after a check
 * may rely on what it established.
 */
#include "structures/boundary_file.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "records/formatted.hpp"
#include "records/numbers.hpp"
#include "records/plain_text.hpp"
#include "records/source.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::structures {

namespace {

// The hex escape stops at N only because N is not a hex digit. The six bytes put the format
// version at byte 6 of the file.
constexpr std::string_view kNpyMagic = "\x93NUMPY";

// What a message shows of a value: its text in the file, or the value itself.
std::string shown(double v) {
  // One digit before the point and six after it, so seven significant digits. This text is for
  // messages only: comparisons use the value itself, and two different values may print alike.
  static const Layout kValue("(1PE13.6)");
  return formatted_field(kValue, {v});
}

// The checks of every boundary as it is read, whatever the kind of file:
// `where` is "FILE, line 3" or "FILE, value 3".
class Boundaries {
 public:
  // The finite test comes first, so infinities and NaN never reach the comparisons. Zero of either
  // sign gets the extra remark about lethargy.
  void add(double v, const std::string& text, const std::string& where) {
    if (!std::isfinite(v)) io_failure(where + ": \"" + text + "\" is not a finite energy");
    if (!(v > 0)) {
      io_failure(where + ": " + text + " eV: every boundary must be above 0 eV" +
                 (v == 0 ? " (0 eV has no lethargy; 1E-5 eV is the usual lowest boundary)" : ""));
    }
    // Equal neighbours are refused too: 10 followed by 10 stops here. The first value has nothing
    // to be compared with.
    if (!values_.empty() && !(v > values_.back())) {
      io_failure(where + ": " + text + " eV is not above the boundary before it, " + last_text_ +
                 " eV (" + last_where_ + "): the boundaries must increase, lowest first");
    }
    values_.push_back(v);
    last_text_ = text;
    last_where_ = where;
  }

  // Moves the values out, so the object is spent after this call. With no value at all there is no
  // last position to name, hence the two forms of the message.
  std::vector<double> finish(const std::string& name) {
    if (values_.size() < 2) {
      io_failure(name + ": " + std::to_string(values_.size()) + " boundar" +
                 (values_.size() == 1 ? "y (" + last_where_ + ")" : "ies") +
                 "; a group structure needs at least 2");
    }
    return std::move(values_);
  }

 private:
  std::vector<double> values_;
  std::string last_text_, last_where_;
};

std::vector<double> read_text(std::unique_ptr<Source> source, const std::string& name) {
  TextIn in(std::move(source), name, 30);
  Boundaries boundaries;
  bool first_line = true;
  std::string_view line;
  while (in.next(line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // Skipped before the first-line flag is touched, so a header of words may still follow
    // comments and blank lines.
    if (start == std::string_view::npos || line[start] == '#') continue;
    const std::string where = name + ", line " + std::to_string(in.record_number());
    // The exchange clears the flag on the first line that holds content, whether or not it is a
    // header. A later line of words therefore fails as a bad number.
    if (std::exchange(first_line, false) && words_line(line)) continue;
    for (const std::string_view token : split_fields(line)) {
      double v = 0;
      const InCursor::Target target{InCursor::Target::Type::Real8, &v};
      // A token that parses to an infinite value is reported here, in terms of the text, before it
      // can reach add.
      if (parse_real(token, 0, 0, target) != RealParse::Ok || !std::isfinite(v)) {
        io_failure(where + ": \"" + printable(token) + "\" is not an energy in eV (a number)");
      }
      boundaries.add(v, std::string(token), where);
    }
  }
  return boundaries.finish(name);
}

// The value of key `key` in the header dictionary of a .npy file, as it is
// written there ("'<f8'", "(31,)"); empty when the key is missing.
std::string_view header_value(std::string_view header, std::string_view key) {
  // The quotes keep the key from matching inside a longer one.
  const std::string quoted = "'" + std::string(key) + "'";
  std::size_t at = header.find(quoted);
  if (at == std::string_view::npos) return {};
  at = header.find(':', at + quoted.size());
  if (at == std::string_view::npos) return {};
  at = header.find_first_not_of(' ', at + 1);
  if (at == std::string_view::npos) return {};
  // The first character of the value decides where it ends. A quoted or bracketed value keeps both
  // delimiters, so '<f8' comes back as five characters; anything else runs up to the comma, which
  // is left out.
  const char close = header[at] == '(' ? ')' : header[at] == '\'' ? '\'' : ',';
  const std::size_t end = header.find(close, at + 1);
  if (end == std::string_view::npos) return {};
  return header.substr(at, end - at + (close == ',' ? 0 : 1));
}

// The number of values of a shape of one dimension, "(31,)", or of a single
// row or column, "(31, 1)" and "(1, 31)"; -1 for any other shape.
long long shape_length(std::string_view shape) {
  // Scanning starts after the opening bracket. "(31,)" gives one extent and 31; "(1, 31)" gives
  // two and also 31. An empty shape, from a missing key, and "()" leave no extents and give -1.
  std::vector<long long> extents;
  std::size_t at = 1;
  while (at < shape.size()) {
    while (at < shape.size() && (shape[at] == ' ' || shape[at] == ',')) ++at;
    if (at >= shape.size() || shape[at] == ')') break;
    long long v = 0;
    std::size_t digits = 0;
    while (at < shape.size() && std::isdigit(static_cast<unsigned char>(shape[at]))) {
      // Tested before each multiplication, so the accumulation cannot overflow a long long.
      if (v > (1LL << 40)) return -1;
      v = v * 10 + (shape[at++] - '0');
      ++digits;
    }
    if (digits == 0) return -1;
    extents.push_back(v);
  }
  if (extents.size() == 1) return extents[0];
  if (extents.size() == 2 && (extents[0] == 1 || extents[1] == 1)) return extents[0] * extents[1];
  return -1;
}

std::vector<double> read_npy(Source& source, const std::string& name) {
  auto refuse = [&](const std::string& why) {
    io_failure(name + ": " + why +
               " (a .npy file of one dimension of 8- or 4-byte reals, "
               "as numpy.save writes it, is expected)");
  };
  // Twelve bytes cover both header forms: a two-byte length at byte 8 for major version 1, a
  // four-byte one from version 2 on, low byte first. In the short form the last two bytes already
  // belong to the header text, which is why the source is moved back to header_start.
  unsigned char lead[12];
  const std::size_t got = source.read(lead, sizeof lead);
  if (got < 10) refuse("too short for a .npy header");
  const int major = lead[6];
  std::size_t header_length = lead[8] | static_cast<std::size_t>(lead[9]) << 8;
  std::size_t header_start = 10;
  if (major >= 2) {
    if (got < 12) refuse("too short for a .npy header");
    header_length |= static_cast<std::size_t>(lead[10]) << 16 | static_cast<std::size_t>(lead[11])
                                                                    << 24;
    header_start = 12;
  }
  const std::uint64_t size = source.size().value_or(0);
  // Checked before the string is allocated, so a wrong length cannot ask for gigabytes, and the
  // subtraction giving the data size below cannot wrap. An unknown size counts as 0 and is refused
  // here.
  if (header_start + header_length > size) refuse("its header runs past the end of the file");
  std::string header(header_length, '\0');
  source.seek(header_start);
  if (source.read(header.data(), header_length) != header_length) refuse("cannot read its header");

  const std::string_view descr = header_value(header, "descr");
  const bool big = descr.size() > 1 && descr[1] == '>';
  // With its quotes, '<f8' has the byte order at index 1 and the type at 2 and 3.
  const std::string_view type = descr.size() == 5 ? descr.substr(2, 2) : std::string_view();
  if (type != "f8" && type != "f4") refuse("its values are " + std::string(descr));
  const long long n = shape_length(header_value(header, "shape"));
  if (n < 0) refuse("its shape is " + std::string(header_value(header, "shape")));
  const std::size_t width = type == "f8" ? 8 : 4;
  const std::uint64_t data = size - header_start - header_length;
  // The match must be exact: 31 values of f8 need 248 bytes, and both a cut file and trailing
  // bytes are refused.
  if (data != static_cast<std::uint64_t>(n) * width) {
    refuse("its header says " + std::to_string(n) + " values, and it holds " +
           std::to_string(data) + " bytes of values");
  }

  Boundaries boundaries;
  unsigned char bytes[8];
  for (long long k = 1; k <= n; ++k) {
    source.read(bytes, width);
    // Big-endian values are turned round first; the loop below then builds the word from the last
    // byte down, giving the same result on any host.
    if (big) std::reverse(bytes, bytes + width);
    std::uint64_t word = 0;
    for (std::size_t b = width; b-- > 0;) word = word << 8 | bytes[b];
    const double v =
        width == 8 ? std::bit_cast<double>(word)
                   : static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(word)));
    boundaries.add(v, shown(v), name + ", value " + std::to_string(k));
  }
  return boundaries.finish(name);
}

std::vector<double> read_any(std::unique_ptr<Source> source, const std::string& name) {
  // Looking at the buffer consumes nothing: read_npy still reads the magic as its first bytes.
  if (source->buffered().starts_with(kNpyMagic)) return read_npy(*source, name);
  return read_text(std::move(source), name);
}

}  // namespace

std::vector<double> read_boundary_file(const std::string& path) {
  return read_any(open_text_file(path), path);
}

std::vector<double> read_boundaries(std::string content, const std::string& name) {
  return read_any(Source::from_memory(std::move(content)), name);
}

}  // namespace cov::structures
