// Text from files, decks and command lines as a message shows it on a
// terminal: bytes that would not print, or would drive the terminal (an
// escape sequence in a damaged file), are written as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cov {

// A field as a message quotes it: every byte outside printable ASCII
// ("invalid integer '\x1B[31m' on unit 5").
std::string printable(std::string_view field);

// A whole message line: its control bytes (below 0x20, and 0x7F) but the
// tab; other bytes stay, so that a file name in UTF-8 reads as it is.
std::string without_control_bytes(std::string_view line);
// The same written to `out` piece by piece, allocating nothing.
void write_without_control_bytes(std::FILE* out, std::string_view line);

}  // namespace cov
