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
// failure (status 2) naming `shown`; so is a target that is a file the run
// reads (refuse_output_over_inputs).
OutputTarget resolve_output(const std::string& path, const std::string& shown);

// The files a run reads, which none of its outputs may replace. An input is
// the file itself (its device and inode), whatever name or link leads to it;
// a path that names no file is not noted.
void note_input(const std::string& path, const std::string& shown);
// The inputs are noted per thread. A caller that runs one request after
// another in the same process (the Python module) forgets those of the last
// before the next: a file read earlier may be written later.
void forget_inputs();

// Refuses (status 2) an output that is a noted input: "cannot write lib.boxer:
// it is the input file lib.boxer; write the output to another file".
// resolve_output checks every target it resolves after the inputs were noted;
// this checks one resolved before.
void refuse_output_over_inputs(const OutputTarget& target);

// Refuses (status 2) an output folder that holds a noted input at any depth,
// for an output that replaces a folder whole.
void refuse_folder_over_inputs(const std::string& folder, const std::string& shown);

}  // namespace cov
