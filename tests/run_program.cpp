/*
 * Runs a program through the shell in a fresh temporary folder and gathers its exit status,
 * standard output and standard error. run_program writes the inputs, waits for the shell and reads
 * the results back; file, has_file and files then look into the same folder, which lasts as long
 * as a copy of the ProgramRun does. source_file supplies inputs from the source tree, and
 * missing_tool tells a test whether to skip.
 */
#include "run_program.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace cov::testing {

std::string source_file(const std::string& relative) {
  return read_file(std::string(COV_SOURCE_DIR) + "/" + relative);
}

std::string missing_tool(const std::string& program, const std::string& package) {
  auto runnable = [](const std::filesystem::path& p) { return ::access(p.c_str(), X_OK) == 0; };
  bool found = false;
  if (program.find('/') != std::string::npos) {
    found = runnable(program);
  } else if (const char* path = std::getenv("PATH")) {
    std::istringstream folders(path);
    for (std::string folder; !found && std::getline(folders, folder, ':');) {
      found = !folder.empty() && runnable(std::filesystem::path(folder) / program);
    }
  }
  if (found) return {};
  const std::string name = program.empty() ? package : program;
  return name + " is not installed (Debian " + package + ")";
}

std::string ProgramRun::file(const std::string& name) const {
  return read_file(folder + "/" + name);
}

bool ProgramRun::has_file(const std::string& name) const {
  return access((folder + "/" + name).c_str(), F_OK) == 0;
}

std::vector<std::string> ProgramRun::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ProgramRun run_program(const std::string& program, const std::string& deck,
                       const std::string& cova_lib, const std::string& cova_new,
                       const std::string& shell_setup, const std::string& arguments) {
  std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  pattern += "/covrun.XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  ProgramRun run;
  run.folder = buf.data();
  // A shared_ptr calls its deleter even for a null pointer. The deleter holds its own copy of the
  // path and is set before the first write, so the folder also goes when a later step throws.
  run.removal = std::shared_ptr<void>(nullptr, [folder = run.folder](void*) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  write_file(run.folder + "/deck", deck);
  if (!cova_lib.empty()) write_file(run.folder + "/cova.lib", cova_lib);
  if (!cova_new.empty()) write_file(run.folder + "/cova.new", cova_new);
  // With the setup "ulimit -s 8192" this reads cd 'F' && ulimit -s 8192; 'P' ARGS < deck > listing
  // 2> errors. The redirections cover the program alone, and the unquoted arguments are split into
  // words by the shell.
  std::string command = "cd '" + run.folder + "' && " +
                        (shell_setup.empty() ? "" : shell_setup + "; ") + "'" + program + "' " +
                        arguments + " < deck > listing 2> errors";
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.listing = read_file(run.folder + "/listing");
  run.errors = read_file(run.folder + "/errors");
  return run;
}

}  // namespace cov::testing
