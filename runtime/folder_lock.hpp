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
  // Waits for the lock on `folder`. Where the folder cannot be opened or its
  // file system cannot lock it (some network file systems refuse flock on a
  // folder), the run goes on without the lock: it protects, it is not needed.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace cov
