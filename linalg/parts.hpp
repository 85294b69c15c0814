// Work on the columns of a matrix shared among a few threads, for the
// products that cost most in the repair's iteration: each part of the
// columns is computed by itself, with the arithmetic a single call does for
// those columns, so the result does not depend on the parts. For linalg/
// and the joint matrix's decompositions (joint/), which share its threads.
#pragma once

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "linalg/threads.hpp"

namespace cov::linalg::detail {

// Parts worth a thread of their own (a millisecond or so): less work than
// this is done in the caller's thread alone.
inline constexpr long long kOperationsPerPart = 1000000;
inline constexpr int kMostParts = 4;

// How many parts work of `operations` multiplications and additions makes
// (1 to kMostParts, no more than thread_limit()).
inline int parts_for(long long operations) {
  const long long by_size = std::max(1LL, operations / kOperationsPerPart);
  return static_cast<int>(std::min<long long>({by_size, kMostParts, thread_limit()}));
}

// work(k) for k from 0 to parts - 1, at once: part 0 in this thread, the
// others in threads of their own (in this thread too when none can be
// started). The first exception of a part is thrown again here, once all
// have ended.
template <class Work>
void in_parts(int parts, Work work) {
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
  auto run = [&](int k) {
    try {
      work(k);
    } catch (...) {
      failures[static_cast<std::size_t>(k)] = std::current_exception();
    }
  };
  int started = 1;
  for (; started < parts; ++started) {
    try {
      threads.emplace_back(run, started);
    } catch (...) {
      break;  // no more threads: the rest here
    }
  }
  run(0);
  for (int k = started; k < parts; ++k) run(k);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& f : failures)
    if (f) std::rethrow_exception(f);
}

}  // namespace cov::linalg::detail
