/*
 * Holds one process-wide thread cap that falls back to the usable cores while unset.
 */
#include "linalg/threads.hpp"

#include <atomic>

#include "runtime/program.hpp"

namespace cov::linalg {

namespace {
std::atomic<int> limit{0};  // 0: not set
}  // namespace

void set_thread_limit(int threads) { limit.store(threads > 0 ? threads : 0); }

int thread_limit() {
  // Loaded once, so a concurrent change cannot make this return 0.
  const int set = limit.load();
  return set > 0 ? set : usable_cores();
}

}  // namespace cov::linalg
