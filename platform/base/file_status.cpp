#include "platform/base/file_status.h"

#include "platform/base/long_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace strovia {

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool pathExists(const std::string& path) {
  struct stat status {};
  if (path.empty()) return false;
  if (::lstat(path.c_str(), &status) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  // Too long as one path: the last name is looked up in its folder, opened one folder at a time.
  const std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash == std::string::npos) return false;  // one name over the length a name may have
  const int folder = openFolderOfAnyLength(slash == 0 ? "/" : path.substr(0, slash));
  if (folder < 0) return false;
  const bool found = ::fstatat(folder, path.substr(slash + 1).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  ::close(folder);
  return found;
}

}  // namespace strovia
