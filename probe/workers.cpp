#include "probe/workers.hpp"

#include <new>
#include <system_error>

#include "runtime/program.hpp"

namespace cov::probe {

Workers::Workers(int wanted) {
  // As many as the system gives: a process short of memory or of threads
  // may get fewer, or none, and then runs the jobs itself (push). Their
  // stacks leave room under a memory limit for what the jobs allocate.
  const int threads = threads_that_fit(wanted);
  try {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { run(); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

Workers::~Workers() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Workers::push(std::function<void()> job) {
  if (threads_.empty()) {
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void Workers::run() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return ending_ || !queue_.empty(); });
      if (queue_.empty()) return;  // ending, nothing left
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();  // a packaged task: what it throws goes to its future
  }
}

}  // namespace cov::probe
