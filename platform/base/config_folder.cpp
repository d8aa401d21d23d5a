/*
 * Finds the per-user configuration folder and creates private folders. configFolder takes
 * XDG_CONFIG_HOME only when it is absolute, and otherwise uses .config under homeFolder.
 * ensurePrivateFolder creates the parents with default modes and only the last level with 0700.
 */
#include "platform/base/config_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace strovia {
namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

fs::path homeFolder() {
  // HOME wins when set and non-empty, then the effective user's password entry, then "/".
  if (const char* home = std::getenv("HOME"); home && *home) return home;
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
    // An existing entry counts only when lstat shows a real folder, so a symlink gives ENOTDIR;
    // group and other bits are then removed.
    if (errno != EEXIST) throwErrno("cannot create " + folder.string());
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) throwErrno("cannot read " + folder.string());
    if (!S_ISDIR(info.st_mode)) throw std::system_error(ENOTDIR, std::generic_category(), folder.string());
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
      throwErrno("cannot protect " + folder.string());
  }
}

}  // namespace strovia
