#include "regrid/case_reader.hpp"

#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "runtime/program.hpp"

namespace cov::regrid {

CaseReader::CaseReader(const CaseSources& sources, const Material& material, const CaseList& cases,
                       const InputCase& input, bool ahead)
    : sources_(sources), material_(material), cases_(cases) {
  // A run of one case has nothing to overlap.
  if (!ahead || cases.NCAS < 2 || threads_that_fit(1) < 1) return;
  try {
    slot_.input = input;
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

CaseReader::~CaseReader() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CaseReader::run() {
  for (int ICAS = 1; ICAS <= cases_.NCAS; ++ICAS) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return ending_ || !full_; });
      if (ending_) return;
    }
    // The slot is this thread's until it is marked full.
    Slot& s = slot_;
    s.failure = nullptr;
    try {
      s.lines.emplace(sources_.listing.name(), sources_.listing.unit());
      s.found = read_input_case({sources_.controls, sources_.deck, *s.lines, sources_.file}, ICAS,
                                material_, cases_, s.input);
    } catch (...) {
      s.failure = std::current_exception();
    }
    const std::size_t k = static_cast<std::size_t>(ICAS - 1);
    s.material = material_;
    s.MTS = cases_.MTS[k];
    s.MTS2 = cases_.MTS2[k];
    const bool stopped = s.failure != nullptr;
    {
      std::lock_guard<std::mutex> hold(lock_);
      full_ = true;
    }
    changed_.notify_all();
    if (stopped) return;  // a run that reads in turn reads nothing after a stop
  }
}

bool CaseReader::read(int ICAS, Material& material, CaseList& cases, InputCase& c) {
  if (!thread_.joinable()) return readit(sources_, ICAS, material, cases, c);
  {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return full_; });
  }
  // The slot is this thread's until it is marked empty. Every array of a case
  // that a run looks at is written by the reading of each case, so the
  // caller's arrays, which held the case before, take the next one.
  Slot& s = slot_;
  if (s.lines) sources_.listing.put_all(*s.lines);
  material = s.material;
  const std::size_t k = static_cast<std::size_t>(ICAS - 1);
  cases.MTS[k] = s.MTS;
  cases.MTS2[k] = s.MTS2;
  std::swap(c, s.input);
  const std::exception_ptr failure = s.failure;
  const bool found = s.found;
  {
    std::lock_guard<std::mutex> hold(lock_);
    full_ = false;
  }
  changed_.notify_all();
  if (failure) std::rethrow_exception(failure);
  // The rest of readit here: the reading thread has enough to do.
  if (found) finish_input_case(sources_.controls, c, sources_.listing);
  return found;
}

}  // namespace cov::regrid
