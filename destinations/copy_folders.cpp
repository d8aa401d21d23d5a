#include "destinations/copy_folders.h"

#include "common/error_log.h"
#include "common/path_strings.h"
#include "platform/base/product.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace strovia::destinations {
namespace {

constexpr const char* kCopyFoldersPlace = "Copy_Now of Formular frmMain_Strovia";

[[noreturn]] void fail(int error, const std::string& what) { throw std::system_error(error, std::generic_category(), what); }

// Makes `folder` and the levels above it that are missing, with one mkdir per level tried: it
// goes up while a level's parent is missing, then makes the missing levels downwards. Only the
// deepest existing level is stat'ed (when mkdir finds it there). Throws when a level could not be
// made or is not a folder.
void makeMissingLevels(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> missing;
  for (std::string level = folder;;) {
    if (::mkdir(level.c_str(), 0777) == 0) break;
    if (errno == EEXIST) {
      struct stat status {};
      if (::stat(level.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) fail(ENOTDIR, "cannot make the folder " + level);
      break;
    }
    const int error = errno;
    const auto slash = level.rfind('/');
    if (error != ENOENT || slash == std::string::npos || slash == 0) fail(error, "cannot make the folder " + level);
    missing.push_back(level);
    level.resize(slash);
  }
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    if (::mkdir(level->c_str(), 0777) != 0 && errno != EEXIST) fail(errno, "cannot make the folder " + *level);
  }
}

// The permission bits of the source folder, when it can be read: the read, write and search bits
// and the sticky bit (without it, everyone who may write in a shared folder could remove or rename
// the others' files in the copy).
std::optional<mode_t> sourceBits(const std::string& sourceFolder) {
  struct stat status {};
  if (::stat(sourceFolder.c_str(), &status) != 0) return std::nullopt;
  return static_cast<mode_t>(status.st_mode & (0777 | S_ISVTX));
}

}  // namespace

void CopyFolders::makeLevel(const std::string& level, const std::string& sourceFolder) {
  const std::optional<mode_t> source = sourceBits(sourceFolder);
  // Unknown source bits: the new folder is the owner's alone.
  const mode_t wanted = (source ? *source : 0) | S_IRWXU;
  if (::mkdir(level.c_str(), wanted) == 0) {
    // The umask may have taken bits away: the folder gets exactly the wanted ones, never more.
    if (::chmod(level.c_str(), wanted) != 0) fail(errno, "cannot set the permissions of the folder " + level);
    return;
  }
  if (errno != EEXIST) fail(errno, "cannot make the folder " + level);
  struct stat status {};
  if (::lstat(level.c_str(), &status) != 0) fail(errno, "cannot read the folder " + level);
  if (S_ISLNK(status.st_mode)) {
    if (::stat(level.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) fail(ENOTDIR, "cannot make the folder " + level);
    return;
  }
  if (!S_ISDIR(status.st_mode)) fail(ENOTDIR, "cannot make the folder " + level);
  if (!source) return;
  const mode_t extra = status.st_mode & (S_IRWXG | S_IRWXO) & ~*source;
  if (extra == 0) return;
  if (::chmod(level.c_str(), (status.st_mode & 07777) & ~extra) != 0) {
    const int error = errno;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kCopyFoldersPlace, 3, error,
                              "The folder " + level + " lets other users do more than its source folder " +
                                  sourceFolder + ", and its permissions cannot be narrowed: " + std::strerror(error));
  }
}

void CopyFolders::make(const std::string& destination, const std::string& folder) {
  const std::string top = QVZ_File_Dir::sFixDirString(destination);
  if (folder.size() <= top.size() || folder.compare(0, top.size(), top) != 0) {
    makeMissingLevels(folder);
    return;
  }
  // The levels below the destination, from the top down; each stands for the source folder of the
  // same path below "/".
  std::vector<std::size_t> ends;
  for (std::size_t slash = folder.find('/', top.size()); slash != std::string::npos; slash = folder.find('/', slash + 1))
    ends.push_back(slash);
  ends.push_back(folder.size());
  for (const std::size_t end : ends) {
    const std::string level = folder.substr(0, end);
    if (checked_.count(level)) continue;
    if (checked_.insert(top).second) {
      try {
        makeMissingLevels(destination);
      } catch (...) {
        checked_.erase(top);
        throw;
      }
    }
    makeLevel(level, "/" + level.substr(top.size()));
    checked_.insert(level);
  }
}

}  // namespace strovia::destinations
