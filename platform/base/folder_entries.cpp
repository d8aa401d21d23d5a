#include "platform/base/folder_entries.h"

#include "platform/base/virtual_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace strovia {

std::string childPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool isMissingFolderError(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

std::vector<FolderEntry> listFolderEntries(const std::string& folder) {
  // opendir opens the folder itself (close-on-exec, only a folder), with fewer system calls than
  // open followed by fdopendir, which checks the descriptor again; this costs for every folder.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) throw std::system_error(errno, std::generic_category(), folder);
  const int fd = dirfd(dir.get());
  struct stat self {};
  if (fstat(fd, &self) != 0) throw std::system_error(errno, std::generic_category(), folder);

  std::vector<FolderEntry> entries;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char kind = entry->d_type;
    struct stat status {};
    // A sub-folder is examined anyway: a mount point of a virtual file system is left out.
    if (kind == DT_UNKNOWN || kind == DT_DIR) {
      if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        errno = 0;
        continue;  // vanished meanwhile
      }
      kind = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : S_ISLNK(status.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (kind == DT_DIR) {
      if (isVirtualFileSystem(childPath(folder, name), status.st_dev, self.st_dev)) continue;
      entries.push_back({name, FolderEntry::Type::Folder});
    } else if (kind == DT_REG) {
      entries.push_back({name, FolderEntry::Type::File});
    } else if (kind == DT_LNK) {
      entries.push_back({name, FolderEntry::Type::Link});
    }
    errno = 0;
  }
  if (errno != 0) throw std::system_error(errno, std::generic_category(), folder);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace strovia
