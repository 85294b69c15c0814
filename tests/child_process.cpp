/*
 * Starts a program with fork and exec and follows it to its end. The constructor forks; the child
 * side changes folder, puts its streams in place and execs, and a folder or program that cannot be
 * used shows up as exit status 127. wait_for polls through eventually, and the poll that reaps the
 * process stores its end in ended_. From then on signal and the destructor leave pid_ alone, since
 * the system may give that number to another process.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cov::testing {

namespace {

// In the child, between fork and exec: only async-signal-safe calls. Each
// stream is first put at a descriptor above the standard ones, so that
// setting up one cannot take the place of another.
[[noreturn]] void exec_child(const char* program, const char* folder, const Stream* streams[3]) {
  if (chdir(folder) != 0) _exit(127);
  int source[3];
  for (int k = 0; k < 3; ++k) {
    const Stream& s = *streams[k];
    int fd = -1;
    if (s.kind == Stream::Kind::File) {
      fd = k == 0 ? open(s.name.c_str(), O_RDONLY)
                  : open(s.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(127);
    } else if (s.kind == Stream::Kind::Descriptor) {
      fd = s.fd;
    }
    // F_DUPFD takes the lowest free descriptor from 10 up, so the dup2 calls onto 0, 1 and 2
    // cannot overwrite a source still to be used.
    source[k] = fd < 0 ? -1 : fcntl(fd, F_DUPFD, 10);
  }
  for (int k = 0; k < 3; ++k) {
    if (source[k] < 0) {
      close(k);
    } else if (dup2(source[k], k) < 0) {
      _exit(127);
    }
  }
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  // Ignored signals and the signal mask survive exec, so both are reset or the program could miss
  // a signal sent by the test.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execl(program, program, static_cast<char*>(nullptr));
  _exit(127);
}

Ended ended_of(int raw) {
  Ended e;
  if (WIFEXITED(raw)) e.exit_status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) e.signal = WTERMSIG(raw);
  return e;
}

}  // namespace

Child::Child(const std::string& program, const std::string& folder, Stream in, Stream out,
             Stream err) {
  const Stream* streams[3] = {&in, &out, &err};
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) exec_child(program.c_str(), folder.c_str(), streams);
}

Child::~Child() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
}

void Child::signal(int sig) const {
  if (!ended_) kill(pid_, sig);
}

std::optional<Ended> Child::wait_for(double seconds) {
  if (ended_) return ended_;
  eventually(seconds, [&] {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    ended_ = ended_of(raw);
    return true;
  });
  return ended_;
}

bool eventually(double seconds, const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    // The condition is tried before the clock, so even 0 seconds gives one look.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace cov::testing
