/*
 * Keeps a fixed table of temporary file paths and unlinks the marked ones when a signal ends the
 * process. Registering fills a slot that the handler reads, unregistering only clears its mark,
 * and a SignalsHeld object blocks the same signals for as long as it lives.
 */
#include "records/temporary_files.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace cov {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kSlots = 8;

// Static storage, so the handler needs no allocation or lock to read it.
struct Slot {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};
Slot slots[kSlots];

void remove_and_reraise(int sig) {
  for (Slot& s : slots) {
    if (s.used) unlink(s.path);
  }
  // The disposition is the default again (SA_RESETHAND): the signal ends the
  // process as soon as the handler returns.
  raise(sig);
}

sigset_t the_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void remove_temporaries_on_signals() {
  for (int sig : kSignals) {
    struct sigaction old {};
    // A signal the process was started to ignore, as under nohup, stays ignored.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_and_reraise;
    sa.sa_flags = SA_RESETHAND;
    sa.sa_mask = the_signals();
    sigaction(sig, &sa, nullptr);
  }
}

// Returns the slot to unregister later, or -1 when the path with its terminator does not fit or
// all slots are taken.
int register_temporary(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  for (int k = 0; k < kSlots; ++k) {
    if (slots[k].used) continue;
    std::strcpy(slots[k].path, path);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the mark
    slots[k].used = 1;
    return k;
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].used = 0;
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = the_signals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

// Restores the earlier mask instead of unblocking, so holds can nest.
SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace cov
