/*
 * Rewrites text so that unwanted bytes appear as \xNN. The public functions differ in which bytes
 * they keep and whether the pieces go into a string or straight to a stream; escaped() does the
 * scan for all of them.
 */
#include "runtime/printable.hpp"

namespace cov {

namespace {

bool printable_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F; }
bool no_control(unsigned char c) { return (c >= 0x20 && c != 0x7F) || c == '\t'; }

// Hands `put` the text piece by piece: runs of kept bytes, and \xNN for each
// other byte.
template <class Keep, class Put>
void escaped(std::string_view text, Keep keep, Put put) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t kept = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Where char is signed, bytes from 0x80 up would be negative and index outside kHex.
    const auto c = static_cast<unsigned char>(text[k]);
    if (keep(c)) continue;
    // For the bytes 'a', 0x1B, 'b' this hands over "a", then "\x1B"; kept becomes 2, and the last
    // put() delivers "b".
    put(text.substr(kept, k - kept));
    const char code[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    put(std::string_view(code, sizeof code));
    kept = k + 1;
  }
  put(text.substr(kept));
}

std::string escaped_string(std::string_view text, bool (*keep)(unsigned char)) {
  std::string shown;
  shown.reserve(text.size());
  escaped(text, keep, [&](std::string_view piece) { shown += piece; });
  return shown;
}

}  // namespace

std::string printable(std::string_view field) { return escaped_string(field, printable_ascii); }

std::string without_control_bytes(std::string_view line) {
  return escaped_string(line, no_control);
}

void write_without_control_bytes(std::FILE* out, std::string_view line) {
  escaped(line, no_control,
          [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
}

}  // namespace cov
