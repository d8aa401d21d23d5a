#include "platform/base/parallel_batch.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace strovia {
namespace {

// Indices a thread takes at a time: few enough that no thread is left with a long tail of them.
constexpr std::size_t kIndicesTaken = 16;

constexpr unsigned kMostHelpers = 3;

unsigned processorCount() { return std::max(1U, std::thread::hardware_concurrency()); }

// The processors that nothing runs on just now, the caller's own taken: the running count of
// /proc/loadavg ("0.52 0.58 0.59 3/613 12345") holds the caller. On a machine whose processors
// are all busy, helpers would only take turns with the caller and keep it waiting for their
// last jobs. Where the count cannot be read, every processor but the caller's counts as free.
unsigned freeProcessors() {
  const unsigned processors = processorCount();
  std::ifstream loadavg("/proc/loadavg");
  double average = 0;
  unsigned running = 0;
  if (!(loadavg >> average >> average >> average >> running) || running == 0) return processors - 1;
  return running >= processors ? 0 : processors - running;
}

}  // namespace

ParallelBatch::ParallelBatch(Helpers helpers) : helpers_(helpers) {}

ParallelBatch::~ParallelBatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ParallelBatch::run(std::size_t count, std::size_t smallestShared, const std::function<void(std::size_t)>& job) {
  unsigned helpers = 0;
  if (count >= smallestShared) {
    helpers = helpers_ == Helpers::Always ? kMostHelpers : std::min(kMostHelpers, freeProcessors());
  }
  // The threads start before the batch is there to take: a thread that cannot be started fails
  // the call before any job has run.
  while (threads_.size() < helpers) threads_.emplace_back([this] { serve(); });
  const Batch batch{count, &job};
  {
    std::lock_guard lock(mutex_);
    batch_ = batch;
    next_ = 0;
    helpersAllowed_ = helpers;
    helpersJoined_ = 0;
    failure_ = nullptr;
    ++batches_;
  }
  if (helpers > 0) wake_.notify_all();
  // The caller takes indices as each thread does; without helpers it takes them all, and a failed
  // job ends its batch no sooner.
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
      // A thread that wakes after its batch has ended finds none; one past the batch's helpers
      // waits for the next.
      if (!batch_.job || helpersJoined_ >= helpersAllowed_) continue;
      batch = batch_;
      ++helpersJoined_;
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
