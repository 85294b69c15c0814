#include "tool/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/output_target.hpp"
#include "runtime/stop.hpp"

namespace cov::tool {

std::FILE* OutputFiles::add_stream(const std::string& path) {
  files_.push_back(std::make_unique<AtomicFile>(resolve_output(path, path)));
  return files_.back()->file();
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
  std::FILE* stream = add_stream(path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    const int err = errno;
    io_failure("cannot write " + path + ": " + std::strerror(err));
  }
  // An export makes thousands of files: none keeps a descriptor until the commit.
  files_.back()->close(sync());
}

void OutputFiles::commit() {
  for (const std::unique_ptr<AtomicFile>& f : files_) f->commit(sync());
  files_.clear();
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
