#pragma once
// The file names of the folders that the backup list's build listed, kept for the walk that follows
// it: the build lists every folder to find its sub-folders, and the walk would list each one again
// for its files. A kept listing serves the walk only while the folder is unchanged: the same device,
// inode, modification and change time as when it was listed (adding, removing or renaming an entry
// changes the last two). A folder whose entries changed less than a few seconds before it was listed
// is not kept, since a change in the same tick of the file system's clock would leave its times as
// they were.
//
// The listings are bounded (about 8 MiB of names; further folders are listed by the walk), taken
// by the walk as it reaches each folder, and forgotten before a run builds its list and when its
// walk ends. So are the answers to whether a folder's file system is a virtual one.

#include "platform/base/folder_entries.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace strovia::engine {

// Keeps the regular files among `entries`, listed from `folder` whose status was `status`.
void keepFolderListing(const std::string& folder, const struct ::stat& status, const std::vector<FolderEntry>& entries);

// The kept file names of `folder` (a path without a trailing "/", or "/"), in name order, when it
// is unchanged since; nothing when none is kept or it changed. `take`: the listing is used up.
// `now` is the folder's status as stat() gave it just now (nullptr: it could not be read).
std::optional<std::vector<std::string>> keptFolderFiles(const std::string& folder, bool take, const struct ::stat* now);

// Forgets the kept listings and the file systems' answers below.
void forgetFolderListings();

// Whether `folder` is one that no walk enters (isVirtualFileSystem), with the file system asked
// once per device until forgetFolderListings: the look-ahead and the walk each list a folder, and
// the folders of a tree share a few file systems. A folder that cannot be examined is asked as
// before (and counts as not virtual). `now` is the folder's status as stat() gave it just now
// (nullptr: it could not be read), so that a caller that also asks for the kept listing reads it once.
bool onVirtualFileSystem(const std::string& folder, const struct ::stat* now);

}  // namespace strovia::engine
