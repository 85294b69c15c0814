#include "regrid/library.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "records/source.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

namespace {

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
      stop("INPUT ERROR: " + path + " ends inside record " + std::to_string(record) + " (byte " +
           std::to_string(start) + "); a damaged library cannot be appended to (NLIB not 0)");
    }
  }
  return size;
}

}  // namespace

Library::Library(const OutputTarget& target, Form form) : form_(form), file_(target) {
  if (form_ == Form::Text) {
    text_ = std::make_unique<TextOut>(file_.file(), target.shown, 10);
  } else {
    binary_ = std::make_unique<BinaryOut>(file_.file(), target.shown, 10);
  }
}

void Library::position_for_append() {
  const OutputTarget& t = file_.target();
  auto src = Source::open_file(t.path);
  if (!src) {
    stop("INPUT ERROR: NLIB not 0 asks to append to " + t.shown + ", which does not exist");
  }
  if (*src->size() == 0) {
    stop("INPUT ERROR: NLIB not 0 asks to append to " + t.shown + ", which is empty");
  }
  std::uint64_t keep =
      form_ == Form::Text ? text_append_point(*src) : binary_append_point(*src, t.shown);
  src->seek(0);
  auto fail = [&](const char* what) {
    const int err = errno;
    io_failure(std::string("cannot ") + what + " " + t.shown + ": " + std::strerror(err));
  };
  char chunk[1 << 16];
  for (std::uint64_t left = keep; left > 0;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof chunk));
    if (src->read(chunk, n) != n) fail("read");
    if (std::fwrite(chunk, 1, n, file_.file()) != n) fail("copy for appending");
    left -= n;
  }
}

Library::~Library() {
  // What the units still hold goes to the temporary file, which file_ then removes.
  text_.reset();
  binary_.reset();
}

bool Library::finish() {
  std::uint64_t written = text_ ? text_->bytes() : binary_->size();
  if (text_) text_->flush();
  if (binary_) binary_->flush();
  text_.reset();
  binary_.reset();
  if (written == 0 && file_.target().exists) {
    // Nothing written: the earlier library stays as it was.
    file_.discard();
    return false;
  }
  if (std::fflush(file_.file()) != 0) {
    const int err = errno;
    io_failure("cannot write to " + file_.target().shown + ": " + std::strerror(err));
  }
  return true;
}

void Library::commit() { file_.commit(); }

}  // namespace cov::regrid
