#pragma once
// The lock that keeps one instance of the program running per user and program folder: an
// exclusive advisory lock (flock) on a file, taken without waiting and held until the lock object
// is destroyed or the process ends, however it ends, so a crashed instance never leaves a stale
// lock behind. The file itself is only the anchor; its presence means nothing.
//
// The descriptor is closed on exec, so a program that the backup starts (and that may outlive it)
// never inherits the lock.
//
// The same lock serves a run's temporary folder (its lock file) and an archive part that a run
// continues (`existingOnly`: the part is never created, and the lock counts only while its name
// still names the locked file; when a file was renamed over it meanwhile, because the run that
// held the lock delivered its part, the state is HeldElsewhere).

#include <filesystem>
#include <string>

namespace strovia::platform {

class InstanceLock {
 public:
  enum class State { Acquired, HeldElsewhere, Failed };

  // Opens (creating it with mode 0600 unless `existingOnly`) and tries to lock `file` once. A
  // symbolic link in its place is not followed (Failed), nor is a file system without locks.
  explicit InstanceLock(const std::filesystem::path& file, bool existingOnly = false);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // Why the lock could not be taken, for HeldElsewhere (where known) and Failed.
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  std::string failure_;
};

}  // namespace strovia::platform
