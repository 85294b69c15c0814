// What the run is doing now, in a few words ("reading the group structures",
// "regrouping case 3"), for the one message that cannot be built when it is
// needed: out of memory. The text is kept in a fixed buffer, so that marking
// an activity never allocates; each thread has its own.
#pragma once

namespace cov {

// `what`, followed by `number` when it is not negative ("regrouping case", 3).
void now_doing(const char* what, long number = -1);

// The current activity; "starting the run" before any is marked.
const char* doing_now();

}  // namespace cov
