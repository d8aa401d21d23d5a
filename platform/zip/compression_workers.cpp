#include "platform/zip/compression_workers.h"

#include <atomic>

namespace strovia::platform::zip {
namespace {

std::atomic<int> runningThreads{0};

}  // namespace

CompressionWorkers::CompressionWorkers(unsigned count) {
  threads_.reserve(count);
  for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { serve(); });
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
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
  --runningThreads;
}

unsigned defaultWorkerCount() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

}  // namespace strovia::platform::zip
