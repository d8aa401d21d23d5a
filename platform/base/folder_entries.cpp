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

namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

Directory openFolder(const std::string& folder) {
  // opendir opens the folder itself (close-on-exec, only a folder), with fewer system calls than
  // open followed by fdopendir, which checks the descriptor again; this costs for every folder.
  Directory dir(opendir(folder.c_str()), closedir);
  if (!dir) throw std::system_error(errno, std::generic_category(), folder);
  return dir;
}

// The kind of an entry, from the folder's record or, where the file system does not say, from
// its status (links never followed); DT_UNKNOWN for an entry that vanished meanwhile.
unsigned char entryKind(int folderFd, const dirent& entry, struct stat& status) {
  unsigned char kind = entry.d_type;
  if (kind != DT_UNKNOWN) return kind;
  if (fstatat(folderFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  return S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : S_ISLNK(status.st_mode) ? DT_LNK : DT_UNKNOWN;
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

std::vector<FolderEntry> listFolderEntries(const std::string& folder) {
  struct stat self {};
  return listFolderEntries(folder, self);
}

std::vector<FolderEntry> listFolderEntries(const std::string& folder, struct stat& self) {
  Directory dir = openFolder(folder);
  const int fd = dirfd(dir.get());
  if (fstat(fd, &self) != 0) throw std::system_error(errno, std::generic_category(), folder);

  std::vector<FolderEntry> entries;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    struct stat status {};
    unsigned char kind = entryKind(fd, *entry, status);
    // A sub-folder is examined anyway: a mount point of a virtual file system is left out.
    if (kind == DT_DIR && entry->d_type == DT_DIR && fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      kind = DT_UNKNOWN;  // vanished meanwhile
    }
    if (kind == DT_DIR) {
      if (isVirtualFileSystem(childPath(folder, entry->d_name), status.st_dev, self.st_dev)) continue;
      entries.push_back({entry->d_name, FolderEntry::Type::Folder});
    } else if (kind == DT_REG) {
      entries.push_back({entry->d_name, FolderEntry::Type::File});
    } else if (kind == DT_LNK) {
      entries.push_back({entry->d_name, FolderEntry::Type::Link});
    }
    errno = 0;
  }
  if (errno != 0) throw std::system_error(errno, std::generic_category(), folder);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::vector<FolderEntryStatus> listFolderStatuses(const std::string& folder) {
  Directory dir = openFolder(folder);
  const int fd = dirfd(dir.get());
  std::vector<FolderEntryStatus> entries;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    if (!isDotOrDotDot(entry->d_name)) {
      FolderEntryStatus read{entry->d_name};
      if (fstatat(fd, entry->d_name, &read.status, AT_SYMLINK_NOFOLLOW) == 0) entries.push_back(std::move(read));
    }
    errno = 0;
  }
  if (errno != 0) throw std::system_error(errno, std::generic_category(), folder);
  return entries;
}

std::vector<std::string> listFolderFiles(const std::string& folder) {
  Directory dir = openFolder(folder);
  const int fd = dirfd(dir.get());
  std::vector<std::string> files;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    struct stat status {};
    if (!isDotOrDotDot(entry->d_name) && entryKind(fd, *entry, status) == DT_REG) files.emplace_back(entry->d_name);
    errno = 0;
  }
  if (errno != 0) throw std::system_error(errno, std::generic_category(), folder);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace strovia
