#include "runtime/temporary_files.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace cov {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The registered paths live in blocks of slots that are made as they are
// needed (an export holds thousands of files until it puts them all in
// place). Blocks and paths are only made and freed with the signals held, and
// a slot's path is set before the slot is marked used, so the handler never
// sees a slot or a block half made.
struct Slot {
  char* path;
  int folder;  // AT_FDCWD, or the descriptor of the folder `path` is in
  int flags;   // 0, or AT_REMOVEDIR for a folder
  volatile sig_atomic_t used;
};
constexpr int kSlotsPerBlock = 256;
constexpr int kMostBlocks = 4096;  // about a million temporary files
struct Block {
  Slot slots[kSlotsPerBlock];
};
Block* blocks[kMostBlocks];
volatile sig_atomic_t blocks_made = 0;
int lowest_free = 0;  // no slot below it is free

void remove_and_reraise(int sig) {
  remove_temporaries_now();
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

Slot& slot_at(int k) { return blocks[k / kSlotsPerBlock]->slots[k % kSlotsPerBlock]; }

}  // namespace

void remove_temporaries_now() {
  // Files first, then the folders they were in.
  for (int flags : {0, AT_REMOVEDIR}) {
    for (int b = 0; b < blocks_made; ++b) {
      for (const Slot& s : blocks[b]->slots) {
        if (s.used && s.flags == flags) unlinkat(s.folder, s.path, s.flags);
      }
    }
  }
}

void remove_temporaries_on_signals() {
  for (int sig : kSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_and_reraise;
    sa.sa_flags = static_cast<int>(SA_RESETHAND);
    sa.sa_mask = the_signals();
    sigaction(sig, &sa, nullptr);
  }
}

int register_temporary(const char* path) { return register_temporary_at(AT_FDCWD, path); }

int register_temporary_at(int folder, const char* path, bool is_folder) {
  int k = lowest_free;
  while (k < blocks_made * kSlotsPerBlock && slot_at(k).used) ++k;
  if (k == blocks_made * kSlotsPerBlock) {
    if (blocks_made == kMostBlocks) return -1;
    Block* block = new (std::nothrow) Block{};
    if (!block) return -1;
    blocks[blocks_made] = block;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the block before its count
    blocks_made = blocks_made + 1;
  }
  char* copy = strdup(path);
  if (!copy) return -1;
  Slot& s = slot_at(k);
  s.path = copy;
  s.folder = folder;
  s.flags = is_folder ? AT_REMOVEDIR : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the mark
  s.used = 1;
  lowest_free = k + 1;
  return k;
}

void unregister_temporary(int slot) {
  if (slot < 0 || slot >= blocks_made * kSlotsPerBlock) return;
  Slot& s = slot_at(slot);
  s.used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the mark before the path
  std::free(s.path);
  s.path = nullptr;
  if (slot < lowest_free) lowest_free = slot;
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = the_signals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace cov
