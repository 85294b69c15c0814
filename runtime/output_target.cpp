/*
 * Finds the regular file that an output name leads to and refuses outputs that would destroy an
 * input. Inputs are noted first, in a list per thread, by device and inode; resolve_output()
 * follows a link, checks the file type and compares an existing target with that list. Refusals
 * leave through refuse(), which throws.
 */
#include "runtime/output_target.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/stop.hpp"

namespace cov {

namespace {

// "out/cova.new" gives "out", "/cova.new" gives "/", and a bare name gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void refuse(const std::string& shown, const std::string& why) {
  io_failure("cannot write " + shown + ": " + why);
}

// readlink() adds no terminating zero, so the string is built from the returned length. A failure
// gives "?", which still lets the refusal be worded.
std::string link_text(const std::string& path) {
  char text[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), text, sizeof text - 1);
  return n < 0 ? std::string("?") : std::string(text, static_cast<std::size_t>(n));
}

struct Input {
  dev_t device;
  ino_t inode;
  std::string shown;
  std::string folder;  // the real path of its folder, empty when unknown
};
// Noted before any output is resolved, by the thread that resolves the
// outputs: covtool's main thread, or each caller of the Python module.
std::vector<Input>& inputs() {
  thread_local std::vector<Input> noted;
  return noted;
}

// Compares the file itself, so hard links match too. The pointer is good only until the list next
// changes.
const Input* input_at(const struct stat& st) {
  for (const Input& in : inputs()) {
    if (in.device == st.st_dev && in.inode == st.st_ino) return &in;
  }
  return nullptr;
}

std::string real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// What the umask leaves of rw-rw-rw-, the mode open(2) would give a new file.
mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputTarget resolve_output(const std::string& path, const std::string& shown) {
  OutputTarget t{shown, path, folder_of(path), false, new_file_mode()};
  struct stat st {};
  // lstat() looks at the name itself; stat() would follow a link and hide it from the test below.
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return t;  // a new file
    refuse(shown, std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) {
    // Read before realpath() is called, so that the errno tested below is the one realpath() left.
    const std::string to = link_text(path);
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
      if (errno == ENOENT)
        refuse(shown, "it is a symbolic link to '" + to + "', which does not exist");
      if (errno == ELOOP) refuse(shown, "it is a loop of symbolic links");
      refuse(shown, "it is a symbolic link to '" + to + "': " + std::strerror(errno));
    }
    t.path = real.get();
    t.folder = folder_of(t.path);
    // Refills st with the link's target, so that the type test and the mode below concern the file
    // to be replaced, not the link.
    if (stat(t.path.c_str(), &st) != 0) refuse(shown, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
      refuse(shown, "it is a symbolic link to '" + to + "', which is not a regular file");
    }
  } else if (!S_ISREG(st.st_mode)) {
    refuse(shown, "it is not a regular file");
  }
  t.exists = true;
  t.mode = st.st_mode & 07777;
  refuse_output_over_inputs(t);
  return t;
}

void note_input(const std::string& path, const std::string& shown) {
  struct stat st {};
  // A file noted twice keeps the name it was first shown by.
  if (stat(path.c_str(), &st) != 0 || input_at(st)) return;
  inputs().push_back({st.st_dev, st.st_ino, shown, folder_of(real_path(path))});
}

void forget_inputs() { inputs().clear(); }

void refuse_output_over_inputs(const OutputTarget& target) {
  struct stat st {};
  if (!target.exists || stat(target.path.c_str(), &st) != 0) return;
  if (const Input* in = input_at(st)) {
    refuse(target.shown,
           "it is the input file " + in->shown + "; write the output to another file");
  }
}

void refuse_folder_over_inputs(const std::string& folder, const std::string& shown) {
  struct stat top {};
  if (stat(folder.c_str(), &top) != 0) return;  // a new folder holds nothing
  for (const Input& in : inputs()) {
    // The input's own folder and every folder above it.
    for (std::string at = in.folder; at.starts_with("/"); at = folder_of(at)) {
      struct stat st {};
      if (stat(at.c_str(), &st) == 0 && st.st_dev == top.st_dev && st.st_ino == top.st_ino) {
        refuse("the folder " + shown,
               "it holds the input file " + in.shown + "; write the output to another folder");
      }
      // folder_of("/") is "/" again, so the walk would never end without this.
      if (at == "/") break;
    }
  }
}

}  // namespace cov
