/*
 * Passes each operation to the text unit if there is one, otherwise to the binary one, so a noted
 * position holds only for the unit that gave it.
 */
#include "formats/coverx_file.hpp"

namespace cov::formats {

const void* CoverxFile::unit() const {
  if (text_) return text_;
  return binary_;
}

CoverxPos CoverxFile::position() const {
  if (text_) return {text_->offset(), text_->record_number()};
  return {binary_->offset(), binary_->record_number()};
}

void CoverxFile::seek(const CoverxPos& at) {
  if (text_) {
    text_->seek(at.offset, at.record);
  } else {
    binary_->seek(at.offset, at.record);
  }
}

// The text branch leaves `what` unused, the binary branch `layout`.
void CoverxFile::read(const Layout& layout, std::initializer_list<In> items,
                      std::string_view what) {
  if (text_) {
    cov::read(*text_, layout, items);
  } else {
    binary_->read_required(items, what);
  }
}

}  // namespace cov::formats
