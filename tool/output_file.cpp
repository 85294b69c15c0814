/*
 * Puts output in place only once it has been written. OutputFiles gathers AtomicFile objects and
 * commits them in the order they were added. OutputFolder checks its target, makes a hidden folder
 * beside it, fills that through write and write_with_holes, and renames it in commit; without a
 * commit its destructor removes what was made. Errors leave through io_failure, which does not
 * return. SignalsHeld objects span the steps in which the disk and the register of temporary files
 * have to change together.
 */
#include "tool/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "runtime/output_target.hpp"
#include "runtime/stop.hpp"
#include "runtime/temporary_files.hpp"

namespace cov::tool {

std::FILE* OutputFiles::add_stream(const std::string& path) {
  // Held by pointer, each AtomicFile keeps its address while files_ grows with later calls.
  files_.push_back(std::make_unique<AtomicFile>(resolve_output(path, path)));
  return files_.back()->file();
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
  std::FILE* stream = add_stream(path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    // Saved first, because building the message may itself change errno.
    const int err = errno;
    io_failure("cannot write " + path + ": " + std::strerror(err));
  }
  // An export makes thousands of files: none keeps a descriptor until the commit.
  files_.back()->close(sync());
}

void OutputFiles::commit() {
  // The files go into place one by one, so a failure part way leaves those before it already
  // replaced.
  for (const std::unique_ptr<AtomicFile>& f : files_) f->commit(sync());
  files_.clear();
}

void write_file(const std::string& path, std::string_view bytes) {
  OutputFiles out(OutputFiles::Durable::Yes);
  out.add(path, bytes);
  out.commit();
}

void make_folder(const std::string& path) {
  std::error_code ec;
  // is_directory follows symbolic links, so a link to a folder passes as a folder.
  if (std::filesystem::is_directory(path, ec)) return;
  if (std::filesystem::exists(path, ec)) {
    io_failure("cannot write into " + path + ": it is not a folder");
  }
  std::filesystem::create_directories(path, ec);
  if (ec) io_failure("cannot make the folder " + path + ": " + ec.message());
}

}  // namespace cov::tool

// ---------------------------------------------------------------------------
// OutputFolder

namespace cov::tool {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The entries of the folder open as `fd` (a copy of the descriptor is read).
std::vector<std::string> entries_of(int fd) {
  std::vector<std::string> names;
  // closedir closes the descriptor that fdopendir was given, so the caller's own stays open only
  // because a copy is read. The two share one read position: a second listing of the same
  // descriptor would start where the first ended.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = fdopendir(copy);
  if (!dir) {
    close(copy);
    return names;
  }
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

// The first line of a regular file of the folder, at most 4 KiB of it;
// empty when it cannot be read.
std::string first_line_of(int folder, const std::string& name) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n <= 0) return {};
  std::string_view text(buf, static_cast<std::size_t>(n));
  // Without a line feed find gives npos, and substr then keeps everything that was read.
  return std::string(text.substr(0, text.find('\n')));
}

std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string s;
  // The - 1 leaves out the literal's closing zero byte, so the index runs from 0 to 35 over the 36
  // characters.
  for (int k = 0; k < 8; ++k) s += kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

// renameat2 with `flags`; false when it failed, errno saying why (EINVAL,
// ENOSYS: the file system has no such rename, see unsupported()).
bool rename_with(int folder, const std::string& from, const std::string& to, unsigned flags) {
  return renameat2(folder, from.c_str(), folder, to.c_str(), flags) == 0;
}

bool unsupported(int err) { return err == EINVAL || err == ENOSYS; }

}  // namespace

// All checks of the target come before the fresh folder is made, so a refusal has no fresh folder
// to remove; parents created by make_folder may remain. The parent is opened before check_target,
// which looks the target up through that descriptor.
OutputFolder::OutputFolder(const std::string& path, Earlier earlier)
    : shown_(path), earlier_(std::move(earlier)) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = fs::absolute(path, ec).lexically_normal();
  if (ec || target.empty()) fail("it names no folder", ec.value());
  // A path such as /a/b/../out/ normalizes to /a/out/, whose file name is empty; its parent path
  // is /a/out. The slash must go before the link test below, since a trailing slash makes the
  // system follow the link.
  if (!target.has_filename()) target = target.parent_path();
  // A link to a folder: the folder it leads to.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) fail("it is a symbolic link that leads to no folder", ec.value());
  }
  if (!target.has_parent_path() || target == target.root_path()) fail("it is the root folder", 0);
  folder_ = target.parent_path().string();
  name_ = target.filename().string();
  if (name_ == "." || name_ == "..") fail("it names no folder of its own", 0);
  make_folder(folder_);
  // Later steps name things relative to this descriptor, so they keep to the same folder even if
  // it is renamed meanwhile.
  parent_.fd = open(folder_.c_str(), kDirectoryFlags);
  if (parent_.fd < 0) fail("cannot open the folder " + folder_, errno);
  check_target();
  refuse_folder_over_inputs(target.string(), shown_);

  // The fresh folder, registered before anything goes into it.
  for (int attempt = 0;; ++attempt) {
    fresh_ = "." + name_ + ".covtool-" + random_suffix();
    SignalsHeld held;
    if (mkdirat(parent_.fd, fresh_.c_str(), 0777) == 0) {
      slots_.push_back(register_temporary_at(parent_.fd, fresh_.c_str(), true));
      break;
    }
    if (errno != EEXIST || attempt == 100) fail("cannot make a folder in " + folder_, errno);
  }
  fresh_dir_.fd = openat(parent_.fd, fresh_.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fresh_dir_.fd < 0) {
    const int err = errno;
    // Called by hand, because the destructor does not run for an object whose constructor fails.
    remove_fresh();
    fail("cannot open the folder it is written in", err);
  }
  // The replacement takes over the permissions of the earlier folder. fchmod is not subject to the
  // umask as mkdirat is, and the mask drops the file type bits: 040755 becomes 0755.
  if (target_exists_) fchmod(fresh_dir_.fd, static_cast<mode_t>(target_mode_ & 07777));
}

// Decides whether the target may be replaced and records what commit needs. A missing target
// leaves target_exists_ false, which selects the plain rename there. For an existing one,
// target_files_ becomes the exact list of files that commit deletes, so a name must pass
// earlier_.file before commit may touch it.
void OutputFolder::check_target() {
  struct stat st {};
  if (fstatat(parent_.fd, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    fail("cannot look at it", errno);
  }
  if (!S_ISDIR(st.st_mode)) fail("it is not a folder", 0);
  // Kept open until the object ends, so that commit can still reach this folder after the rename
  // has given it another name.
  target_.fd = openat(parent_.fd, name_.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (target_.fd < 0) fail("cannot open it", errno);
  target_exists_ = true;
  target_mode_ = st.st_mode;
  target_files_ = entries_of(target_.fd);
  if (target_files_.empty()) return;
  bool index = false;
  for (const std::string& entry : target_files_) {
    struct stat e {};
    const bool regular =
        fstatat(target_.fd, entry.c_str(), &e, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(e.st_mode);
    if (!regular || !earlier_.file(entry)) {
      fail("it holds " + entry +
               ", which no earlier export wrote (an export replaces an empty folder or an "
               "earlier export whole); name a new or empty folder",
           0);
    }
    index = index || entry == "index.csv";
  }
  // The index is read only after the loop has shown it to be a regular file with an accepted name.
  if (!index || !earlier_.index(first_line_of(target_.fd, "index.csv"))) {
    fail("it holds files, but no index.csv of an earlier export; name a new or empty folder", 0);
  }
}

// Makes an empty file in the fresh folder and notes it in files_ and slots_, from which
// remove_fresh and commit work. The caller owns the returned descriptor and must close it.
int OutputFolder::create(const std::string& name) {
  int fd = -1;
  {
    SignalsHeld held;
    // O_EXCL makes a second file of the same name an error instead of overwriting the first.
    fd = openat(fresh_dir_.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666);
    if (fd >= 0) {
      files_.push_back(name);
      slots_.push_back(register_temporary_at(fresh_dir_.fd, name.c_str()));
    }
  }
  if (fd < 0) fail("cannot make " + name + " in it", errno);
  return fd;
}

// Writes the pieces at the file's offset, resuming where a write stopped.
void OutputFolder::write_all(int fd, const std::string& name, std::vector<iovec>& pieces) {
  std::size_t k = 0;
  while (k < pieces.size()) {
    // writev refuses more than IOV_MAX pieces in one call, so a long list goes out in several
    // rounds.
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - k, IOV_MAX));
    const ssize_t n = writev(fd, pieces.data() + k, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      fail("cannot write " + name + " in it", err);
    }
    // What was written of the pieces, the last one perhaps in part.
    auto left = static_cast<std::size_t>(n);
    while (k < pieces.size() && left >= pieces[k].iov_len) left -= pieces[k++].iov_len;
    // With pieces of 100 and 50 bytes and 120 written, the loop above passes the first and leaves
    // 20, so the second resumes at its byte 20 with 30 to go. The caller's list is altered by
    // this.
    if (k < pieces.size()) {
      pieces[k].iov_base = static_cast<char*>(pieces[k].iov_base) + left;
      pieces[k].iov_len -= left;
    }
  }
}

void OutputFolder::write(const std::string& name,
                         std::initializer_list<std::span<const char>> parts) {
  const int fd = create(name);
  std::vector<iovec> pieces;
  for (std::span<const char> p : parts) {
    // iovec has no const form, hence the cast; writev only reads from these addresses.
    if (!p.empty()) pieces.push_back({const_cast<char*>(p.data()), p.size()});
  }
  write_all(fd, name, pieces);
  // Some file systems report a failed write only at close, so its result counts as part of the
  // writing.
  if (close(fd) != 0) fail("cannot write " + name + " in it", errno);
}

void OutputFolder::write_with_holes(const std::string& name, std::span<const char> head,
                                    std::span<const char> body) {
  // Blocks of 64 KiB from the start of the body; a run of zero blocks is
  // passed over, and the file's size set at the end.
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  static const std::vector<char> kZeros(kBlock, 0);
  // Compares bytes, not numbers: a block holding a negative zero has a sign bit set and is written
  // out, so its values come back unchanged.
  auto zero = [](std::span<const char> b) {
    return std::memcmp(b.data(), kZeros.data(), b.size()) == 0;
  };
  const int fd = create(name);
  std::vector<iovec> pieces;
  if (!head.empty()) pieces.push_back({const_cast<char*>(head.data()), head.size()});
  for (std::size_t at = 0; at < body.size(); at += kBlock) {
    const std::span<const char> block = body.subspan(at, std::min(kBlock, body.size() - at));
    if (!zero(block)) {
      pieces.push_back({const_cast<char*>(block.data()), block.size()});
      continue;
    }
    // The blocks gathered so far must be written before the seek, which starts from the file's
    // current offset.
    write_all(fd, name, pieces);
    pieces.clear();
    if (lseek(fd, static_cast<off_t>(block.size()), SEEK_CUR) < 0) {
      const int err = errno;
      close(fd);
      fail("cannot write " + name + " in it", err);
    }
  }
  write_all(fd, name, pieces);
  // Seeking past the end does not lengthen a file. With a 128-byte head and three blocks of body,
  // the last one zero, 131200 bytes are there after the writes, and this sets the full 196736.
  if (ftruncate(fd, static_cast<off_t>(head.size() + body.size())) != 0) {
    const int err = errno;
    close(fd);
    fail("cannot write " + name + " in it", err);
  }
  if (close(fd) != 0) fail("cannot write " + name + " in it", errno);
}

// Must be the last call, after all files are written. Signals stay held from the rename until the
// registrations are dropped, so the folder now in place is not still listed as temporary when one
// is handled.
void OutputFolder::commit() {
  SignalsHeld held;
  if (!target_exists_) {
    // RENAME_NOREPLACE fails if the name has been taken since check_target. The plain rename used
    // where the flag is unsupported still fails on a folder that holds files, but replaces an
    // empty one.
    if (!rename_with(parent_.fd, fresh_, name_, RENAME_NOREPLACE)) {
      const int err = errno;
      if (!unsupported(err) ||
          renameat(parent_.fd, fresh_.c_str(), parent_.fd, name_.c_str()) != 0) {
        fail(err == EEXIST ? "it was made by someone else meanwhile" : "cannot put it in place",
             err == EEXIST ? 0 : errno);
      }
    }
  } else {
    // The earlier folder and the fresh one change places in one step; the
    // earlier one, now under the fresh one's name, is then removed.
    std::string earlier = fresh_;
    if (!rename_with(parent_.fd, fresh_, name_, RENAME_EXCHANGE)) {
      if (!unsupported(errno)) fail("cannot put it in place", errno);
      // Without an exchange, the earlier folder has to move aside first, because a rename cannot
      // replace a folder that holds files.
      earlier = "." + name_ + ".covtool-earlier-" + random_suffix();
      if (renameat(parent_.fd, name_.c_str(), parent_.fd, earlier.c_str()) != 0 ||
          renameat(parent_.fd, fresh_.c_str(), parent_.fd, name_.c_str()) != 0) {
        fail("cannot put it in place", errno);
      }
    }
    // target_ still refers to the earlier folder under its new name. Only the files seen by
    // check_target are deleted; if another was added since, the folder is not empty and the
    // removal below leaves it. Results are ignored, as the new output is already in place.
    for (const std::string& f : target_files_) unlinkat(target_.fd, f.c_str(), 0);
    unlinkat(parent_.fd, earlier.c_str(), AT_REMOVEDIR);
  }
  for (int slot : slots_) unregister_temporary(slot);
  slots_.clear();
  committed_ = true;
}

void OutputFolder::remove_fresh() {
  SignalsHeld held;
  if (fresh_dir_.fd >= 0) {
    // The files go first, since AT_REMOVEDIR removes only an empty folder.
    for (const std::string& f : files_) unlinkat(fresh_dir_.fd, f.c_str(), 0);
  }
  unlinkat(parent_.fd, fresh_.c_str(), AT_REMOVEDIR);
  for (int slot : slots_) unregister_temporary(slot);
  slots_.clear();
}

OutputFolder::~OutputFolder() {
  if (!committed_ && !fresh_.empty()) remove_fresh();
}

OutputFolder::Descriptor::~Descriptor() {
  if (fd >= 0) close(fd);
}

// An err of 0 means there is no system error to report, and the message ends after `what`.
void OutputFolder::fail(const std::string& what, int err) const {
  io_failure("cannot write into " + shown_ + ": " + what +
             (err ? ": " + std::string(std::strerror(err)) : ""));
}

}  // namespace cov::tool
