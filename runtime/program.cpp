#include "runtime/program.hpp"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include "runtime/activity.hpp"
#include "runtime/stop.hpp"
#include "runtime/version.hpp"

namespace cov {

namespace {
constexpr int kInternalError = 70;
constexpr int kResourceFailure = 2;
}  // namespace

int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
    // Written in pieces: a message is no occasion to allocate.
    auto line = [&](const std::string& text) {
      if (text.empty()) return;
      std::fwrite(text.data(), 1, text.size(), err);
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
    std::fprintf(err, "internal error: %s\n", e.what());
    std::fflush(err);
    return kInternalError;
  }
}

}  // namespace cov
