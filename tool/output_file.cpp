#include "tool/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "records/stop.hpp"

namespace cov::tool {

namespace {

[[noreturn]] void failure(const std::string& what, const std::string& path, int err) {
  io_failure("cannot " + what + " " + path + ": " + std::strerror(err));
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the umask allows for a new file, or the mode of the file it replaces.
mode_t mode_for(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFiles::~OutputFiles() {
  for (const Pending& p : pending_) {
    if (p.stream) std::fclose(p.stream);
    unlink(p.temporary.c_str());
  }
}

std::FILE* OutputFiles::add_stream(const std::string& path) {
  std::string pattern = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const mode_t mode = mode_for(path);
  const int fd = mkstemp(temp.data());
  if (fd < 0) failure("create a temporary file for", path, errno);
  pending_.push_back({path, temp.data(), nullptr});
  std::FILE* stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!stream) {
    const int err = errno;
    close(fd);
    failure("write", path, err);
  }
  pending_.back().stream = stream;
  return stream;
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
  std::FILE* stream = add_stream(path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    failure("write", path, errno);
  }
}

void OutputFiles::commit() {
  for (Pending& p : pending_) {
    // A single file reaches the disk before it replaces an earlier one; the
    // many files of an export are not flushed one by one, which would cost
    // more than writing them.
    bool written = std::fflush(p.stream) == 0 && (!durable_ || fsync(fileno(p.stream)) == 0);
    int err = errno;
    if (std::fclose(p.stream) != 0 && written) {
      written = false;
      err = errno;
    }
    p.stream = nullptr;
    if (!written) failure("write", p.path, err);
  }
  for (std::size_t k = 0; k < pending_.size(); ++k) {
    const Pending& p = pending_[k];
    // Renaming over an earlier file makes the file system write the new one
    // out at once (a millisecond a file here); the many files of an export
    // take the place of the earlier ones after those are removed, all of
    // them written in full before the first is removed.
    if (!durable_) unlink(p.path.c_str());
    if (std::rename(p.temporary.c_str(), p.path.c_str()) != 0) {
      const int err = errno;
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(k));
      failure("replace", p.path, err);
    }
  }
  pending_.clear();
}

void write_file(const std::string& path, std::string_view bytes) {
  OutputFiles out(OutputFiles::Durable::Yes);
  out.add(path, bytes);
  out.commit();
}

void make_folder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  if (std::filesystem::exists(path, ec)) {
    io_failure("cannot write into " + path + ": it is not a folder");
  }
  std::filesystem::create_directories(path, ec);
  if (ec) io_failure("cannot make the folder " + path + ": " + ec.message());
}

}  // namespace cov::tool
