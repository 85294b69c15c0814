// The covariance library "cova.new" of a run. It is written through a
// temporary file in the same folder and put in place only at the normal end
// of the run, so a run that fails leaves an earlier library exactly as it was.
// Appending works on a copy of the earlier library in the same way.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "records/binary.hpp"
#include "records/text_io.hpp"

namespace cov::regrid {

class Library {
 public:
  enum class Form { Text, Binary };

  // Creates the temporary file next to `path`.
  Library(std::string path, Form form);
  ~Library();  // removes the temporary file unless the library was committed
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  TextOut* text() { return text_.get(); }
  BinaryOut* binary() { return binary_.get(); }

  // The normal end: puts the new library in place of the earlier one. A run
  // that wrote nothing leaves an earlier library as it was (it is created,
  // empty, when there was none).
  void commit();

  // Appending: the earlier library is checked and copied up to where the new
  // content goes: for text, in front of its last two lines (the closing
  // records of the tape); for binary records, after its last record. Call it
  // before anything is written.
  void position_for_append();

 private:
  void open_temporary();

  std::string path_;
  Form form_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<TextOut> text_;
  std::unique_ptr<BinaryOut> binary_;
  bool committed_ = false;
};

}  // namespace cov::regrid
