#include "regrid/case_file.hpp"

#include <cerrno>
#include <cstring>

#include "records/source.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

CaseFile::CaseFile(const OutputTarget& target)
    : file_(target), text_(std::make_unique<TextOut>(file_.file(), target.shown, 11)) {}

CaseFile::~CaseFile() {
  // What the unit still holds goes to the temporary file, which file_ then removes.
  text_.reset();
}

void CaseFile::begin() { formats::write_case_header(*text_); }

void CaseFile::position_for_append() {
  const OutputTarget& t = file_.target();
  auto earlier = t.exists ? Source::open_file(t.path) : nullptr;
  if (!earlier) {
    writing_ = false;
    return;
  }
  char chunk[1 << 16];
  for (std::size_t n; (n = earlier->read(chunk, sizeof chunk)) > 0;) {
    if (std::fwrite(chunk, 1, n, file_.file()) != n) {
      const int err = errno;
      io_failure("cannot copy " + t.shown + " for appending: " + std::strerror(err));
    }
  }
}

void CaseFile::write(const formats::CaseLine& line) {
  if (writing_) formats::write_case_line(*text_, line);
}

void CaseFile::commit() {
  if (!writing_) return discard();
  text_->flush();
  text_.reset();
  file_.commit();
}

void CaseFile::discard() {
  text_.reset();
  file_.discard();
}

}  // namespace cov::regrid
