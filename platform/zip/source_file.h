#pragma once
// A file being added: opened without blocking on FIFOs or devices, accepted only when it is a
// regular file, then read front to back in blocks; or a byte range of such a file, which is added
// as a file holding just those bytes, made at that moment, would be.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace strovia::platform::zip {

class SourceFile {
 public:
  // Who reads: the add itself, or a worker compressing ahead of it (which sees no injected faults:
  // a test's fault is meant for the add, and a worker's failure only sends the file to the add).
  enum class Reader { Add, Worker };

  // Raises SourceNotFound, SourceNotRegular or SourceReadError.
  explicit SourceFile(const std::string& path, Reader reader = Reader::Add);
  // Bytes [offset, offset + length) of the file at `path`, read by the add. Its time is now and its
  // mode that of a new file (read and write as the umask allows), as a file written out of the
  // range now would have. Raises as above, and SourceChanged when the file ends before the range.
  SourceFile(const std::string& path, std::uint64_t offset, std::uint64_t length);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return size_; }
  std::time_t modified() const { return modified_; }
  mode_t mode() const { return mode_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  // Whether the open file was written to since it was opened (fileio::writtenSince): a file
  // replaced by a rename or deleted meanwhile keeps its bytes and is not. Raises SourceReadError.
  [[nodiscard]] bool changedSinceOpened() const;
  // Whether the open file is as it was opened: not written to, and no name of it added, removed
  // or renamed (deleted, renamed, or replaced by a rename, it has one name less or another
  // status-change time). One status of the open file, as changedSinceOpened. Raises
  // SourceReadError.
  [[nodiscard]] bool untouchedSinceOpened() const;
  // Whether `path` still names the open file (not deleted, renamed or replaced meanwhile): reads
  // the path's status.
  [[nodiscard]] bool stillAtItsPath() const;

  // Reads up to `length` bytes; 0 at the end of the file (of the range). Raises SourceReadError.
  std::size_t read(void* buffer, std::size_t length);
  // Sees every byte read, once and in order, as it is read.
  void watchReads(std::function<void(const unsigned char* data, std::size_t size)> watcher) {
    watcher_ = std::move(watcher);
  }
  // The add takes the file's data as a worker read it: a read fault injected by a test strikes
  // here, as it would on the add's own first read. Raises SourceReadError.
  void takeDataReadByWorker();
  // The add takes over the file a worker opened and read.
  void handOverToAdd() { reader_ = Reader::Add; }

 private:
  void open();
  struct stat statusNow() const;

  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::time_t modified_ = 0;
  mode_t mode_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  struct stat opened_ {};
  Reader reader_ = Reader::Add;
  std::uint64_t unread_ = 0;  // bytes of the range not read yet
  std::function<void(const unsigned char*, std::size_t)> watcher_;
};

// The process's umask, read without changing it (umask() can only be read by setting it, which
// would race with other threads creating files).
mode_t processUmask();

}  // namespace strovia::platform::zip
