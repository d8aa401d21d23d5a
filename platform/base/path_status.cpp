#include "platform/base/path_status.h"

#include <algorithm>
#include <cerrno>

namespace strovia {
namespace {

// A smaller batch is read by the caller alone: waking the threads costs more than it saves.
constexpr std::size_t kSmallestSharedBatch = 64;
// Paths a thread takes at a time.
constexpr std::size_t kShare = 32;

unsigned readerThreads() {
  const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
  return std::min(3U, processors - 1);
}

}  // namespace

PathStatus readPathStatus(const std::string& path) {
  PathStatus read;
  if (::stat(path.c_str(), &read.status) == 0) return read;
  read.error = errno;
  if (read.error == ENOENT || read.error == ENOTDIR) read.linkOnly = ::lstat(path.c_str(), &read.status) == 0;
  return read;
}

PathStatusReader::PathStatusReader() = default;

PathStatusReader::~PathStatusReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void PathStatusReader::read(const std::vector<const std::string*>& paths, std::vector<PathStatus>& statuses) {
  statuses.resize(paths.size());
  const unsigned threads = readerThreads();
  if (paths.size() < kSmallestSharedBatch || threads == 0) {
    for (std::size_t i = 0; i < paths.size(); ++i) statuses[i] = readPathStatus(*paths[i]);
    return;
  }
  const Batch batch{&paths, &statuses};
  {
    std::lock_guard lock(mutex_);
    batch_ = batch;
    next_ = 0;
    ++batches_;
  }
  while (threads_.size() < threads) threads_.emplace_back([this] { serve(); });
  wake_.notify_all();
  readShare(batch);
  std::unique_lock lock(mutex_);
  // Every path is taken; the threads still reading finish their share before the batch ends.
  done_.wait(lock, [&] { return reading_ == 0; });
  batch_ = Batch{};
}

void PathStatusReader::serve() {
  std::uint64_t seen = 0;
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || batches_ != seen; });
      if (stopping_) return;
      seen = batches_;
      // A thread that wakes after its batch has ended finds none.
      if (!batch_.paths) continue;
      batch = batch_;
      ++reading_;
    }
    readShare(batch);
    {
      std::lock_guard lock(mutex_);
      --reading_;
    }
    done_.notify_one();
  }
}

void PathStatusReader::readShare(const Batch& batch) {
  const std::size_t count = batch.paths->size();
  for (;;) {
    std::size_t first = 0;
    {
      std::lock_guard lock(mutex_);
      first = next_;
      next_ = std::min(count, next_ + kShare);
    }
    if (first >= count) return;
    const std::size_t end = std::min(count, first + kShare);
    for (std::size_t i = first; i < end; ++i) (*batch.statuses)[i] = readPathStatus(*(*batch.paths)[i]);
  }
}

}  // namespace strovia
