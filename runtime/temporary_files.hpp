// Temporary files that an interrupted run must not leave behind. A file is
// registered while it exists; SIGINT, SIGTERM, SIGHUP and SIGPIPE then remove
// every registered file and end the process with the signal's own status, as
// if the program did not catch it. The handler only calls unlink(2) and
// raise(3), which are async-signal-safe, on paths kept in fixed storage.
#pragma once

#include <signal.h>

namespace cov {

// Installs the handler for the four signals; a signal that was ignored when
// the program started stays ignored (nohup, a background job).
void remove_temporaries_on_signals();

// Removes every registered file now (async-signal-safe: unlink(2) only), for
// an end that cannot unwind, such as running out of memory where even the
// exception that would report it cannot be made.
void remove_temporaries_now();

// Registers a path (copied) and returns its slot, or -1 when no memory is
// left for it (the file is then only removed by a normal unwind). Any number
// of files may be registered at once. Call with the signals held, between
// creating and using the file, and unregister with them held too.
int register_temporary(const char* path);
void unregister_temporary(int slot);

// The same for the entry `name` of the folder open as `folder` (a
// descriptor that stays open while the entry is registered): removed through
// the descriptor, wherever the folder has been renamed to by then. A folder
// entry (`is_folder`) is removed after every file, once they have emptied it.
int register_temporary_at(int folder, const char* name, bool is_folder = false);

// Holds the four signals back while it lives, so that creating or renaming a
// file and registering or unregistering it happen as one step for them.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace cov
