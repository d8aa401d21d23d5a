#pragma once
// A source file that changes while the program copies it, made certain: the change is made through
// the file I/O test seam (platform/base/file_io.h) at a read of the copy, that is after the copy
// opened the file and before it ends. The program's own binary is changed the same way at its
// test-only pause points (platform/test_pause.h) with the same functions.

#include "platform/base/file_io.h"
#include "support/file_times.h"
#include "support/test_environment.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace strovia::test {

// The instant a changed source gets as its modification time: `step` seconds after a fixed time
// far from the present, so that it differs from every time the file had before.
inline std::chrono::system_clock::time_point changedTime(int step) {
  return std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 30) + std::chrono::seconds(step);
}

// Writes `bytes` into `file` in place (the same file, truncated first) and gives it changedTime(step).
inline void rewriteInPlace(const std::filesystem::path& file, const std::string& bytes, int step) {
  writeFile(file, bytes);
  setModificationTime(file.string(), changedTime(step));
}

// Puts a new file with `bytes` under the name `file` by a rename: the file that was there keeps its
// bytes, its size and its modification time.
inline void replaceByRename(const std::filesystem::path& file, const std::string& bytes) {
  const std::filesystem::path fresh = file.string() + ".fresh";
  writeFile(fresh, bytes);
  std::filesystem::rename(fresh, file);
}

// While it lives, `action` runs before each read through the file I/O test seam (the program's
// own reads; the worker threads' reads ahead pass it by), with the number of such reads so far.
class OnEachRead {
 public:
  explicit OnEachRead(std::function<void(int read)> action) {
    fileio::setFaultHook([this, action = std::move(action)](fileio::Operation operation) {
      if (operation == fileio::Operation::Read) action(++reads_);
      return 0;
    });
  }
  ~OnEachRead() { fileio::setFaultHook(nullptr); }
  OnEachRead(const OnEachRead&) = delete;
  OnEachRead& operator=(const OnEachRead&) = delete;

 private:
  int reads_ = 0;
};

// How another program writes to a file while the program reads it.
enum class Write {
  SameSize,  // other bytes of the same length, in place
  Grows,     // bytes appended
  Shrinks,   // cut to three fifths of its size
};

// Writes to `file` as `write` says, for the `step`-th time, and gives it changedTime(step).
inline void writeTo(const std::filesystem::path& file, Write write, int step) {
  const std::uintmax_t size = std::filesystem::file_size(file);
  if (write == Write::SameSize) {
    writeFile(file, std::string(size, static_cast<char>('A' + step % 26)));
  } else if (write == Write::Grows) {
    std::ofstream(file, std::ios::app | std::ios::binary) << std::string(70000, static_cast<char>('a' + step % 26));
  } else {
    std::filesystem::resize_file(file, size * 3 / 5);
  }
  setModificationTime(file.string(), changedTime(step));
}

enum class SourceChange {
  Once,              // at the first read: new bytes of another length
  EveryRead,         // at every read: other bytes of the same length, a new time each time
  ReplacedByRename,  // at the first read: another file renamed over it
};

// While it lives, `file` changes as `change` says when the program reads a file.
class ChangingSource {
 public:
  ChangingSource(std::filesystem::path file, SourceChange change, std::string newBytes)
      : file_(std::move(file)), change_(change), newBytes_(std::move(newBytes)) {
    fileio::setFaultHook([this](fileio::Operation operation) {
      if (operation == fileio::Operation::Read) changeAtRead();
      return 0;
    });
  }
  ~ChangingSource() { fileio::setFaultHook(nullptr); }
  ChangingSource(const ChangingSource&) = delete;
  ChangingSource& operator=(const ChangingSource&) = delete;

  // How many times the file was changed.
  int changes() const { return changes_; }

 private:
  void changeAtRead() {
    if (change_ != SourceChange::EveryRead && changes_ > 0) return;
    ++changes_;
    if (change_ == SourceChange::ReplacedByRename) {
      replaceByRename(file_, newBytes_);
      return;
    }
    std::string bytes = newBytes_;
    if (change_ == SourceChange::EveryRead) bytes.back() = static_cast<char>('a' + changes_ % 26);
    rewriteInPlace(file_, bytes, changes_);
  }

  std::filesystem::path file_;
  SourceChange change_;
  std::string newBytes_;
  int changes_ = 0;
};

}  // namespace strovia::test
