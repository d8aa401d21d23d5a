#pragma once
// Small and middle-sized files compressed on the worker threads before the run adds them. The run
// names the files it is about to add, in the order it will add them; workers read and deflate
// them into memory, in that order and within a byte budget, and keep each file they prepared open
// (up to a quarter of the process's open-file limit), so the add opens it no second time. The add
// takes the prepared data only when the file is still the one that was read and the one found at
// its path, and the level is the same; otherwise the add opens and compresses the file itself, so
// every failure is met, and reported, by the add as before. A worker that cannot read a file
// simply leaves it to the add.
//
// Whether the file is still the one read is asked of the open file, once at the take: it was not
// written to from the worker's open to the end of its read nor up to the take, and no name of it
// was added, removed or renamed since the open (SourceFile::untouchedSinceOpened), so a file
// deleted, renamed or replaced by a rename meanwhile is left to the add. Which file is at the path
// is answered by a status of the path that the caller holds: the backup run's walk reads each
// file's status before it names the file (older than the worker's open), and afresh where it holds
// none any more (newer than the open). Either way the open file must be the file that status
// describes (the same device and inode), so that the file stored is the one whose status the run
// records; a file deleted or replaced by a rename after an older status was read shows in the open
// file itself (it lost a name), and one whose folder was renamed away after it is stored as the
// walk found it. Without such a status the path is read at the take (SourceFile::stillAtItsPath).

#include "platform/zip/source_file.h"
#include "platform/zip_archive.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace strovia::platform::zip {

class CompressionWorkers;

// A file's deflated data, as a worker made it.
struct PreparedMember {
  std::shared_ptr<SourceFile> source;  // the file as the worker opened it, still open
  int level = 0;
  std::uint32_t crc = 0;
  std::vector<unsigned char> data;
};

class CompressedAhead {
 public:
  // Files up to this size are compressed ahead whole; larger ones are compressed by the add, in
  // pieces on the workers.
  static constexpr std::uint64_t kLargestFile = 1 << 20;
  // The most memory the read and prepared files take at once.
  static constexpr std::size_t kBudget = 32u << 20;

  explicit CompressedAhead(CompressionWorkers& workers, std::size_t budget = kBudget);
  // How many prepared files are kept open for their adds at most: a quarter of the process's
  // open-file limit, which leaves most descriptors to the add and everything else, at most 1024.
  static std::size_t mostHeldOpen();
  // Discards what is prepared; the workers drop what they are compressing when they are done.
  ~CompressedAhead();
  CompressedAhead(const CompressedAhead&) = delete;
  CompressedAhead& operator=(const CompressedAhead&) = delete;

  // More files the run adds next, in order, at `level`, after those named before (a file named
  // already is not named again).
  void add(const std::vector<std::string>& paths, int level);
  // Drops every named and prepared file (the run stopped).
  void discard();
  // The prepared member of `path`, when a worker compressed it at `level`, its open file is
  // untouched since it was opened and it is the file `found` at the path, or without `found` the
  // file the path names now (see above); its source is then the add's to read no further. Waits
  // for a worker that is compressing it; a file no worker has begun is left to the caller. Files
  // named before `path` and not taken are dropped.
  std::optional<PreparedMember> take(const std::string& path, int level,
                                     const std::optional<ZipFileFound>& found = std::nullopt);

  // For tests: bytes held or reserved now, and files prepared so far.
  std::size_t bytesHeld() const;
  std::size_t preparedCount() const;
  // For tests: waits until `count` files were prepared so far (true), at most for `limit` (false).
  bool waitUntilPrepared(std::size_t count, std::chrono::milliseconds limit) const;
  // Files named so far (a file named again after it was taken or dropped counts again).
  std::size_t namedCount() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace strovia::platform::zip
