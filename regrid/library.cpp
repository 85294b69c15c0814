#include "regrid/library.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "records/source.hpp"
#include "records/stop.hpp"

namespace cov::regrid {

namespace {

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void system_failure(const std::string& what, const std::string& path) {
  io_failure("cannot " + what + " " + name_of(path) + ": " + std::strerror(errno));
}

// Mode of a new library: that of the earlier one, or what the umask allows.
mode_t library_mode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Offset in front of the last two lines of a text file.
std::uint64_t text_append_point(Source& src) {
  std::uint64_t starts[2] = {0, 0};  // starts of the last two lines seen
  std::uint64_t line_start = 0;
  bool in_line = false;
  for (int c; (c = src.get()) >= 0;) {
    if (!in_line) {
      starts[0] = starts[1];
      starts[1] = line_start;
      in_line = true;
    }
    if (c == '\n') {
      in_line = false;
      line_start = src.tell();
    }
  }
  return starts[0];
}

// Offset after the last record of a binary record file; a file that ends
// inside a record, or whose lengths disagree, cannot be appended to.
std::uint64_t binary_append_point(Source& src, const std::string& path) {
  std::uint64_t size = *src.size();
  long record = 0;
  while (src.tell() < size) {
    ++record;
    std::uint64_t start = src.tell();
    unsigned char len[4];
    std::uint32_t n = 0, closing = 0;
    bool ok = src.read(len, 4) == 4;
    if (ok) {
      n = static_cast<std::uint32_t>(len[0]) | static_cast<std::uint32_t>(len[1]) << 8 |
          static_cast<std::uint32_t>(len[2]) << 16 | static_cast<std::uint32_t>(len[3]) << 24;
      ok = n <= 0x7FFFFFFF && start + 8 + n <= size;
    }
    if (ok) {
      src.skip(n);
      ok = src.read(len, 4) == 4;
      closing = static_cast<std::uint32_t>(len[0]) | static_cast<std::uint32_t>(len[1]) << 8 |
                static_cast<std::uint32_t>(len[2]) << 16 | static_cast<std::uint32_t>(len[3]) << 24;
      ok = ok && closing == n;
    }
    if (!ok) {
      stop("INPUT ERROR: " + path + " ends inside record " + std::to_string(record) +
           " (byte " + std::to_string(start) +
           "); a damaged library cannot be appended to (NLIB not 0)");
    }
  }
  return size;
}

}  // namespace

Library::Library(std::string path, Form form) : path_(std::move(path)), form_(form) {
  open_temporary();
  std::string name = name_of(path_);
  if (form_ == Form::Text) {
    text_ = std::make_unique<TextOut>(file_, name, 10);
  } else {
    binary_ = std::make_unique<BinaryOut>(file_, name, 10);
  }
}

void Library::position_for_append() {
  auto src = Source::open_file(path_);
  if (!src) {
    stop("INPUT ERROR: NLIB not 0 asks to append to " + name_of(path_) + ", which does not exist");
  }
  if (*src->size() == 0) {
    stop("INPUT ERROR: NLIB not 0 asks to append to " + name_of(path_) + ", which is empty");
  }
  std::uint64_t keep = form_ == Form::Text ? text_append_point(*src) : binary_append_point(*src, name_of(path_));
  src->seek(0);
  char chunk[1 << 16];
  for (std::uint64_t left = keep; left > 0;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof chunk));
    if (src->read(chunk, n) != n) system_failure("read", path_);
    if (std::fwrite(chunk, 1, n, file_) != n) system_failure("copy for appending", path_);
    left -= n;
  }
}

void Library::open_temporary() {
  std::string pattern = folder_of(path_) + "/." + name_of(path_) + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  mode_t mode = library_mode(path_);
  int fd = mkstemp(buf.data());
  if (fd < 0) system_failure("create a temporary file for", path_);
  temp_path_ = buf.data();
  if (fchmod(fd, mode) != 0 || !(file_ = fdopen(fd, "wb"))) {
    int err = errno;
    close(fd);
    unlink(temp_path_.c_str());
    errno = err;
    system_failure("create a temporary file for", path_);
  }
}

Library::~Library() {
  if (committed_) return;
  text_.reset();
  binary_.reset();
  if (file_) std::fclose(file_);
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
}

void Library::commit() {
  std::uint64_t written = text_ ? text_->bytes() : binary_->size();
  if (text_) text_->flush();
  if (binary_) binary_->flush();
  bool keep_earlier = written == 0 && access(path_.c_str(), F_OK) == 0;
  if (fsync(fileno(file_)) != 0) system_failure("write", path_);
  text_.reset();
  binary_.reset();
  int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) system_failure("write", path_);
  if (keep_earlier) {
    // Nothing written: the earlier library stays as it was.
    unlink(temp_path_.c_str());
  } else if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    system_failure("replace", path_);
  }
  committed_ = true;
}

}  // namespace cov::regrid
