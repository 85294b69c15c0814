// The covariance library "cova.new" of a run. It is written through a
// temporary file beside its target (see AtomicFile) and put in place only at
// the normal end of the run, so a run that fails leaves an earlier library
// exactly as it was. Appending works on a copy of the earlier library in the
// same way.
#pragma once

#include <memory>
#include <string>

#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "runtime/atomic_file.hpp"
#include "runtime/output_target.hpp"

namespace cov::regrid {

class Library {
 public:
  enum class Form { Text, Binary };

  // Creates the temporary file beside the target (resolve_output).
  Library(const OutputTarget& target, Form form);
  ~Library();  // removes the temporary file unless the library was committed
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  TextOut* text() { return text_.get(); }
  BinaryOut* binary() { return binary_.get(); }

  // The normal end, in two steps. finish() completes the new library and
  // says whether it is to replace the earlier one: a run that wrote nothing
  // leaves an earlier library as it was (it is created, empty, when there was
  // none), and its temporary file is removed; false then. Between the two,
  // file() is the complete new library (its case file is stamped with it and
  // put in place first). commit() puts it in place.
  bool finish();
  std::FILE* file() const { return file_.file(); }
  void commit();

  // Appending: the earlier library is checked and copied up to where the new
  // content goes: for text, in front of its last two lines (the closing
  // records of the tape); for binary records, after its last record. Call it
  // before anything is written.
  void position_for_append();

 private:
  Form form_;
  AtomicFile file_;  // outlives the units that write to it
  std::unique_ptr<TextOut> text_;
  std::unique_ptr<BinaryOut> binary_;
};

}  // namespace cov::regrid
