// Every file covtool writes goes through a temporary file in the same folder
// and a rename: a command that fails leaves no partial file, and an earlier
// file of that name stays as it was until the new one is complete. The files
// of one command are written first and then put in place, in the order they
// were added.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cov::tool {

class OutputFiles {
 public:
  // Durable: each file is flushed to the disk before it is put in place.
  enum class Durable { No, Yes };
  explicit OutputFiles(Durable durable = Durable::No) : durable_(durable == Durable::Yes) {}
  ~OutputFiles();  // removes the temporary files of an output not committed
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Writes `bytes` to a temporary file beside `path`. A failure ends the
  // command with a message naming the file (status 2).
  void add(const std::string& path, std::string_view bytes);
  // A temporary file beside `path`, open for writing; the caller writes it
  // and leaves it open.
  std::FILE* add_stream(const std::string& path);
  // Closes each temporary file (a failed write or close ends the command)
  // and renames it into place.
  void commit();

 private:
  struct Pending {
    std::string path, temporary;
    std::FILE* stream = nullptr;
  };
  bool durable_;
  std::vector<Pending> pending_;
};

// One file on its own, durable.
void write_file(const std::string& path, std::string_view bytes);

// Makes the folder (and its parents) unless it exists; a path that is not a
// folder ends the command.
void make_folder(const std::string& path);

}  // namespace cov::tool
