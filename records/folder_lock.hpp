// An exclusive lock on a folder for as long as the object lives: flock(2) on
// the folder itself, so no lock file is ever left behind and the system lets
// go of it when the process ends, however it ends. Another process that asks
// for the same folder waits until then. Runs that write files of one folder
// (the library, and whatever is written in step with it) hold its lock for
// their whole life, so that they follow one another.
#pragma once

#include <string>

namespace cov {

class FolderLock {
 public:
  // Waits for the lock on `folder`; messages call the file it is taken for
  // `shown`. A folder that cannot be locked is an input/output failure.
  FolderLock(const std::string& folder, const std::string& shown);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace cov
