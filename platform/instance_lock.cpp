/*
 * Takes the per-instance flock without waiting and keeps its descriptor open only while the lock
 * is held, so the destructor's close is what releases it; every other outcome closes the file at
 * once and leaves a reason in failure_.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace strovia::platform {

InstanceLock::InstanceLock(const std::filesystem::path& file, bool existingOnly) {
  fd_ = ::open(file.c_str(), O_RDWR | (existingOnly ? 0 : O_CREAT) | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    failure_ = "cannot open the instance lock " + file.string() + ": " + std::strerror(errno);
    return;
  }
  int result;
  // flock interrupted by a signal is retried, so only a real refusal or error counts.
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    // The name must still name the file that was locked.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd_, &locked) == 0 && ::lstat(file.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino) {
      state_ = State::Acquired;
      return;
    }
    // Locked, but the name now points to another file, so this lock guards nothing.
    state_ = State::HeldElsewhere;
    failure_ = "another run replaced " + file.string() + " meanwhile";
  } else if (errno == EWOULDBLOCK) {
    state_ = State::HeldElsewhere;
    failure_ = "another run holds the lock of " + file.string();
  } else {
    failure_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
  }
  ::close(fd_);
  // Marks the descriptor closed so the destructor does not close it again.
  fd_ = -1;
}

InstanceLock::~InstanceLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace strovia::platform
