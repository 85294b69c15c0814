// A scratch folder for a test's files, removed with everything in it when
// the test ends.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "files.hpp"

namespace cov::testing {

struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/covtest.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path = buf.data();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of a file in the folder.
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  bool has(const std::string& name) const { return std::filesystem::exists(*this / name); }
  std::string read(const std::string& name) const { return read_file(*this / name); }
  // Writes a file into the folder and returns its path.
  std::string write(const std::string& name, const std::string& content) const {
    write_file(*this / name, content);
    return *this / name;
  }
  // Names of the files in the folder, sorted (a temporary file left behind
  // shows here).
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(path))
      n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  std::string path;
};

}  // namespace cov::testing
