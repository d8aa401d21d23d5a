/*
 * Wraps one descriptor for the archive code: the constructor creates or opens the file, refuses
 * anything but a regular file and records its device, inode and size at opening. Reads and writes
 * are positioned and loop until the whole length is done, retrying EINTR and consulting fileio's
 * injected faults on each pass. Each failure goes through fail, which throws a ZipError naming the
 * step, the path and the system's reason. close releases the descriptor so that a late write
 * failure can still be raised, whereas the destructor closes it silently.
 */
#include "platform/zip/archive_file.h"

#include "platform/base/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strovia::platform::zip {

// The text is copied into the returned string before the buffer goes out of scope.
std::string systemErrorText(int error) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in `buffer`.
  return strerror_r(error, buffer, sizeof buffer);
}

ArchiveFile::ArchiveFile(const std::string& path, Mode mode) : path_(path) {
  if (mode == Mode::CreateNew) {
    // An old file or link of that name goes first and the new file is created exclusively, so a
    // link planted there is never followed. Mode 0600: an archive holds backup data.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      // ENOENT only means there was nothing to remove.
      fail(ZipErrc::CannotCreateArchive, "Cannot replace the old file at", errno);
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) fail(ZipErrc::CannotCreateArchive, "Cannot create the archive", errno);
    writable_ = true;
  } else {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) {
      writable_ = true;
    } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
      // Writing refused: the file is opened read-only and writable_ stays false.
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ < 0) fail(ZipErrc::CannotOpenArchive, "Cannot open the archive", errno);
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    // The destructor does not run when the constructor throws, so the descriptor is closed here
    // first; errno is saved before close can change it.
    int error = errno;
    ::close(fd_);
    fd_ = -1;
    fail(ZipErrc::CannotOpenArchive, "Cannot read the archive's file information", error);
  }
  // Closed here for the same reason before the throw.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw ZipError(ZipErrc::NotAnArchive, "Not a ZIP archive (not a regular file): " + path);
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  initialSize_ = static_cast<std::uint64_t>(info.st_size);
}

ArchiveFile::~ArchiveFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ArchiveFile::fail(ZipErrc code, const std::string& step, int error) const {
  throw ZipError(code, step + " " + path_ + ": " + systemErrorText(error));
}

void ArchiveFile::readExactly(std::uint64_t offset, void* buffer, std::size_t length, const char* what) const {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    if (int fault = fileio::injectedFault(fileio::Operation::Read)) {
      fail(ZipErrc::ArchiveReadError, std::string("Cannot read the ") + what + " of", fault);
    }
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(ZipErrc::ArchiveReadError, std::string("Cannot read the ") + what + " of", errno);
    }
    // End of file before the record is whole: 30 bytes at offset 100 of a 110-byte file read 10,
    // then 0, and report 20 bytes missing at offset 110.
    if (n == 0) {
      throw ZipError(ZipErrc::ArchiveReadError, std::string("The archive ends inside the ") + what + " (" +
                                                    std::to_string(length - done) + " bytes missing at offset " +
                                                    std::to_string(offset + done) + "): " + path_);
    }
    done += static_cast<std::size_t>(n);
  }
}

void ArchiveFile::writeAll(std::uint64_t offset, const void* data, std::size_t length) {
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < length) {
    if (int fault = fileio::injectedFault(fileio::Operation::Write)) {
      fail(ZipErrc::ArchiveWriteError, "Cannot write to the archive", fault);
    }
    ssize_t n = ::pwrite(fd_, in + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(ZipErrc::ArchiveWriteError, "Cannot write to the archive", errno);
    }
    // A write of nothing would loop forever, so it is reported as a full disk.
    if (n == 0) fail(ZipErrc::ArchiveWriteError, "Cannot write to the archive", ENOSPC);
    // Close flushes the archive (unless flushing is off): the disk starts on it every 8 MiB meanwhile.
    if (writeback_.due(static_cast<std::size_t>(n)) && flushing_) fileio::startWriteback(fd_);
    done += static_cast<std::size_t>(n);
  }
}

void ArchiveFile::truncate(std::uint64_t length) {
  // Retried on EINTR; any other error throws.
  while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) fail(ZipErrc::ArchiveWriteError, "Cannot set the length of the archive", errno);
  }
}

void ArchiveFile::sync() {
  if (!flushing_) return;
  // EINVAL and EROFS mark a file that cannot be synced at all and are not counted as failures.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    fail(ZipErrc::ArchiveWriteError, "Cannot flush the archive to disk", errno);
  }
}

void ArchiveFile::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  // Cleared before the call so the destructor never closes it again, even when close throws; EINTR
  // is not raised, as on Linux the descriptor is released anyway.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(ZipErrc::ArchiveWriteError, "Cannot close the archive", errno);
}

}  // namespace strovia::platform::zip
