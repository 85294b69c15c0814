// How many threads the linear algebra may use at once, the caller's
// included: the decompositions and products that share their work among
// threads (parts.hpp, the tridiagonal reduction) take at most that many. A
// command's --jobs sets it; by default the cores the process may use. The
// results never depend on it: each part is worked out as one call would.
#pragma once

namespace cov::linalg {

// At most `threads` from now on (1: all in the caller's thread); 0 or less:
// the cores the process may use.
void set_thread_limit(int threads);
int thread_limit();  // 1 or more

}  // namespace cov::linalg
