#pragma once
// An exclusive advisory lock (flock) on a file that exists already, taken without waiting and held
// until the object goes or the process ends, however it ends. Two runs that append to one archive
// part take it so that only one of them continues the part.
//
// The file is opened without following a symbolic link and is never created. The lock counts
// only while the name still names the locked file: when a file was renamed over it meanwhile (the
// run that held the lock delivered its part), the lock is on a file that no longer has the name,
// and the state says HeldElsewhere.

#include <filesystem>
#include <string>

namespace strovia::platform {

class FileLock {
 public:
  // Acquired: this object holds the lock. HeldElsewhere: another open file holds it, or the name
  // now names another file. Failed: the file cannot be opened or its file system offers no lock.
  enum class State { Acquired, HeldElsewhere, Failed };

  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  // Why the lock was not taken, for HeldElsewhere and Failed.
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  std::string failure_;
};

}  // namespace strovia::platform
