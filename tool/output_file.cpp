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
  for (const Pending& p : pending_) unlink(p.temporary.c_str());
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
  std::string pattern = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const mode_t mode = mode_for(path);
  const int fd = mkstemp(temp.data());
  if (fd < 0) failure("create a temporary file for", path, errno);
  pending_.push_back({path, temp.data()});
  auto give_up = [&](const char* what) {
    const int err = errno;
    close(fd);
    failure(what, path, err);
  };
  if (fchmod(fd, mode) != 0) give_up("write");
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      give_up("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // A single file reaches the disk before it replaces an earlier one; the
  // many files of an export are not flushed one by one, which would cost
  // more than writing them.
  if (durable_ && fsync(fd) != 0) give_up("write");
  if (close(fd) != 0) failure("write", path, errno);
}

void OutputFiles::commit() {
  while (!pending_.empty()) {
    const Pending& p = pending_.front();
    if (std::rename(p.temporary.c_str(), p.path.c_str()) != 0) failure("replace", p.path, errno);
    pending_.erase(pending_.begin());
  }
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
