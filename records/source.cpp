/*
 * Serves bytes from a file or from memory through one window, buf_ from pos_ to end_, with base_
 * the offset of its first byte. Reads and skips take from the window and call refill once it is
 * empty. A memory source holds its whole content there from the start, so refill has nothing to
 * add. The position is base_ + pos_, and whatever replaces the window has to keep that sum right.
 */
#include "records/source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cov {

namespace {
constexpr std::size_t kChunk = 1 << 16;
}

std::unique_ptr<Source> Source::open_file(const std::string& path) {
  // Opened without blocking: a FIFO or a device would hold open(2) until
  // someone writes to it. Only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = 0;  // no system error: a file of the wrong kind
    return nullptr;
  }
  std::FILE* f = nullptr;
  const int flags = fcntl(fd, F_GETFL);
  // Non-blocking mode served the open alone and is taken off before any read. After fdopen
  // succeeds, the descriptor belongs to the stream and fclose closes it.
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || !(f = fdopen(fd, "rb"))) {
    // Kept because close may change the errno that the caller reports.
    const int err = errno;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  std::unique_ptr<Source> s(new Source());
  s->file_ = f;
  s->owns_file_ = true;
  s->seekable_ = true;
  s->size_ = static_cast<std::uint64_t>(st.st_size);
  return s;
}

std::unique_ptr<Source> Source::from_stream(std::FILE* stream) {
  std::unique_ptr<Source> s(new Source());
  s->file_ = stream;
  struct stat st {};
  s->may_wait_ = fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode);
  return s;
}

std::unique_ptr<Source> Source::from_memory(std::string content) {
  std::unique_ptr<Source> s(new Source());
  s->size_ = content.size();
  s->end_ = content.size();
  s->buf_ = std::move(content);
  s->seekable_ = true;
  return s;
}

Source::~Source() {
  if (owns_file_) std::fclose(file_);
}

bool Source::refill() {
  if (!file_) return false;
  // Called with pos_ == end_, so the position stays the same: 0 + 65536 becomes 65536 + 0.
  base_ += end_;
  pos_ = 0;
  if (buf_.size() < kChunk) buf_.resize(kChunk);
  end_ = std::fread(buf_.data(), 1, kChunk, file_);
  return end_ > 0;
}

std::size_t Source::read(void* into, std::size_t n) {
  auto* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < n) {
    if (pos_ == end_ && !refill()) break;
    std::size_t take = std::min(n - done, end_ - pos_);
    std::memcpy(out + done, buf_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

std::uint64_t Source::skip(std::uint64_t n) {
  std::uint64_t start = tell();
  // With a known size the skip is a seek that stops at the end: at 90 of 100, skipping 20 returns
  // 10.
  if (seekable_ && size_) {
    std::uint64_t target = std::min<std::uint64_t>(start + n, *size_);
    seek(target);
    return target - start;
  }
  std::uint64_t done = 0;
  while (done < n) {
    if (pos_ == end_ && !refill()) break;
    std::uint64_t take = std::min<std::uint64_t>(n - done, end_ - pos_);
    pos_ += static_cast<std::size_t>(take);
    done += take;
  }
  return done;
}

void Source::seek(std::uint64_t offset) {
  if (!file_) {
    pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, end_));
    return;
  }
  // An offset within the window, its end included, moves only pos_ and keeps the bytes already
  // read.
  if (offset >= base_ && offset <= base_ + end_) {
    pos_ = static_cast<std::size_t>(offset - base_);
    return;
  }
  if (!seekable_) return;
  std::fseek(file_, static_cast<long>(offset), SEEK_SET);
  // The window is left empty at the new offset, so the next read refills from there.
  base_ = offset;
  pos_ = end_ = 0;
}

}  // namespace cov
