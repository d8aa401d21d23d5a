#pragma once
// The worker threads that compress for one archive object: blocks of a large member and small
// members read ahead of the add. Jobs run in the order they were handed in. Dropping the object
// forgets the jobs not yet begun, lets the running ones end and joins every thread, so nothing
// outlives the archive object.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace strovia::platform::zip {

class CompressionWorkers {
 public:
  explicit CompressionWorkers(unsigned count);
  ~CompressionWorkers();
  CompressionWorkers(const CompressionWorkers&) = delete;
  CompressionWorkers& operator=(const CompressionWorkers&) = delete;

  unsigned count() const { return static_cast<unsigned>(threads_.size()); }
  // Why fewer threads than asked for run (the operating system refused to start one); empty when
  // all run.
  const std::string& startFailure() const { return startFailure_; }
  // Queues `job`; it must not throw (a job reports its own failure in what it fills in).
  void submit(std::function<void()> job);

  // The worker threads of all objects that have not ended yet.
  static int liveThreads();

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::string startFailure_;
};

// Test seam: starts each worker thread. An empty starter (the default) starts a std::thread; a test
// installs one that throws std::system_error, as happens when the operating system cannot make a
// thread.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;
void setThreadStarter(ThreadStarter starter);

// The machine's processor count, at least 1: with 1 the archive compresses on the calling thread
// alone.
unsigned defaultWorkerCount();
// Test seam: the count that defaultWorkerCount gives instead, so that a test of the workers has
// them on a machine of one processor too; 0 (the default) gives the machine's count.
void setDefaultWorkerCount(unsigned count);

}  // namespace strovia::platform::zip
