/*
 * Turns the command line into options and the end of a run into an exit status. handle_arguments
 * returns a status when the program is to end there, and empty when it goes on. run_guarded runs a
 * body and maps the exceptions it catches to a message and a status.
 */
#include "records/program.hpp"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include "records/activity.hpp"
#include "records/stop.hpp"
#include "records/version.hpp"

namespace cov {

namespace {
constexpr int kInternalError = 70;
constexpr int kResourceFailure = 2;
}

std::optional<int> handle_arguments(const ProgramInfo& info, int argc, char** argv,
                                    ProgramOptions& options) {
  if (argc <= 1) return std::nullopt;
  // The usage texts are the programs' own, so the library's help is off.
  CLI::App app{"", info.name};
  app.set_help_flag();
  bool help = false, version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // For a program without jobs, -j stays an unknown option and ends in the parse error below.
  if (info.takes_jobs) {
    // The range starts at 1, so a jobs value still at its default 0 means the option was not
    // given.
    app.add_option("-j,--jobs", options.jobs)->check(CLI::Range(1, kMostJobs));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n", info.name, e.what());
    std::fputs(info.usage, stderr);
    return 2;
  }
  if (help) {
    std::fputs(info.usage, stdout);
    return 0;
  }
  if (version) {
    std::printf("%s\n", version_line(info.name).c_str());
    return 0;
  }
  return std::nullopt;
}

int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A process bound to 2 of 16 cores gets 2. The fallback may return 0 when the count is unknown,
  // hence the maximum with 1.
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
    // A Code stop prints its number in place of the text, a Silent one neither; the explanation
    // and hint follow for both unless empty.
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
    // bad_alloc derives from std::exception, so its handler has to stand above this one; otherwise
    // running out of memory would end with status 70.
    std::fprintf(err, "internal error: %s\n", e.what());
    std::fflush(err);
    return kInternalError;
  }
}

}  // namespace cov
