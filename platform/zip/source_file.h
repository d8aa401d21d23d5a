#pragma once
// A file being added: opened without blocking on FIFOs or devices, accepted only when it is a
// regular file, then read front to back in blocks.

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace strovia::platform::zip {

class SourceFile {
 public:
  // Raises SourceNotFound, SourceNotRegular or SourceReadError.
  explicit SourceFile(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return size_; }
  std::time_t modified() const { return modified_; }
  mode_t mode() const { return mode_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

  // Reads up to `length` bytes; 0 at the end of the file. Raises SourceReadError.
  std::size_t read(void* buffer, std::size_t length);

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::time_t modified_ = 0;
  mode_t mode_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace strovia::platform::zip
