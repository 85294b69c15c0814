/*
 * Opens the folder itself and waits in flock for an exclusive lock, held through the descriptor
 * until the destructor closes it.
 */
#include "records/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records/stop.hpp"

namespace cov {

FolderLock::FolderLock(const std::string& folder, const std::string& shown) {
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int locked = -1;
  if (fd_ >= 0) {
    while ((locked = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
  }
  if (locked != 0) {
    // Saved first, since close may overwrite the errno of the failed open or flock.
    const int err = errno;
    if (fd_ >= 0) close(fd_);
    io_failure("cannot lock the folder of " + shown + ": " + std::strerror(err));
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace cov
