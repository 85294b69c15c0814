/*
 * Gives the fuzz targets their plumbing: it cuts a raw input into fields or files without copying,
 * moves file contents to and from disk, and reports how runs end. The views handed out point into
 * the caller's buffer, which must outlive them. The scratch folder, the null stream and the
 * verbosity flag are function-local statics, set up at first use and kept from then on. A failed
 * setup or write goes through finding, so it aborts the process just as a wrong result in a target
 * does.
 */
#include "fuzz/support.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/stop.hpp"

namespace cov::fuzz {

std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

std::uint8_t Fields::byte() {
  if (pos_ >= size_) return 0;
  return data_[pos_++];
}

// Reads through byte(), so an input that ends early gives zero high bytes: with only 01 02 left
// the result is 513. FE FF FF FF gives -2.
std::int32_t Fields::int32() {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(byte()) << (8 * k);
  return static_cast<std::int32_t>(v);
}

std::string_view Fields::rest() const {
  if (pos_ >= size_) return {};
  return as_text(data_ + pos_, size_ - pos_);
}

RunFiles split_run(std::string_view input) {
  RunFiles files;
  std::size_t nul = input.find('\0');
  files.deck = input.substr(0, nul);
  if (nul == std::string_view::npos) return files;
  std::string_view rest = input.substr(nul + 1);
  // The first NUL is already cut off here, so the marker needs a leading NUL of its own:
  // "D\0L\0cova.new\0N" splits into D, L and N, while in "D\0cova.new\0N" all that follows the
  // first NUL is cova_lib.
  std::size_t marker = rest.find(kNewMarker);
  files.cova_lib = rest.substr(0, marker);
  if (marker != std::string_view::npos) files.cova_new = rest.substr(marker + kNewMarker.size());
  return files;
}

namespace {

std::string make_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cov-fuzz.XXXXXX";
  // mkdtemp writes the unique name over the X's, so it needs a writable copy that ends in NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) finding("cannot make a scratch folder from " + pattern);
  return name.data();
}

void remove_folder() {
  const std::string& folder = scratch_folder();
  // rmdir takes only an empty folder, so the contents must go first.
  empty_folder(folder);
  rmdir(folder.c_str());
}

}  // namespace

const std::string& scratch_folder() {
  // Never destroyed: the exit handler that removes the folder still needs it.
  static const std::string* folder = [] {
    auto* f = new std::string(make_folder());
    std::atexit(remove_folder);
    return f;
  }();
  return *folder;
}

void empty_folder(const std::string& folder) {
  std::error_code ignored;
  // The names are collected before the first removal, so the folder does not change while readdir
  // walks it.
  for (const std::string& name : folder_names(folder)) {
    std::filesystem::remove_all(folder + "/" + name, ignored);
  }
}

std::FILE* null_output() {
  static std::FILE* file = [] {
    std::FILE* f = std::fopen("/dev/null", "w");
    if (!f) finding("cannot open /dev/null");
    return f;
  }();
  return file;
}

void put_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers both the open
  // and the write.
  if (!out) finding("cannot write " + path);
}

std::optional<std::string> get_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  // An empty file inserts nothing and sets failbit on `all`, but str() still gives an empty
  // string, distinct from the nullopt of a failed open.
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void note_end(const char* target, const std::exception* stop) {
  static const bool verbose = std::getenv("COV_FUZZ_VERBOSE") != nullptr;
  if (!verbose) return;
  // A null `stop` and an exception that is not a Stop both give null here, and both print as a
  // normal end.
  const auto* s = dynamic_cast<const Stop*>(stop);
  std::fprintf(
      stderr, "%s: %s\n", target,
      s ? ("stop, status " + std::to_string(s->exit_status()) + ": " + s->message()).c_str()
        : "normal end");
}

void finding(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace cov::fuzz
