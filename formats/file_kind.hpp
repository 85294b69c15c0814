// What a covariance file looks like from its first bytes: BOXER text, COVERX
// text, COVERX binary. Used to tell a user whose run stops on the first
// records of "cova.lib" that IBOX names another kind of file than it holds.
#pragma once

#include <string>
#include <string_view>

#include "runtime/stop.hpp"

namespace cov::formats {

enum class FileKind { Unknown, Boxer, CoverxText, CoverxBinary };

// From the first line (text) or the first record (binary) of `head`, the
// first bytes of a file.
FileKind guess_file_kind(std::string_view head);

// Which IBOX values a program reads: covregrid 0, 1 and -1; covprobe 0 and 1.
enum class Readers { Regrid, Probe };

// When the file at `path` looks like another kind than IBOX reads, adds to
// `s` the line "cova.lib looks like a BOXER file; IBOX = 1 reads COVERX text"
// (and the IBOX that reads what it looks like, when the program has one);
// `name` is what the line calls the file.
void hint_file_kind(Stop& s, const std::string& path, const std::string& name, int IBOX,
                    Readers program);

}  // namespace cov::formats
