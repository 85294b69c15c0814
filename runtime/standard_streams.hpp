// The standard streams of a program as it starts. A descriptor 0, 1 or 2 that
// is closed would be taken by the next file the program opens, so that the
// listing went into the library or the deck came from "cova.lib".
#pragma once

#include <optional>

namespace cov {

// Opens every closed standard stream on /dev/null, so that no file the
// program opens can take descriptors 0 to 2: a closed standard input reads
// as an empty deck, a closed standard error loses the messages. A closed
// standard output ends the program before anything is read or written: the
// returned exit status (2, with a message on standard error). Empty when the
// program can run.
std::optional<int> secure_standard_streams();

}  // namespace cov
