// One COVERX file as the reader sees it: a unit of text records (the
// fixed-column form) or of binary records (one binary record per text record),
// read record by record with the same item lists, with a position that can be
// noted and gone back to.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "records/binary.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

// Where a record starts: the byte offset and the number of records before it.
struct CoverxPos {
  std::uint64_t offset = 0;
  long record = 0;
};

class CoverxFile {
 public:
  explicit CoverxFile(TextIn& text) : text_(&text) {}
  explicit CoverxFile(BinaryIn& binary) : binary_(&binary) {}

  // The unit behind the file, which identifies it between requests.
  const void* unit() const;
  CoverxPos position() const;
  void seek(const CoverxPos& at);

  // Reads the next record into the items: under `layout` in the text form, as
  // one binary record otherwise. The end of the file ends the run, naming `what`.
  void read(const Layout& layout, std::initializer_list<In> items, std::string_view what);

 private:
  TextIn* text_ = nullptr;
  BinaryIn* binary_ = nullptr;
};

}  // namespace cov::formats
