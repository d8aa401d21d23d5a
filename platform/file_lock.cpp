#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace strovia::platform {

FileLock::FileLock(const std::filesystem::path& file) {
  // Opened for writing as well: some network file systems lend an exclusive lock only then.
  fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) {
    failure_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return;
  }
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    state_ = error == EWOULDBLOCK ? State::HeldElsewhere : State::Failed;
    failure_ = (error == EWOULDBLOCK ? "another run holds the lock of " : "cannot lock ") + file.string() +
               (error == EWOULDBLOCK ? std::string() : ": " + std::string(std::strerror(error)));
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // The name must still name the file that was locked.
  struct stat locked {};
  struct stat named {};
  if (::fstat(fd_, &locked) != 0 || ::lstat(file.c_str(), &named) != 0 || locked.st_dev != named.st_dev ||
      locked.st_ino != named.st_ino) {
    state_ = State::HeldElsewhere;
    failure_ = "another run replaced " + file.string() + " meanwhile";
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::Acquired;
}

FileLock::~FileLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace strovia::platform
