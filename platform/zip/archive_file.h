#pragma once
// The archive's file: positioned reads and writes on one descriptor, each failure raised as a
// ZipError that names the archive, the step and the operating system's reason.

#include "platform/base/file_io.h"
#include "platform/zip_archive.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace strovia::platform::zip {

class ArchiveFile {
 public:
  enum class Mode { CreateNew, OpenExisting };

  // CreateNew replaces a file at `path` with an empty one; OpenExisting opens it for reading and
  // writing, or for reading only when writing is not allowed.
  ArchiveFile(const std::string& path, Mode mode);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }
  int fd() const { return fd_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // The file's size when it was opened.
  std::uint64_t initialSize() const { return initialSize_; }

  // Reads exactly `length` bytes at `offset`; `what` names the record for the error text.
  void readExactly(std::uint64_t offset, void* buffer, std::size_t length, const char* what) const;
  // Writes all `length` bytes at `offset`.
  void writeAll(std::uint64_t offset, const void* data, std::size_t length);
  void truncate(std::uint64_t length);
  // Flushes the file's data to the disk; nothing when flushing is off.
  void sync();
  // Whether sync flushes, and the disk is started on the data every 8 MiB while it is written
  // (on by default).
  void setFlushing(bool on) { flushing_ = on; }
  // Closes the descriptor, raising when the operating system reports a late write failure.
  void close();

 private:
  [[noreturn]] void fail(ZipErrc code, const std::string& step, int error) const;

  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t initialSize_ = 0;
  fileio::WritebackPacer writeback_;
  bool flushing_ = true;
};

// The operating system's text for an errno value.
std::string systemErrorText(int error);

}  // namespace strovia::platform::zip
