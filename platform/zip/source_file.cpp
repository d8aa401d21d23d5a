/*
 * Opens a regular file read-only and records its size, time, mode and identity at that moment.
 * read hands out at most that size in bytes. One constructor takes the whole file; the other takes
 * a byte range of it, giving it the current time and a regular-file mode derived from the umask.
 * changedSinceOpened and untouchedSinceOpened compare a fresh fstat against the status saved at
 * open, and stillAtItsPath checks the path by device and inode.
 */
#include "platform/zip/source_file.h"

#include "platform/base/file_io.h"
#include "platform/zip/archive_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strovia::platform::zip {

SourceFile::SourceFile(const std::string& path, Reader reader) : path_(path), reader_(reader) {
  open();
  // unread_ caps every read at the size seen at open, so read returns 0 once that many bytes were
  // given.
  unread_ = size_;
}

SourceFile::SourceFile(const std::string& path, std::uint64_t offset, std::uint64_t length) : path_(path) {
  open();
  const auto refuse = [this](ZipErrc code, const std::string& text) {
    ::close(fd_);
    fd_ = -1;
    throw ZipError(code, text);
  };
  // Written as size_ - offset so the test itself does not add offset and length: with size 100,
  // offset 40 and length 70, 60 < 70 refuses.
  if (size_ < offset || size_ - offset < length) {
    refuse(ZipErrc::SourceChanged, "The file became shorter before it was read (" + std::to_string(size_) + " bytes, " +
                                       std::to_string(offset + length) + " expected): " + path);
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    refuse(ZipErrc::SourceReadError, "Cannot read " + path + ": " + systemErrorText(errno));
  }
  // With umask 022 the mode becomes a regular file with 0644.
  size_ = unread_ = length;
  modified_ = std::time(nullptr);
  mode_ = S_IFREG | (0666 & ~processUmask());
}

void SourceFile::open() {
  const std::string& path = path_;
  // O_NONBLOCK so that opening a FIFO does not wait for a writer; O_NOATIME (allowed only for the
  // file's owner) so that a backup leaves access times alone.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags | O_NOATIME);
  // O_NOATIME fails with EPERM when the caller does not own the file; the open is retried without
  // it.
  if (fd_ < 0 && errno == EPERM) fd_ = ::open(path.c_str(), flags);
  if (fd_ < 0) {
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw ZipError(ZipErrc::SourceNotFound, "File not found: " + path);
    throw ZipError(ZipErrc::SourceReadError, "Cannot open " + path + ": " + systemErrorText(error));
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    int error = errno;
    ::close(fd_);
    fd_ = -1;
    throw ZipError(ZipErrc::SourceReadError, "Cannot read the file information of " + path + ": " + systemErrorText(error));
  }
  // The type is checked only after opening; O_NONBLOCK keeps a FIFO's open from waiting for a
  // writer first.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw ZipError(ZipErrc::SourceNotRegular, "Not a regular file (a folder, device, FIFO or socket): " + path);
  }
  // O_NONBLOCK stays: reading a regular file ignores it on local file systems, and read clears it
  // where a file system answers EAGAIN after all. The read-ahead is widened only where a file is
  // larger than the kernel reads ahead anyway.
  constexpr off_t kSequentialFrom = 256 * 1024;
  if (info.st_size > kSequentialFrom) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  size_ = static_cast<std::uint64_t>(info.st_size);
  modified_ = info.st_mtim.tv_sec;
  mode_ = info.st_mode;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  // The whole status is kept so later fstat results can be compared against it field by field.
  opened_ = info;
}

struct stat SourceFile::statusNow() const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0) {
    throw ZipError(ZipErrc::SourceReadError,
                   "Cannot read the file information of " + path_ + ": " + systemErrorText(errno));
  }
  return now;
}

bool SourceFile::changedSinceOpened() const { return fileio::writtenSince(opened_, statusNow()); }

bool SourceFile::untouchedSinceOpened() const {
  const struct stat now = statusNow();
  // With the same number of names, a status-change time that differs counts as written.
  return now.st_nlink == opened_.st_nlink && !fileio::writtenSince(opened_, now);
}

bool SourceFile::stillAtItsPath() const {
  struct stat now {};
  // Uses stat on the path, not the descriptor, so a file replaced at its path (a new inode) reads
  // as false.
  return ::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

mode_t processUmask() {
  // Reads the umask from /proc rather than calling umask(), which would change it; 022 is used
  // when the file or its "Umask:" line is missing.
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return 022;
  char line[256];
  unsigned value = 022;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "Umask: %o", &value) == 1) break;
  }
  std::fclose(status);
  return static_cast<mode_t>(value & 0777);
}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SourceFile::takeDataReadByWorker() {
  // Data a worker already read still passes the same injected read fault as read does, for adds
  // only.
  if (int fault = reader_ == Reader::Add ? fileio::injectedFault(fileio::Operation::Read) : 0) {
    throw ZipError(ZipErrc::SourceReadError, "Cannot read " + path_ + ": " + systemErrorText(fault));
  }
}

std::size_t SourceFile::read(void* buffer, std::size_t length) {
  // At the end, length is 0 and no system call is made, so 0 comes back; callers take 0 to mean
  // the file became shorter.
  length = static_cast<std::size_t>(std::min<std::uint64_t>(length, unread_));
  for (;;) {
    if (int fault = reader_ == Reader::Add ? fileio::injectedFault(fileio::Operation::Read) : 0) {
      throw ZipError(ZipErrc::SourceReadError, "Cannot read " + path_ + ": " + systemErrorText(fault));
    }
    ssize_t n = length == 0 ? 0 : ::read(fd_, buffer, length);
    if (n >= 0) {
      unread_ -= static_cast<std::uint64_t>(n);
      if (watcher_ && n > 0) watcher_(static_cast<const unsigned char*>(buffer), static_cast<std::size_t>(n));
      return static_cast<std::size_t>(n);
    }
    // Clears O_NONBLOCK and tries again when a file system answers EAGAIN; if fcntl fails, the
    // error falls through to the check below.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) == 0) continue;
    // EINTR simply repeats the read.
    if (errno != EINTR) throw ZipError(ZipErrc::SourceReadError, "Cannot read " + path_ + ": " + systemErrorText(errno));
  }
}

}  // namespace strovia::platform::zip
