#include "platform/base/file_io.h"

#include "platform/base/long_path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace strovia::fileio {
namespace {

FaultHook& faultHook() {
  static FaultHook hook;
  return hook;
}

[[noreturn]] void fail(int error, const std::string& what, const fs::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

}  // namespace

void setFaultHook(FaultHook hook) { faultHook() = std::move(hook); }

namespace {
thread_local bool faultsWithheld = false;
}  // namespace

WithoutInjectedFaults::WithoutInjectedFaults() : before_(std::exchange(faultsWithheld, true)) {}
WithoutInjectedFaults::~WithoutInjectedFaults() { faultsWithheld = before_; }

int injectedFault(Operation operation) {
  if (faultsWithheld) return 0;
  const FaultHook& hook = faultHook();
  return hook ? hook(operation) : 0;
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), openedStatus_(other.openedStatus_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    openedStatus_ = other.openedStatus_;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File File::openForReading(const fs::path& path) {
  // Opened without blocking, so that a FIFO cannot hang the program before it is recognised.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(errno, "cannot open", path);
  File file(fd, path);
  struct stat& info = file.openedStatus_;
  if (::fstat(fd, &info) != 0) fail(errno, "cannot read the size of", path);
  if (S_ISDIR(info.st_mode)) fail(EISDIR, "cannot read", path);
  // FIFOs, sockets and devices are never read as files.
  if (!S_ISREG(info.st_mode)) fail(EINVAL, "not a regular file:", path);
  // O_NONBLOCK stays: reading a regular file ignores it on local file systems, and read clears it
  // where a file system answers EAGAIN after all.
  return file;
}

bool writtenSince(const struct stat& opened, const struct stat& now) {
  const auto same = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  if (now.st_size != opened.st_size || !same(now.st_mtim, opened.st_mtim)) return true;
  return now.st_nlink == opened.st_nlink && !same(now.st_ctim, opened.st_ctim);
}

bool File::changedSinceOpened() const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0) fail(errno, "cannot read the status of", path_);
  return writtenSince(openedStatus_, now);
}

bool File::clearNonBlocking() {
  // F_SETFL changes only the status flags, and O_NONBLOCK is the only one set: clearing them all
  // needs no F_GETFL first.
  return ::fcntl(fd_, F_SETFL, 0) == 0;
}

File File::createFresh(const fs::path& path, unsigned mode) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(errno, "cannot delete", path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) fail(errno, "cannot create", path);
  return File(fd, path);
}

std::uint64_t File::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) fail(errno, "cannot read the size of", path_);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t File::read(void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    if (const int fault = injectedFault(Operation::Read)) fail(fault, "cannot read", path_);
    const ssize_t n = ::read(fd_, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && clearNonBlocking()) continue;
      fail(errno, "cannot read", path_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::writeAll(const void* data, std::size_t size) {
  const auto* in = static_cast<const char*>(data);
  std::vector<char> changed;
  while (size > 0) {
    if (const int fault = injectedFault(Operation::Write)) {
      if (fault != kChangedWrite) fail(fault, "cannot write", path_);
      if (changed.empty()) {
        changed.assign(in, in + size);
        changed.back() = static_cast<char>(changed.back() ^ 0x5a);
        in = changed.data();
      }
    }
    const ssize_t n = ::write(fd_, in, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "cannot write", path_);
    }
    in += n;
    size -= static_cast<std::size_t>(n);
  }
}

void startWriteback(int fd) { static_cast<void>(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE)); }

bool WritebackPacer::due(std::size_t bytes) {
  constexpr std::uint64_t kStep = std::uint64_t{8} << 20;
  sinceStart_ += bytes;
  if (sinceStart_ < kStep) return false;
  sinceStart_ = 0;
  return true;
}

void File::sync() {
  if (const int fault = injectedFault(Operation::FileSync)) fail(fault, "cannot flush", path_);
  if (::fsync(fd_) != 0) fail(errno, "cannot flush", path_);
}

void File::close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) fail(errno, "cannot close", path_);
}

void renameFile(const fs::path& from, const fs::path& to) {
  if (const int fault = injectedFault(Operation::Rename)) fail(fault, "cannot rename to", to);
  if (::rename(from.c_str(), to.c_str()) != 0) fail(errno, "cannot rename to", to);
}

namespace {

// The file system does not offer this way of renaming: the next one is tried.
bool notOffered(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

}  // namespace

bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  return renameWithoutReplacingAt(AT_FDCWD, from.native(), AT_FDCWD, to.native());
}

bool renameWithoutReplacingAt(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (const int fault = injectedFault(Operation::Rename)) fail(fault, "cannot rename to", to);
  int error = injectedFault(Operation::ExclusiveRename);
  if (error == 0) {
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
  }
  if (error == EEXIST) return false;
  if (!notOffered(error)) fail(error, "cannot rename to", to);

  error = injectedFault(Operation::HardLink);
  if (error == 0) {
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
      // Both names are the file now; the temporary one goes.
      ::unlinkat(fromFolder, from.c_str(), 0);
      return true;
    }
    error = errno;
  }
  if (error == EEXIST) return false;
  if (!notOffered(error)) fail(error, "cannot rename to", to);

  // The name is reserved by an empty file of this run's own, then the file is renamed over it.
  const int fd = ::openat(toFolder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail(errno, "cannot create", to);
  }
  ::close(fd);
  if (::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) != 0) {
    const int renameError = errno;
    ::unlinkat(toFolder, to.c_str(), 0);  // the empty reservation, never a file of worth
    fail(renameError, "cannot rename to", to);
  }
  return true;
}

ReplacingFile::ReplacingFile(const fs::path& target) : ReplacingFile(target, std::string()) {}

namespace {

// A hidden name beside the target, so the rename stays on one file system, ending in `mark` and
// "XXXXXX" for the unique suffix. Long names are cut to leave room for the suffix within the
// 255-byte name limit.
std::string hiddenNamePattern(const fs::path& target, const std::string& mark) {
  const std::string& text = target.native();
  const std::size_t slash = text.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string pattern = text.substr(0, nameAt);
  pattern += '.';
  pattern.append(text, nameAt, 200);
  pattern += '.';
  pattern += mark;
  pattern += "XXXXXX";
  return pattern;
}

// The pattern's "XXXXXX" replaced by random letters and digits, as mkostemp fills it.
std::string withRandomSuffix(std::string pattern) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) pattern[i] = kLetters[pick(random)];
  return pattern;
}

// Locks the new file `fd` of a marked name. Nobody else knows the file yet, so the lock is free; a
// file system without locks leaves the file unlocked, and the clean-up then goes by the file's
// time alone.
void lockMarked(int fd, const std::string& mark) {
  if (!mark.empty()) ::flock(fd, LOCK_EX | LOCK_NB);
}

}  // namespace

ReplacingFile::ReplacingFile(const fs::path& target, const std::string& mark) : target_(target), mark_(mark) {
  std::string pattern = hiddenNamePattern(target, mark);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) fail(errno, "cannot create a temporary file for", target);
  temporary_ = pattern;
  file_ = File(fd, temporary_);
  lockMarked(fd, mark_);
}

ReplacingFile::ReplacingFile(const fs::path& target, const UnnamedIn& unnamed) : target_(target), mark_(unnamed.mark) {
  const int fd = ::open(unnamed.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno, "cannot create an unnamed file for", target);
  file_ = File(fd, target);
  unnamed_ = true;
  lockMarked(fd, mark_);
}

template <typename Rename>
auto ReplacingFile::closeAndRename(Rename rename) {
  // The lock belongs to the open file, not to one descriptor: a second descriptor keeps it.
  if (file_.isOpen() && !mark_.empty() && lockFd_ < 0) lockFd_ = ::fcntl(file_.fd_, F_DUPFD_CLOEXEC, 0);
  if (file_.isOpen()) file_.close();
  return rename();
}

void ReplacingFile::releaseLock() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

bool linkUnnamedAt(int fd, int folder, const std::string& name) {
  // The descriptor itself is linked where the kernel lets a process link the files it opened
  // (Linux 6.10 and later); before that only its name under /proc is, which costs a look-up of
  // that name.
  static std::atomic<bool> descriptorRefused{false};
  if (!descriptorRefused.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  // The kernel refused the descriptor, not the folder: its name is used from now on.
  descriptorRefused.store(true, std::memory_order_relaxed);
  return true;
}

bool unnamedFilesRefused(const std::system_error& error) {
  const int code = error.code().value();
  return error.code().category() == std::generic_category() &&
         (code == EOPNOTSUPP || code == ENOTSUP || code == EISDIR || code == EINVAL);
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) {
    file_ = File();
    if (!unnamed_) {  // an unnamed file went with its descriptor
      std::error_code ignored;
      fs::remove(temporary_, ignored);
    }
  }
  releaseLock();
}

bool ReplacingFile::commitUnnamed() {
  if (linkUnnamedAt(file_.fd_, AT_FDCWD, target_.native())) {
    committed_ = true;
    file_.close();
    return true;
  }
  if (errno != EEXIST) return false;
  // The existing file is replaced as a named new file replaces it: the new one is flushed to the
  // disk, gets a hidden name beside it, and the rename puts it in its place at once.
  file_.sync();
  const std::string pattern = hiddenNamePattern(target_, mark_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = withRandomSuffix(pattern);
    if (linkUnnamedAt(file_.fd_, AT_FDCWD, name)) {
      temporary_ = std::move(name);
      unnamed_ = false;  // from here on the hidden name goes when the replacing fails
      closeAndRename([this] { renameFile(temporary_, target_); });
      committed_ = true;
      releaseLock();
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void ReplacingFile::write(const void* data, std::size_t size) { file_.writeAll(data, size); }

std::size_t ReplacingFile::copyFrom(File& input, void* buffer, std::size_t size) {
  while (kernelCopy_) {
    if (const int fault = injectedFault(Operation::Read)) fail(fault, "cannot read", input.path_);
    if (const int fault = injectedFault(Operation::Write)) fail(fault, "cannot write", temporary_);
    const ssize_t n = ::copy_file_range(input.fd_, nullptr, file_.fd_, nullptr, size, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && input.clearNonBlocking()) continue;
    // The kernel cannot copy between these two (another file system, an older kernel, a file
    // system without it): the bytes go through the buffer, from where the copy stands.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) {
      fail(errno, "cannot copy into", temporary_);
    }
    kernelCopy_ = false;
  }
  const std::size_t n = input.read(buffer, size);
  write(buffer, n);
  return n;
}

void ReplacingFile::setPermissions(unsigned mode) {
  if (::fchmod(file_.fd_, static_cast<mode_t>(mode & 0777)) != 0) fail(errno, "cannot set the permissions of", temporary_);
}

void ReplacingFile::setModificationTime(const struct ::timespec& modified) {
  // The access time is left as it is.
  const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
  if (::futimens(file_.fd_, times) != 0) fail(errno, "cannot set the modification time of", temporary_);
}

void ReplacingFile::startWriteback() { fileio::startWriteback(file_.fd_); }

void ReplacingFile::restart() {
  if (::ftruncate(file_.fd_, 0) != 0 || ::lseek(file_.fd_, 0, SEEK_SET) != 0) fail(errno, "cannot empty", temporary_);
}

std::size_t ReplacingFile::readBack(std::uint64_t offset, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    if (const int fault = injectedFault(Operation::Read)) fail(fault, "cannot read", temporary_);
    const ssize_t n = ::pread(file_.fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "cannot read", temporary_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

struct ::stat ReplacingFile::newFileStatus() const {
  struct ::stat status {};
  if (::fstat(file_.fd_, &status) != 0) throw std::system_error(errno, std::generic_category(), temporary_.string());
  return status;
}

void ReplacingFile::commit(bool sync) {
  if (sync) file_.sync();
  closeAndRename([this] { renameFile(temporary_, target_); });
  committed_ = true;
  releaseLock();
}

bool ReplacingFile::commitWithoutReplacing(bool sync, const fs::path& target) {
  if (sync && file_.isOpen()) file_.sync();
  // A file whose first name was taken waits under its hidden name, still locked, for another.
  if (!closeAndRename([&] { return renameWithoutReplacing(temporary_, target); })) return false;
  target_ = target;
  committed_ = true;
  releaseLock();
  return true;
}

std::string readWholeFile(const fs::path& path) {
  File file = File::openForReading(path);
  std::string bytes;
  constexpr std::size_t kBlock = 65536;
  for (std::size_t got = kBlock; got == kBlock;) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kBlock);
    got = file.read(bytes.data() + at, kBlock);
    bytes.resize(at + got);
  }
  return bytes;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(errno, "cannot flush the folder", folder);
  int error = injectedFault(Operation::FolderSync);
  if (error == 0 && ::fsync(fd) != 0) {
    error = errno;
    // Some file systems (network and FUSE ones) refuse to flush a folder by itself.
    if (error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP) error = ::syncfs(fd) == 0 ? 0 : errno;
  }
  ::close(fd);
  if (error != 0) fail(error, "cannot flush the folder", folder);
}

bool replacesAFile(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;  // flushed also when unsure
}

void FileSystemFlush::flushFileSystemOf(const std::string& folder) {
  const int fd = openFolderOfAnyLength(folder);
  int error = fd < 0 ? errno : 0;
  struct stat status {};
  if (error == 0 && ::fstat(fd, &status) != 0) error = errno;
  const bool due = error == 0 && std::find(tried_.begin(), tried_.end(), status.st_dev) == tried_.end();
  if (due) {
    tried_.push_back(status.st_dev);
    error = injectedFault(Operation::Sync);
    if (error == 0 && ::syncfs(fd) != 0) error = errno;
  }
  if (fd >= 0) ::close(fd);
  if (error != 0) fail(error, "cannot flush the file system of", folder);
}

}  // namespace strovia::fileio
