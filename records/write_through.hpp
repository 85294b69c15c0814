// The last step of a unit's flush: its buffer of records goes to the file's
// descriptor in one write(2), after whatever stdio still holds for the file.
// Handed to fwrite, stdio would split every flush into three system calls
// (the rest of its own buffer, the whole blocks, the tail it keeps).
#pragma once

#include <cstdio>
#include <string_view>

namespace cov {

// Writes every byte of `bytes` to `file`. False, with errno set, when the
// file does not take them all.
bool write_through(std::FILE* file, std::string_view bytes);

}  // namespace cov
