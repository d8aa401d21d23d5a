// QVZ_File_Dir: folder existence, folder creation level by level, and deletion of a folder tree.

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/path_strings.h"
#include "platform/event_pump.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace QVZ_File_Dir {
namespace {

bool isFolder(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes a folder of ours writable and searchable so that its entries can be removed ("force").
void allowRemoval(int folderFd) {
  struct stat status {};
  if (fstat(folderFd, &status) == 0 && (status.st_mode & S_IRWXU) != S_IRWXU)
    fchmod(folderFd, status.st_mode | S_IRWXU);
}

// Opens the entry `name` of `parentFd` as a folder without following a symbolic link.
int openFolderNoFollow(int parentFd, const char* name) {
  int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    // A folder without read or search permission: grant them (we may delete it, so we may open it).
    struct stat status {};
    if (fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
        fchmodat(parentFd, name, status.st_mode | S_IRWXU, 0) == 0)
      fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  return fd;
}

// Removes everything inside the open folder `folderFd`, never following a symbolic link: a link is
// removed as a link. Goes on after a failure; returns false when anything stayed.
bool removeContents(int folderFd, const std::string& keep = {}) {
  allowRemoval(folderFd);
  DIR* dir = fdopendir(dup(folderFd));
  if (!dir) return false;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != keep) names.push_back(name);
  }
  closedir(dir);
  bool complete = true;
  for (const auto& name : names) {
    DoEvents();
    struct stat status {};
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      complete = complete && errno == ENOENT;
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      const int childFd = openFolderNoFollow(folderFd, name.c_str());
      if (childFd < 0) {
        complete = false;
        continue;
      }
      const bool childEmptied = removeContents(childFd);
      close(childFd);
      if (!childEmptied || unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) complete = false;
    } else if (unlinkat(folderFd, name.c_str(), 0) != 0) {
      complete = false;
    }
  }
  return complete;
}

}  // namespace

bool DirExists(const std::string& path) {
  bool exists = false;
  try {
    exists = isFolder(path);
  } catch (...) {
    strovia::reportCurrentException("DirExists of Modul QVZ_File_Dir", 0);
  }
  DoEvents();
  return exists;
}

void CreateDirectoryStruct(const std::string& path) {
  try {
    const std::string full = sFixDirString(path);
    if (DirExists(full)) return;
    // The root "/" is never created; a relative path is walked from its first component.
    std::size_t position = full.front() == '/' ? 1 : 0;
    while (position < full.size()) {
      const std::size_t end = full.find('/', position);
      const std::string candidate = full.substr(0, end);
      const bool emptyComponent = end == position;
      position = end + 1;
      if (emptyComponent || DirExists(candidate)) continue;
      if (mkdir(candidate.c_str(), 0777) != 0 && !(errno == EEXIST && isFolder(candidate)))
        throw std::system_error(errno, std::generic_category(), "cannot create the folder " + candidate);
    }
  } catch (...) {
    strovia::reportCurrentException("CreateDirectoryStruct of Modul QVZ_File_Dir", 0);
    QVZ_ErrorLog::WriteErrorDetails(path);
  }
}

bool DelDir(const std::string& path) {
  bool deleted = false;
  try {
    std::string folder = path;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (!folder.empty() && DirExists(folder)) {
      struct stat status {};
      if (lstat(folder.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // The folder is a link: the link goes, the folder it points to is left alone.
        deleted = unlink(folder.c_str()) == 0;
      } else {
        const int fd = openFolderNoFollow(AT_FDCWD, folder.c_str());
        if (fd >= 0) {
          const bool emptied = removeContents(fd);
          close(fd);
          deleted = emptied && rmdir(folder.c_str()) == 0;
        }
      }
      deleted = deleted && !isFolder(folder);
    }
  } catch (...) {
    deleted = false;
  }
  DoEvents();
  return deleted;
}

bool EmptyDir(const std::string& path, const std::string& keep) {
  bool emptied = false;
  try {
    std::string folder = path;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const int fd = folder.empty() ? -1 : openFolderNoFollow(AT_FDCWD, folder.c_str());
    if (fd >= 0) {
      emptied = removeContents(fd, keep);
      close(fd);
    }
  } catch (...) {
    emptied = false;
  }
  DoEvents();
  return emptied;
}

}  // namespace QVZ_File_Dir
