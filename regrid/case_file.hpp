// The case file "cova.new.cases" beside a binary library (MODE 0 to 2): the
// material and reactions of each case of the library, whose records do not
// say them (layout in formats/case_file.hpp). It is written through a
// temporary file like the library, under the run's lock, and put in place
// just before it, stamped with the library's size and CRC-32: a run ended
// between the two renames leaves a pair that every reader refuses.
// Appending to the library appends to it. A library appended to that has no
// case file (made before there were case files, or copied alone) gets none:
// its cases stay known by number only, all of them.
#pragma once

#include <memory>

#include "formats/case_file.hpp"
#include "records/text_io.hpp"
#include "runtime/atomic_file.hpp"
#include "runtime/output_target.hpp"

namespace cov::regrid {

class CaseFile {
 public:
  explicit CaseFile(const OutputTarget& target);
  ~CaseFile();  // removes the temporary file unless it was put in place

  // A new library: the stamp line (to be written over) and the header line.
  void begin();
  // Appending: the earlier case file is copied; without one nothing is
  // written for this run. One stamped for another library than `library`
  // (the earlier library, whose bytes are checked) ends the run.
  void position_for_append(const OutputTarget& library);
  void write(const formats::CaseLine& line);
  // Stamps the case file with `library` (flushed: the new library, not yet in
  // place) and puts it in place; leaves the earlier one as it was when the
  // run writes none.
  void commit(std::FILE* library);
  // The library was not replaced: neither is the case file.
  void discard();

 private:
  AtomicFile file_;
  std::unique_ptr<TextOut> text_;
  bool writing_ = true;
};

}  // namespace cov::regrid
