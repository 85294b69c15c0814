// Output files written through temporary files: any number of them may be
// open for writing and waiting for their commit at once, and a signal then
// removes every one of them.
#include "runtime/atomic_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/output_target.hpp"
#include "runtime/temporary_files.hpp"
#include "scratch_folder.hpp"

namespace cov {
namespace {

using testing::ScratchFolder;

constexpr int kFiles = 3000;  // more than the descriptors a process usually may hold

std::string name_of(int k) { return "file" + std::to_string(k); }

// Writes kFiles files and keeps them all waiting for their commit, with at
// most 64 descriptors open.
std::vector<std::unique_ptr<AtomicFile>> many_waiting_files(const ScratchFolder& folder) {
  const rlimit few{64, 64};
  if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(90);
  std::vector<std::unique_ptr<AtomicFile>> files;
  for (int k = 0; k < kFiles; ++k) {
    const std::string path = folder / name_of(k);
    files.push_back(std::make_unique<AtomicFile>(resolve_output(path, path)));
    std::fputs(name_of(k).c_str(), files.back()->file());
    files.back()->close(AtomicFile::Sync::No);
  }
  return files;
}

// Runs `body` in a child process and returns its wait status.
template <class Body>
int in_child(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(AtomicFile, ThousandsWaitForTheirCommitWithoutHoldingDescriptors) {
  ScratchFolder folder;
  const int status = in_child([&] {
    std::vector<std::unique_ptr<AtomicFile>> files = many_waiting_files(folder);
    for (auto& f : files) f->commit(AtomicFile::Sync::No);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> names = folder.names();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kFiles));  // no temporary file left
  for (int k : {0, 1234, kFiles - 1}) EXPECT_EQ(folder.read(name_of(k)), name_of(k));
}

TEST(AtomicFile, ASignalRemovesEveryTemporaryFileThatWaitsForItsCommit) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchFolder folder;
    folder.write("file7", "earlier");
    const int status = in_child([&] {
      remove_temporaries_on_signals();
      std::vector<std::unique_ptr<AtomicFile>> files = many_waiting_files(folder);
      raise(sig);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"file7"});
    EXPECT_EQ(folder.read("file7"), "earlier");
  }
}

}  // namespace
}  // namespace cov
