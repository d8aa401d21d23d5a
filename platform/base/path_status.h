#pragma once
// The status of a path as the program's attribute reading takes it, one at a time or many at once.
// A walk over thousands of files spends much of its time in stat(): a batch is read on a few
// threads, each status in its own slot, so the result is the same as reading them one by one.

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace strovia {

// What stat() said of a path (links followed). Where it says the path is missing (ENOENT,
// ENOTDIR), the entry's own status without following a link: `linkOnly` for a link whose target
// is missing, neither for a path that is not there at all.
struct PathStatus {
  int error = 0;  // errno of stat(); 0: `status` is the followed status
  bool linkOnly = false;
  struct ::stat status {};
};

PathStatus readPathStatus(const std::string& path);

// Reads the statuses of many paths on a few threads of its own, started at the first batch large
// enough to share. One caller at a time.
class PathStatusReader {
 public:
  PathStatusReader();
  ~PathStatusReader();
  PathStatusReader(const PathStatusReader&) = delete;
  PathStatusReader& operator=(const PathStatusReader&) = delete;

  // The status of each of `paths`, in their order, into `statuses`.
  void read(const std::vector<const std::string*>& paths, std::vector<PathStatus>& statuses);

 private:
  struct Batch {
    const std::vector<const std::string*>* paths = nullptr;
    std::vector<PathStatus>* statuses = nullptr;
  };
  void serve();
  void readShare(const Batch& batch);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  Batch batch_;
  std::size_t next_ = 0;      // the batch's next path not yet taken by a thread
  unsigned reading_ = 0;      // threads at work on the batch
  std::uint64_t batches_ = 0;
  bool stopping_ = false;
};

}  // namespace strovia
