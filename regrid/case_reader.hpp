// The cases of a run, read in turn by a thread of their own one case ahead
// of the regrouping: while the run regroups, lists and writes case k, case
// k + 1 is read (readit but for its last step, the correlations and the
// listing of the input, which the run's thread does when it takes the
// case). What the run sees is what reading in turn gives: a
// case's listing lines, the material and the case list as its reading leaves
// them, and a stop in its reading, all handed over when the run asks for that
// case, so that every line and every stop comes where a run that reads in
// turn puts it.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "records/text_io.hpp"
#include "regrid/cases.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

class CaseReader {
 public:
  // The cases 1 to cases.NCAS of `sources`, whose listing lines go to
  // `sources.listing`; `material` and `cases` as they stand before case 1,
  // `input` a case whose arrays have the run's sizes. Reads ahead when
  // `ahead` and a thread can be started (a source that may wait for a
  // writer, a pipe or a terminal, is read in turn: a run that stops must not
  // wait for input it will not use).
  CaseReader(const CaseSources& sources, const Material& material, const CaseList& cases,
             const InputCase& input, bool ahead);
  // Ends the thread; a case it is reading is read to its end first.
  ~CaseReader();
  CaseReader(const CaseReader&) = delete;
  CaseReader& operator=(const CaseReader&) = delete;

  // Case ICAS, the next in turn, as readit reads it into `c`, `material` and
  // `cases`: false when the covariance file holds no matrix for it.
  bool read(int ICAS, Material& material, CaseList& cases, InputCase& c);

 private:
  // A case read ahead, and what its reading changed besides.
  struct Slot {
    InputCase input;
    std::optional<TextOut> lines;
    Material material;
    int MTS = 0, MTS2 = 0;
    bool found = false;
    std::exception_ptr failure;
  };

  void run();

  const CaseSources& sources_;
  // The reading thread's own material and case list, which change as the
  // run's do when it reads in turn.
  Material material_;
  CaseList cases_;
  Slot slot_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool full_ = false;    // slot_ holds the next case
  bool ending_ = false;  // the run needs no more cases
  std::thread thread_;
};

}  // namespace cov::regrid
