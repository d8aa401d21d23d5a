#pragma once
// Plain POSIX file access for code that must tell a read error from the end of a file and must
// never leave a half-written file in place of a good one.
//
// Every read, write and rename made through these helpers passes one test seam, so tests can make
// the n-th of them fail (tests/support/failing_io.h) and check that the caller reports the failure
// and keeps the old data.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace strovia::fileio {

enum class Operation {
  Read,
  Write,
  Rename,
  // The two ways of renaming without replacing that a file system may refuse (see
  // renameWithoutReplacing): a hook that answers EINVAL or EPERM makes the program fall back.
  ExclusiveRename,
  HardLink,
  // The flush of a whole file system (FileSystemFlush).
  Sync,
  // The flush of a folder, which makes the names renamed into it durable (syncFolder).
  FolderSync,
  // The flush of a file's data (File::sync).
  FileSync,
  // The close of a file written in blocks, which can carry a delayed write error (the run log).
  Close,
};

// Test seam: called before each read, write and rename; a non-zero errno value makes that
// operation fail with it. An empty hook (the default) lets everything through.
using FaultHook = std::function<int(Operation)>;
// The hook's answer to a write (File::writeAll, ReplacingFile::write) that lets it through with its
// last byte changed: a medium that keeps other bytes than it was given, which only a comparison
// after the copy can catch.
constexpr int kChangedWrite = -1;
void setFaultHook(FaultHook hook);

// The errno value the hook asks for on this operation (0: none). For code that makes its own
// system calls (positioned reads and writes, calls relative to a folder descriptor) and calls this
// just before each of them, so that it fails through the same seam.
int injectedFault(Operation operation);

// While one lives on a thread, no fault is injected there. Work that the program does ahead on
// worker threads (and the caller's share of it) runs under one: a test's faults are meant for the
// run's own steps, which meet them when they take that work, and the hook serves one thread.
class WithoutInjectedFaults {
 public:
  WithoutInjectedFaults();
  ~WithoutInjectedFaults();
  WithoutInjectedFaults(const WithoutInjectedFaults&) = delete;
  WithoutInjectedFaults& operator=(const WithoutInjectedFaults&) = delete;

 private:
  bool before_;
};

// Whether a file whose status was `opened` when it was opened and is `now` was written to in
// between: its size, modification time or status-change time differ. A file whose number of names
// changed (replaced by a rename, or deleted) got a new status-change time from that alone, which
// then tells nothing: its bytes are as they were while its size and modification time are.
[[nodiscard]] bool writtenSince(const struct ::stat& opened, const struct ::stat& now);

// An open file descriptor, closed on destruction. Failures throw std::system_error whose text
// names the file.
class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // An existing regular file, read-only. A missing file is an error, never created; a folder, FIFO,
  // socket or device is refused without being read.
  static File openForReading(const std::filesystem::path& path);
  // A new file at `path`; a file or link of that name is removed first, and the new one is created
  // exclusively, so a link planted there is never followed. `mode` is filtered by the umask.
  static File createFresh(const std::filesystem::path& path, unsigned mode = 0666);

  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  std::uint64_t size() const;
  // The status read when openForReading opened the file (no further system call).
  const struct ::stat& openedStatus() const { return openedStatus_; }
  // Whether the open file was written to since openForReading opened it (writtenSince its
  // openedStatus). Throws std::system_error.
  [[nodiscard]] bool changedSinceOpened() const;

  // Reads until `size` bytes are in or the file ends; fewer bytes mean the end was reached.
  // A failing read is an error, never taken for the end of the file.
  std::size_t read(void* buffer, std::size_t size);
  void writeAll(const void* data, std::size_t size);
  void sync();
  // Closes and reports a failing close (which can carry a delayed write error).
  void close();

 private:
  friend class ReplacingFile;
  File(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  // Clears O_NONBLOCK (set while opening); false when that fails.
  [[nodiscard]] bool clearNonBlocking();
  int fd_ = -1;
  std::filesystem::path path_;
  struct ::stat openedStatus_ {};
};

// Writes a file under a temporary name in the target's folder and renames it over the target on
// commit(), so the target holds either its old content or the whole new content, never a part.
// A ReplacingFile destroyed without commit() removes its temporary file. Reading the target while
// it is being replaced is safe, which lets a file be rewritten from itself. The new file has
// mode 0600: the files written this way hold backup data.
// The whole content of an existing regular file, read through File, so that a failing read throws
// instead of passing for the end of the file (a settings file read short and written back would
// lose what was not read).
std::string readWholeFile(const std::filesystem::path& path);

class ReplacingFile {
 public:
  explicit ReplacingFile(const std::filesystem::path& target);
  // The temporary name carries `mark` (".NAME.<mark>XXXXXX"), and the temporary file holds an
  // exclusive lock (flock) until it is renamed into place (or removed): a clean-up of the
  // leftovers of that mark tells a copy still being written or renamed (locked) from one that a
  // killed run left.
  ReplacingFile(const std::filesystem::path& target, const std::string& mark);
  // The new file is made without a name in `folder` (O_TMPFILE), which must lie on the target's
  // file system: until commitUnnamed names it, a program that ends leaves nothing of it behind.
  // `mark`, when given, is that of the hidden name it may pass through when commitUnnamed replaces
  // a file, and the file holds its lock from the start. Throws std::system_error
  // (unnamedFilesRefused: the file system cannot make such files).
  struct UnnamedIn {
    std::filesystem::path folder;
    std::string mark;
  };
  ReplacingFile(const std::filesystem::path& target, const UnnamedIn& unnamed);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  void write(const void* data, std::size_t size);
  // Copies the next bytes of `input`, at most `size` (at least 1), onto the end of the new file:
  // inside the kernel where both files allow it, else through `buffer` (of `size` bytes). Returns
  // how many; 0 only at the end of the input. A failing read or write throws std::system_error,
  // through the same test seam as read and write.
  std::size_t copyFrom(File& input, void* buffer, std::size_t size);
  // Gives the new file the permission bits `mode` (masked to 0777) in place of 0600, for copies of
  // the user's own files. Throws std::system_error.
  void setPermissions(unsigned mode);
  // Gives the new file the modification time `modified` (set on the open file, so the rename
  // keeps it). Throws std::system_error.
  void setModificationTime(const struct ::timespec& modified);
  // Reads `size` bytes of the new file from `offset` (fewer only at its end), for a comparison of
  // what was written. A failing read throws std::system_error, through the same test seam as read.
  std::size_t readBack(std::uint64_t offset, void* buffer, std::size_t size);
  // startWriteback for the new file.
  void startWriteback();
  // Drops everything written so far: the new file is empty again, and the next bytes go to its
  // start. Throws std::system_error.
  void restart();
  // `sync`: flush the data to the disk before the rename (wanted where the target is the only copy).
  void commit(bool sync);
  // Renames the new file to `target` only when no file of that name exists (renameWithoutReplacing).
  // True when it is there now. False when the name was taken: the new file stays under its
  // temporary name, so the caller can try another name.
  [[nodiscard]] bool commitWithoutReplacing(bool sync, const std::filesystem::path& target);

  // For a file made unnamed: gives it the target's name; where a file of that name exists, it is
  // flushed to the disk and given a hidden name beside it first, which is then renamed over it.
  // False when the file system will not link it there (the target's folder is missing or on
  // another file system, /proc is not mounted): it stays unnamed. Throws std::system_error when
  // the flush, the rename over the existing file, or the closing of the new one, fails.
  [[nodiscard]] bool commitUnnamed();

  const std::filesystem::path& temporaryPath() const { return temporary_; }
  // The status of the new file (before it is committed): the file that the target will be.
  // Throws std::system_error.
  struct ::stat newFileStatus() const;

 private:
  // Closes the new file (reporting a failing close) and renames it with `rename`: the lock of a
  // marked file is held by a second descriptor (lockFd_) until releaseLock, after the rename.
  template <typename Rename>
  auto closeAndRename(Rename rename);
  void releaseLock();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::string mark_;  // of the hidden name; empty: unmarked and unlocked
  File file_;
  int lockFd_ = -1;
  bool committed_ = false;
  bool unnamed_ = false;    // made with UnnamedIn and not linked yet
  bool kernelCopy_ = true;  // copyFrom has not been refused by the kernel
};

// Whether a ReplacingFile made with UnnamedIn failed because the folder's file system cannot make
// unnamed files (or the kernel is too old to).
bool unnamedFilesRefused(const std::system_error& error);

// Links the open file `fd`, made without a name (O_TMPFILE), as `name` in the folder open as
// `folder` (AT_FDCWD: `name` is a path); false with errno set when it cannot (EEXIST: the name is
// taken).
[[nodiscard]] bool linkUnnamedAt(int fd, int folder, const std::string& name);

// Renames through the test seam; throws std::system_error.
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` only when nothing of the name `to` exists, so a file that another run
// (another user, program folder or computer) put there meanwhile is never replaced: renameat2 with
// RENAME_NOREPLACE; where the file system refuses that, a hard link and the removal of the old
// name; where it refuses links too (network and FAT file systems), an empty file created
// exclusively under `to` reserves the name and the rename goes over it. True when `from` is now
// `to`; false when the name was taken (`from` is left as it was). Throws std::system_error.
[[nodiscard]] bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
// The same for names relative to the folders open as `fromFolder` and `toFolder` (AT_FDCWD: the
// names are paths), so that a folder reached one step at a time (a path longer than the system
// takes) is renamed into as any other.
[[nodiscard]] bool renameWithoutReplacingAt(int fromFolder, const std::string& from, int toFolder,
                                            const std::string& to);

// Asks the kernel to start writing the dirty pages of the open file `fd` to the disk and returns
// without waiting for them. A large file that is flushed at its end (an archive part, a verified
// copy) calls this as it grows, so the disk writes while the program goes on and the flush at the
// end waits only for the last pages. Only a hint: a write failure shows at that flush.
void startWriteback(int fd);

// When a writer of such a file calls startWriteback: once for every 8 MiB written.
class WritebackPacer {
 public:
  // True when `bytes` more written complete the next 8 MiB since the last true.
  [[nodiscard]] bool due(std::size_t bytes);

 private:
  std::uint64_t sinceStart_ = 0;
};

// Flushes the folder `folder` to the disk, so that the names renamed into it are there after a
// power cut: fsync of the folder, and where the file system refuses that for a folder, syncfs of
// the file system that holds it. Throws std::system_error naming the folder and the reason.
void syncFolder(const std::string& folder);

// Whether a file (or link) of the name `path` is there. A new file renamed to that name replaces
// it, and is flushed to the disk first, so that a power cut cannot leave an empty or partial file
// in place of a good copy; a new name replaces nothing and needs no flush.
[[nodiscard]] bool replacesAFile(const std::filesystem::path& path);

// The flush of the file systems that hold files written unflushed, one syncfs for each, after
// which those files are durable. The folders are given one at a time, so that a caller can tell
// which of its files a failed flush concerns.
class FileSystemFlush {
 public:
  // Flushes the file system that holds `folder` (of any length), unless this object tried it
  // already. A folder that cannot be opened, or a flush that fails,
  // throws std::system_error naming the folder; a file system whose flush failed is not tried
  // again.
  void flushFileSystemOf(const std::string& folder);

 private:
  std::vector<dev_t> tried_;
};

}  // namespace strovia::fileio
