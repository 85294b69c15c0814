// Every file covtool writes goes through a temporary file beside it and a
// rename (runtime/atomic_file.hpp): a command that fails or is interrupted
// leaves no partial file, and an earlier file of that name stays as it was
// until the new one is complete. The files of one command are all written
// first and then put in place, in the order they were added.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/atomic_file.hpp"

namespace cov::tool {

class OutputFiles {
 public:
  // Durable: each file is flushed to the disk before it is put in place; the
  // many files of an export are not, which would cost more than writing them.
  enum class Durable { No, Yes };
  explicit OutputFiles(Durable durable = Durable::No) : durable_(durable == Durable::Yes) {}

  // A temporary file for `path`, open for writing; the caller writes it and
  // leaves it open. A path that cannot take a file ends the command (status 2).
  std::FILE* add_stream(const std::string& path);
  // Writes `bytes` as the file `path`.
  void add(const std::string& path, std::string_view bytes);
  // Puts every file in place; nothing of this output is left to remove.
  void commit();

 private:
  AtomicFile::Sync sync() const {
    return durable_ ? AtomicFile::Sync::ToDisk : AtomicFile::Sync::No;
  }

  bool durable_;
  std::vector<std::unique_ptr<AtomicFile>> files_;
};

// One file on its own, durable.
void write_file(const std::string& path, std::string_view bytes);

// Makes the folder (and its parents) unless it exists; a path that is not a
// folder ends the command.
void make_folder(const std::string& path);

}  // namespace cov::tool
