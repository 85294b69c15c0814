#include "runtime/program.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/activity.hpp"
#include "runtime/printable.hpp"
#include "runtime/stop.hpp"
#include "runtime/temporary_files.hpp"
#include "runtime/version.hpp"

namespace cov {

namespace {
constexpr int kInternalError = 70;
constexpr int kResourceFailure = 2;

// Set once an allocation has failed: a terminate after it is taken for the
// same shortage (the failed throw of its std::bad_alloc, or one that no
// handler caught).
std::atomic<bool> allocation_failed{false};
std::terminate_handler runtime_terminate = nullptr;

void note_failed_allocation() {
  allocation_failed = true;
  throw std::bad_alloc();
}

void write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Nothing here allocates: the message is written in pieces, and the
// temporary files are removed as a signal removes them.
[[noreturn]] void on_terminate() {
  if (allocation_failed) {
    remove_temporaries_now();
    write_all("out of memory while ");
    write_all(doing_now());
    write_all("\n");
    _exit(kResourceFailure);
  }
  if (runtime_terminate) runtime_terminate();
  std::abort();
}

// Installed before the static objects of the program are made (they may
// allocate: CLI11's validators do): priorities up to 100 are the system's.
__attribute__((constructor(101))) void guard_out_of_memory() {
  std::set_new_handler(note_failed_allocation);
  runtime_terminate = std::set_terminate(on_terminate);
}

}  // namespace

int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// The address space the process takes now (the first field of
// /proc/self/statm, in pages), or empty.
std::optional<unsigned long long> address_space_in_use() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[128] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  unsigned long long pages = 0;
  if (n <= 0 || std::sscanf(text, "%llu", &pages) != 1) return std::nullopt;
  return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

// What a new thread reserves: its stack and the guard page below it.
std::optional<unsigned long long> thread_reservation() {
  pthread_attr_t attr;
  if (pthread_getattr_default_np(&attr) != 0) return std::nullopt;
  std::size_t stack = 0, guard = 0;
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_getguardsize(&attr, &guard);
  pthread_attr_destroy(&attr);
  if (stack == 0) return std::nullopt;
  return static_cast<unsigned long long>(stack) + guard;
}

}  // namespace

int threads_that_fit(int wanted) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  const std::optional<unsigned long long> used = address_space_in_use();
  const std::optional<unsigned long long> each = thread_reservation();
  if (!used || !each) return wanted;
  const unsigned long long room = limit.rlim_cur > *used ? limit.rlim_cur - *used : 0;
  return static_cast<int>(std::min<unsigned long long>(
      static_cast<unsigned long long>(std::max(wanted, 0)), room / 2 / *each));
}

std::string version_line(std::string_view name) {
  std::string line = std::string(name) + " " + build::kVersion;
  if (*build::kRevision) line += std::string(" (revision ") + build::kRevision + ")";
  return line;
}

int run_guarded(const std::function<void()>& body, std::FILE* err) {
  try {
    body();
    return 0;
  } catch (const Stop& s) {
    // Written in pieces: a message is no occasion to allocate. Text quoted
    // from a file, a deck or a command line drives no terminal.
    auto line = [&](const std::string& text) {
      if (text.empty()) return;
      write_without_control_bytes(err, text);
      std::fputc('\n', err);
    };
    if (s.kind() == Stop::Kind::Code) {
      std::fprintf(err, "%d\n", s.code());
    } else if (s.kind() != Stop::Kind::Silent) {
      line(s.text());
    }
    line(s.explanation());
    line(s.hint());
    std::fflush(err);
    return s.exit_status();
  } catch (const std::bad_alloc&) {
    // A resource failure like a full disk, not a fault of the program.
    std::fprintf(err, "out of memory while %s\n", doing_now());
    std::fflush(err);
    return kResourceFailure;
  } catch (const std::exception& e) {
    std::fprintf(err, "internal error: %s\n", without_control_bytes(e.what()).c_str());
    std::fflush(err);
    return kInternalError;
  }
}

}  // namespace cov
