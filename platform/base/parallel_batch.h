#pragma once
// Runs one job for each index of a batch on a few threads of its own and the caller's, for work
// that spends its time in the kernel, one system call after another (the statuses of thousands of
// files, the listings of many folders). Each index is run once, by one thread; a job writes only
// its own index's result, so the results are the same as of a run one by one.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace strovia {

class ParallelBatch {
 public:
  // Whether a batch takes only as many threads as there are free processors (the program), or
  // all its threads whatever the machine has and runs, one processor too (the tests of the batch
  // itself).
  enum class Helpers { WhileProcessorsAreFree, Always };
  explicit ParallelBatch(Helpers helpers = Helpers::WhileProcessorsAreFree);
  ~ParallelBatch();
  ParallelBatch(const ParallelBatch&) = delete;
  ParallelBatch& operator=(const ParallelBatch&) = delete;

  // Runs job(i) for each i below `count` and returns when every one has returned. A batch smaller
  // than `smallestShared` runs on the caller alone: waking the threads would cost more than it
  // saves; so does one while every processor is busy, and a batch takes no more threads than
  // there are free processors. The threads start at the first shared batch. Shared or not, every
  // index runs, and the first exception a job throws is thrown here once the batch has ended. One
  // caller at a time.
  void run(std::size_t count, std::size_t smallestShared, const std::function<void(std::size_t)>& job);

 private:
  struct Batch {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* job = nullptr;
  };
  void serve();
  void runShare(const Batch& batch);

  const Helpers helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  Batch batch_;
  std::size_t next_ = 0;         // the batch's next index not yet taken
  unsigned helpersAllowed_ = 0;  // threads that may join the batch
  unsigned helpersJoined_ = 0;
  unsigned running_ = 0;         // threads at work on the batch
  std::uint64_t batches_ = 0;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

}  // namespace strovia
