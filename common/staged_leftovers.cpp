#include "common/staged_leftovers.h"

#include "platform/base/folder_entries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace strovia {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRandomLength = 6;
constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether another open file holds the lock of the file at `path`. A file that cannot be opened for
// the test (a link, a file without read permission, a file system without locks) counts as not
// locked: its time decides alone.
bool lockedByAnother(const fs::path& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

}  // namespace

bool isStagedCopyName(const std::string& name) {
  const std::size_t markLength = std::strlen(kStagedCopyMark);
  // "." + at least one character of the name + "." + mark + the random letters.
  if (name.size() < 3 + markLength + kRandomLength || name[0] != '.') return false;
  const std::size_t randomAt = name.size() - kRandomLength;
  const std::size_t markAt = randomAt - markLength;
  if (name.compare(markAt, markLength, kStagedCopyMark) != 0 || name[markAt - 1] != '.') return false;
  for (std::size_t i = randomAt; i < name.size(); ++i) {
    if (!isLetterOrDigit(name[i])) return false;
  }
  return true;
}

std::string stagedCopyTargetName(const std::string& name) {
  if (!isStagedCopyName(name)) return "";
  return name.substr(1, name.size() - 2 - std::strlen(kStagedCopyMark) - kRandomLength);
}

fs::path stagedLinkPath(const fs::path& target) {
  static thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
  // The name is cut, as for a file's staged name, to stay within the 255-byte limit.
  std::string name = "." + target.filename().string().substr(0, 200) + "." + kStagedCopyMark;
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kLetters[pick(generator)];
  return target.parent_path() / name;
}

struct timespec leftoverCutOff() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

bool removeLeftover(const fs::path& path, const struct timespec& cutOff) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;  // gone meanwhile
    throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
  }
  // A folder or device of such a name is nothing the program makes.
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return false;
  if (!before(status.st_ctim, cutOff)) return false;
  int fd = -1;
  const bool locked = lockedByAnother(path, fd);
  int failure = 0;
  if (!locked && ::unlink(path.c_str()) != 0 && errno != ENOENT) failure = errno;
  if (fd >= 0) ::close(fd);
  if (failure != 0) throw std::system_error(failure, std::generic_category(), "cannot delete " + path.string());
  return !locked;
}

int removeLeftoversIn(const std::string& folder, const struct timespec& cutOff, const LeftoverFailure& failed) {
  int removed = 0;
  for (const FolderEntry& entry : listFolderEntries(folder)) {
    if (entry.type == FolderEntry::Type::Folder || !isStagedCopyName(entry.name)) continue;
    const std::string path = childPath(folder, entry.name);
    try {
      if (removeLeftover(path, cutOff)) ++removed;
    } catch (const std::system_error& error) {
      failed(path, error);
    }
  }
  return removed;
}

}  // namespace strovia
