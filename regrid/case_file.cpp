#include "regrid/case_file.hpp"

#include <cerrno>
#include <cstring>

#include "runtime/stop.hpp"

namespace cov::regrid {

CaseFile::CaseFile(const OutputTarget& target)
    : file_(target), text_(std::make_unique<TextOut>(file_.file(), target.shown, 11)) {}

CaseFile::~CaseFile() {
  // What the unit still holds goes to the temporary file, which file_ then removes.
  text_.reset();
}

void CaseFile::begin() {
  formats::write_library_stamp(*text_, {});
  formats::write_case_header(*text_);
}

void CaseFile::position_for_append(const OutputTarget& library) {
  const OutputTarget& t = file_.target();
  auto earlier = t.exists ? TextIn::open(t.path, 11, t.shown) : nullptr;
  if (!earlier) {
    writing_ = false;
    return;
  }
  // Read whole (a case file is small), checked as any reader checks it, and
  // written again under a new stamp.
  const formats::CaseFileContents contents = formats::read_case_file(*earlier);
  if (contents.library) {
    if (auto foreign = formats::foreign_library(*contents.library, library.path, library.shown)) {
      stop("INPUT ERROR: " + t.shown + " is " + *foreign + "; remove " + t.shown +
           " (the cases are then known by number only) or make the library again");
    }
  }
  begin();
  for (const formats::CaseLine& line : contents.lines) formats::write_case_line(*text_, line);
}

void CaseFile::write(const formats::CaseLine& line) {
  if (writing_) formats::write_case_line(*text_, line);
}

void CaseFile::commit(std::FILE* library) {
  if (!writing_) return discard();
  text_->flush();
  text_.reset();
  std::fflush(file_.file());
  formats::stamp_case_file(file_.file(), library, file_.target().shown);
  file_.commit();
}

void CaseFile::discard() {
  text_.reset();
  file_.discard();
}

}  // namespace cov::regrid
