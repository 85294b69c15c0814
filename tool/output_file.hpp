// Every file covtool writes goes through a temporary file beside it and a
// rename (runtime/atomic_file.hpp): a command that fails or is interrupted
// leaves no partial file, and an earlier file of that name stays as it was
// until the new one is complete. The files of one command are all written
// first and then put in place, in the order they were added.
#pragma once

#include <sys/uio.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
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

// A folder of files written together (covtool export), all or nothing. The
// files go into a fresh hidden folder beside the target, each created in it
// through the folder's descriptor, never by a path; at the end the fresh
// folder takes the target's place by one rename. Until then the target stays
// as it was, and a command that fails or is interrupted leaves nothing of
// the fresh folder, wherever it has been renamed to meanwhile.
//
// The target may be missing (it is made, and the folders above it), an empty
// folder, or an earlier output: a folder of regular files only, each of a
// name that `Earlier` accepts, with an index.csv whose first line it
// accepts. Such a folder is replaced whole. Anything else is refused before
// anything is written (status 2): a target that is not a folder, or a folder
// that holds any other entry: another file, a folder, a symbolic link. The
// target itself may be a symbolic link to a folder: the folder it leads to
// when the command starts is the one replaced; the link stays. No link
// inside the target is ever followed.
class OutputFolder {
 public:
  struct Earlier {
    std::function<bool(std::string_view name)> file;
    std::function<bool(std::string_view first_line)> index;
  };
  OutputFolder(const std::string& path, Earlier earlier);
  ~OutputFolder();  // removes the fresh folder unless it was committed
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Writes the file `name` of the fresh folder: the parts one after the
  // other, as they are (a .npy header and the bytes of the values, without a
  // copy). Names are the command's own, without a slash.
  void write(const std::string& name, std::initializer_list<std::span<const char>> parts);
  void write(const std::string& name, std::string_view bytes) {
    write(name, {std::span<const char>(bytes.data(), bytes.size())});
  }
  // The same of a head and a body whose blocks of zero bytes are left as
  // holes of the file (read back as zeros; no page of the disk or of the
  // cache holds them): the null matrices most covariance files are full of.
  void write_with_holes(const std::string& name, std::span<const char> head,
                        std::span<const char> body);
  // Puts the fresh folder in place of the target.
  void commit();

 private:
  [[noreturn]] void fail(const std::string& what, int err) const;
  int create(const std::string& name);
  void write_all(int fd, const std::string& name, std::vector<iovec>& pieces);
  void check_target();
  void remove_fresh();

  std::string shown_;   // the target as the user named it
  std::string folder_;  // the folder the target is in
  std::string name_;    // the target's name in it
  std::string fresh_;   // the fresh folder's name in it
  Earlier earlier_;
  // A descriptor closed with its holder, also when the constructor fails.
  struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
  };
  Descriptor parent_, fresh_dir_, target_;
  bool target_exists_ = false;
  unsigned target_mode_ = 0;
  std::vector<std::string> target_files_;  // of the earlier output
  std::vector<std::string> files_;         // written into the fresh folder
  std::vector<int> slots_;                 // their registrations, the folder's first
  bool committed_ = false;
};

}  // namespace cov::tool
