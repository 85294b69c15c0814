// Where an output file of a run really goes. The name a run writes
// ("cova.new") may be a symbolic link: the result then goes to the regular
// file the link points to, and the link stays. Anything else that is not a
// regular file (a device, a folder, a FIFO, a dangling link, a loop of links)
// is refused before the run reads anything.
#pragma once

#include <sys/types.h>

#include <string>

namespace cov {

struct OutputTarget {
  std::string shown;   // the name as the user knows it, for messages ("cova.new")
  std::string path;    // the regular file to replace: the name itself or the link's target
  std::string folder;  // the folder of `path`: the temporary file and the lock go there
  bool exists = false;
  mode_t mode = 0;  // of the earlier file, or what the umask gives a new one
};

// Resolves `path`, which messages call `shown`. A refusal is an input/output
// failure (status 2) naming `shown`.
OutputTarget resolve_output(const std::string& path, const std::string& shown);

}  // namespace cov
