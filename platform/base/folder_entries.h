#pragma once
// One folder's entries as the folder walks see them (the folder tree, the backup list, the file
// listing of a run): folders, regular files and symbolic links, never followed. FIFOs, sockets and
// devices are left out (they are never backed up), and so are sub-folders on a virtual file system
// (platform/base/virtual_file_system.h), so no walk ever enters /proc, /sys or /dev.

#include <sys/stat.h>

#include <string>
#include <system_error>
#include <vector>

namespace strovia {

struct FolderEntry {
  enum class Type { Folder, File, Link };
  std::string name;
  Type type = Type::File;
};

// The entries of `folder` in name order (bytes), "." and ".." never. Throws std::system_error when
// the folder cannot be opened or read (missing, not a folder, no permission).
std::vector<FolderEntry> listFolderEntries(const std::string& folder);
// The same, also giving the folder's own status as it was opened (links followed).
std::vector<FolderEntry> listFolderEntries(const std::string& folder, struct ::stat& status);

// The names of the regular files directly in `folder`, in name order (bytes): the entries of type
// File that listFolderEntries gives, for a caller that needs nothing else (the sub-folders are
// not examined). Throws std::system_error as listFolderEntries does.
std::vector<std::string> listFolderFiles(const std::string& folder);

// One entry of a folder with its own status (a link not followed).
struct FolderEntryStatus {
  std::string name;
  struct ::stat status {};
};

// Every entry of `folder` ("." and ".." never, FIFOs, sockets and devices too) in the file
// system's listing order, each with its status read once, relative to the opened folder. An entry
// that vanished between the listing and its status is left out. Throws std::system_error as
// listFolderEntries does.
std::vector<FolderEntryStatus> listFolderStatuses(const std::string& folder);

// `folder` followed by "/" and `name`, with no doubled "/" after the root.
std::string childPath(const std::string& folder, const std::string& name);

// Whether `error` means that the folder is not there (missing, or not a folder): such a folder is
// no failure for a walk that met it before it was deleted; anything else (no permission, an I/O
// error) is.
bool isMissingFolderError(const std::error_code& error);

}  // namespace strovia
