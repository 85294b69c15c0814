/*
 * Replaces a file by filling a temporary one beside it and renaming that over the target. The
 * constructor creates and registers the temporary, callers write through the stream, and commit()
 * closes, renames and unregisters. The done_ flag records that nothing is left to remove, so the
 * destructor discards only an uncommitted file.
 */
#include "runtime/atomic_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/stop.hpp"
#include "runtime/temporary_files.hpp"

namespace cov {

namespace {

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicFile::AtomicFile(OutputTarget target) : target_(std::move(target)) {
  std::string pattern = target_.folder + "/." + name_of(target_.path) + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = -1;
  {
    // The file exists only once the signal handler knows it.
    SignalsHeld held;
    fd = mkstemp(buf.data());
    if (fd >= 0) slot_ = register_temporary(buf.data());
  }
  if (fd < 0) {
    const int err = errno;
    io_failure("cannot create a temporary file for " + target_.shown + ": " + std::strerror(err));
  }
  temp_path_ = buf.data();
  if (fchmod(fd, target_.mode) != 0 || !(file_ = fdopen(fd, "wb"))) {
    // Saved first, as the calls below may overwrite errno. discard() is called by hand because the
    // destructor does not run for a constructor that throws.
    const int err = errno;
    ::close(fd);
    discard();
    io_failure("cannot create a temporary file for " + target_.shown + ": " + std::strerror(err));
  }
}

AtomicFile::~AtomicFile() {
  if (!done_) discard();
}

void AtomicFile::close_file() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void AtomicFile::discard() {
  close_file();
  SignalsHeld held;
  unlink(temp_path_.c_str());
  unregister_temporary(slot_);
  done_ = true;
}

void AtomicFile::fail(const char* what) const {
  const int err = errno;
  io_failure(std::string("cannot ") + what + " " + target_.shown + ": " + std::strerror(err));
}

void AtomicFile::close(Sync sync) {
  // After an earlier close(), commit() passes straight through here to the rename.
  if (!file_) return;
  if (std::fflush(file_) != 0 || (sync == Sync::ToDisk && fsync(fileno(file_)) != 0)) fail("write");
  // fclose() ends the stream even when it fails, so file_ is cleared before the result is tested;
  // the destructor would otherwise close it twice.
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) fail("write");
}

void AtomicFile::commit(Sync sync) {
  close(sync);
  SignalsHeld held;
  if (sync == Sync::No) unlink(target_.path.c_str());
  if (std::rename(temp_path_.c_str(), target_.path.c_str()) != 0) fail("replace");
  unregister_temporary(slot_);
  done_ = true;
}

}  // namespace cov
