/*
 * Runs a pool of threads that take queued jobs in first-in, first-out order, sharing one mutex and
 * condition variable. The constructor starts up to the requested count through the installable
 * starter and stops at the first std::system_error, recording why. The destructor sets the stop
 * flag, drops queued jobs, wakes every thread and joins them. A process-wide atomic counts threads
 * inside serve, and another holds the override of the default worker count.
 */
#include "platform/zip/compression_workers.h"

#include <atomic>
#include <system_error>

namespace strovia::platform::zip {
namespace {

std::atomic<int> runningThreads{0};
std::atomic<unsigned> workerCountSet{0};

ThreadStarter& threadStarter() {
  // A function-local static is built on first use, so setThreadStarter works before any other
  // static of this file is ready.
  static ThreadStarter starter;
  return starter;
}

}  // namespace

void setThreadStarter(ThreadStarter starter) { threadStarter() = std::move(starter); }

CompressionWorkers::CompressionWorkers(unsigned count) {
  threads_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // A machine out of threads (a process limit, a memory limit) runs the ones it could start.
    try {
      std::function<void()> body = [this] { serve(); };
      // A thread is pushed only once it has started, so count() matches the threads that run.
      threads_.push_back(threadStarter() ? threadStarter()(std::move(body)) : std::thread(std::move(body)));
    } catch (const std::system_error& error) {
      startFailure_ = "only " + std::to_string(threads_.size()) + " of " + std::to_string(count) +
                      " compression threads could be started: " + error.what();
      break;
    }
  }
}

CompressionWorkers::~CompressionWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void CompressionWorkers::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

int CompressionWorkers::liveThreads() { return runningThreads.load(); }

void CompressionWorkers::serve() {
  ++runningThreads;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over queued jobs: a woken thread leaves even if a job was submitted after
      // the destructor cleared the queue.
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
  --runningThreads;
}

void setDefaultWorkerCount(unsigned count) { workerCountSet = count; }

unsigned defaultWorkerCount() {
  if (const unsigned set = workerCountSet.load()) return set;
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency gives 0 when the count is unknown; that case yields 1.
  return count == 0 ? 1 : count;
}

}  // namespace strovia::platform::zip
