#include "platform/base/parallel_batch.h"

#include <algorithm>
#include <utility>

namespace strovia {
namespace {

// Indices a thread takes at a time: few enough that no thread is left with a long tail of them.
constexpr std::size_t kIndicesTaken = 16;

unsigned helperThreads() {
  const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
  return std::min(3U, processors - 1);
}

}  // namespace

ParallelBatch::ParallelBatch() = default;

ParallelBatch::~ParallelBatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ParallelBatch::run(std::size_t count, std::size_t smallestShared, const std::function<void(std::size_t)>& job) {
  const unsigned helpers = helperThreads();
  if (count < smallestShared || helpers == 0) {
    for (std::size_t i = 0; i < count; ++i) job(i);
    return;
  }
  const Batch batch{count, &job};
  {
    std::lock_guard lock(mutex_);
    batch_ = batch;
    next_ = 0;
    failure_ = nullptr;
    ++batches_;
  }
  while (threads_.size() < helpers) threads_.emplace_back([this] { serve(); });
  wake_.notify_all();
  runShare(batch);
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    // Every index is taken; the threads still at work finish theirs before the batch ends.
    done_.wait(lock, [&] { return running_ == 0; });
    batch_ = Batch{};
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void ParallelBatch::serve() {
  std::uint64_t seen = 0;
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || batches_ != seen; });
      if (stopping_) return;
      seen = batches_;
      // A thread that wakes after its batch has ended finds none.
      if (!batch_.job) continue;
      batch = batch_;
      ++running_;
    }
    runShare(batch);
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    done_.notify_one();
  }
}

void ParallelBatch::runShare(const Batch& batch) {
  for (;;) {
    std::size_t first = 0;
    {
      std::lock_guard lock(mutex_);
      first = next_;
      next_ = std::min(batch.count, next_ + kIndicesTaken);
    }
    if (first >= batch.count) return;
    const std::size_t end = std::min(batch.count, first + kIndicesTaken);
    for (std::size_t i = first; i < end; ++i) {
      try {
        (*batch.job)(i);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
    }
  }
}

}  // namespace strovia
