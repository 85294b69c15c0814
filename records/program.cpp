#include "records/program.hpp"

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "records/activity.hpp"
#include "records/stop.hpp"
#include "records/version.hpp"

namespace cov {

namespace {
constexpr int kInternalError = 70;
constexpr int kResourceFailure = 2;
}

std::optional<int> handle_arguments(const ProgramInfo& info, int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(info.usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", version_line(info.name).c_str());
    return 0;
  }
  std::fprintf(stderr, "%s: unexpected argument '%s'\n", info.name, argv[1]);
  std::fputs(info.usage, stderr);
  return 2;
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
    if (s.kind() == Stop::Kind::Code) {
      std::fprintf(err, "%d\n", s.code());
    } else if (s.kind() != Stop::Kind::Silent && !s.text().empty()) {
      std::fwrite(s.text().data(), 1, s.text().size(), err);
      std::fputc('\n', err);
    }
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
