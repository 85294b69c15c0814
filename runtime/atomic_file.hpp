// An output file that is written through a temporary file in the folder of
// its target and put in place by one rename(2) at the end: until then the
// earlier file stays exactly as it was, and a run that ends early (a stop,
// an error, SIGINT, SIGTERM, SIGHUP, SIGPIPE) leaves no temporary file. The
// new file has the mode of the earlier one, or what the umask gives.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/output_target.hpp"

namespace cov {

class AtomicFile {
 public:
  // Creates the temporary file (".NAME.XXXXXX" beside the target).
  explicit AtomicFile(OutputTarget target);
  ~AtomicFile();  // removes the temporary file unless it was committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* file() const { return file_; }
  const OutputTarget& target() const { return target_; }
  // The temporary file's name, for a library that writes a file by its name
  // (HDF5) and closes it before the commit.
  const std::string& temporary_path() const { return temp_path_; }

  // Writes the file through to the disk and renames it over the target.
  // Without the flush to the disk (for one of many files written together,
  // where a flush each would cost more than the writing): the earlier target
  // is removed first, as a rename over it would make the file system write
  // the new file out at once.
  enum class Sync { ToDisk, No };
  void commit(Sync sync = Sync::ToDisk);
  // Ends the writing before the commit: the temporary file is complete and no
  // descriptor stays open for it (one of many files put in place together).
  // file() is null afterwards.
  void close(Sync sync = Sync::ToDisk);
  // Removes the temporary file; the target stays as it was.
  void discard();

 private:
  void close_file();
  [[noreturn]] void fail(const char* what) const;

  OutputTarget target_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;  // in the signal handler's list
  bool done_ = false;
};

}  // namespace cov
