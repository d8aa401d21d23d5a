/*
 * Writes files through a temporary sibling that is renamed over the target, and prepares private
 * folders for the per-user configuration. writeAndRename takes a unique name from mkstemp and
 * writes every byte, retrying interrupted writes. It then sets the mode, flushes, closes and
 * renames. Each failure unlinks the temporary and keeps errno before the system_error is thrown.
 * replaceFile chooses the mode first, from the existing file or from the umask.
 */
#include "common/safe_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace strovia {
namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Without HOME, the passwd entry of the effective user supplies the folder; the root is the last
  // resort.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

}  // namespace

fs::path configFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base = (xdg && *xdg == '/') ? fs::path(xdg) : homeFolder() / ".config";
  return base / "strovia";
}

void ensurePrivateFolder(const fs::path& folder) {
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path());
  if (mkdir(folder.c_str(), 0700) != 0) {
    if (errno != EEXIST) throwErrno("cannot create " + folder.string());
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) throwErrno("cannot read " + folder.string());
    if (!S_ISDIR(info.st_mode)) throw std::system_error(ENOTDIR, std::generic_category(), folder.string());
    // Only group or other bits trigger the chmod: 0755 & 077 is 055, so such a folder is tightened
    // to 0700.
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
      throwErrno("cannot protect " + folder.string());
  }
}

namespace {

void writeAndRename(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::string pattern = path.string() + ".XXXXXX";
  // mkstemp rewrites the XXXXXX in place, so it gets a writable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());  // created with mode 0600
  if (fd < 0) throwErrno("cannot create a temporary file beside " + path.string());
  const std::string tempPath(name.data());
  auto fail = [&](const std::string& what) {
    // close and unlink may change errno, so the original cause is restored before throwing.
    const int saved = errno;
    close(fd);
    unlink(tempPath.c_str());
    errno = saved;
    throwErrno(what);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write " + tempPath);
    }
    written += static_cast<std::size_t>(n);
  }
  if (mode != 0600 && fchmod(fd, mode) != 0) fail("cannot set the mode of " + tempPath);
  if (fsync(fd) != 0) fail("cannot flush " + tempPath);
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(tempPath.c_str());
    errno = saved;
    throwErrno("cannot close " + tempPath);
  }
  if (rename(tempPath.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(tempPath.c_str());
    errno = saved;
    throwErrno("cannot replace " + path.string());
  }
}

mode_t currentUmask() {
  // The mask can only be read by setting one, so the old mask is put back at once.
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

}  // namespace

void replaceFilePrivately(const fs::path& path, const std::string& bytes) { writeAndRename(path, bytes, 0600); }

void replaceFile(const fs::path& path, const std::string& bytes) {
  struct stat existing {};
  const mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
  writeAndRename(path, bytes, mode);
}

}  // namespace strovia
