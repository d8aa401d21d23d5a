#pragma once
// The test that every deletion in a run's temporary folder passes first: the run empties the
// folder, and loading the settings removes old work files from it. The temporary folder is a
// setting the user types, so a slip (the destination folder, the home folder, "/") must never turn
// these deletions on the user's archives or files. A temporary folder is usable only when
//   - its last component is "temp_qvz", and
//   - it is not the home folder,
//   - it neither is, holds nor lies inside the destination folder, and
//   - it neither is nor holds a ticked source (inside one it is accepted: the walk leaves it out,
//     so "/" can be ticked).
// Paths are compared as the file system resolves them ("." and ".." removed, symbolic links
// followed, relative paths taken from the current folder), so a link cannot lead around the test,
// and by where the folders lie on the disk, so a mount that shows a folder a second time in another
// place (a bind mount) cannot either.

#include "platform/mounts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace strovia {

// The last component a temporary folder must have.
inline constexpr const char* kTempFolderName = "temp_qvz";

// Why `tempFolder` may not be used as the temporary folder, as a sentence for the user; empty when
// it may. An empty destination or source entry is passed over (no folder destination, a blank
// entry). Ticked sources may be folders or single files.
std::string tempFolderRefusal(const std::string& tempFolder, const std::string& destination,
                              const std::vector<std::string>& tickedSources);

inline bool tempFolderUsable(const std::string& tempFolder, const std::string& destination,
                             const std::vector<std::string>& tickedSources) {
  return tempFolderRefusal(tempFolder, destination, tickedSources).empty();
}

// True when `path` is `folder` or lies inside it, both as the file system resolves them (the same
// comparison as the guard's).
bool liesWithin(const std::string& path, const std::string& folder);

// True when `path` is `folder` or lies inside it where the file system keeps them, whichever mounts
// show them: a bind mount shows a folder a second time in another place, where its path tells
// nothing of where it lies. False when no mount holds one of them.
bool liesWithinOnDisk(const std::string& path, const std::string& folder);

// True when `path` is `folder` or lies inside it, by their paths (liesWithin) or on the disk.
bool liesWithinByPathOrOnDisk(const std::string& path, const std::string& folder);

// `path` as the file system resolves it ("." and ".." removed, symbolic links followed, relative
// paths taken from the current folder), without a trailing "/".
std::filesystem::path resolvedPath(const std::string& path);

// resolvedPath for the folders of a walk that goes down a tree folder by folder: a folder whose
// parent was resolved just before, on the way down, is resolved from it with one lstat (a
// sub-folder that is no symbolic link lies where its parent's resolved path says), any other
// folder in full.
class FolderResolver {
 public:
  std::filesystem::path resolve(const std::string& folder);

 private:
  // The folders resolved on the way down to the last one, each with its resolved path.
  std::vector<std::pair<std::string, std::filesystem::path>> chain_;
};

// Folders resolved once, with their places on the disk and the mounts as they are now, for a test
// of many paths against them (the walk's entries): each path is tested by its path and on the disk
// (as liesWithinByPathOrOnDisk tests), at the cost of a look at the mounts read here.
class ResolvedFolders {
 public:
  explicit ResolvedFolders(const std::vector<std::string>& folders = {});
  // True when `path` is one of the folders or lies inside one.
  bool hold(const std::string& path) const;
  // The same for a path resolved by resolvedPath, so that one path tested against several sets
  // is resolved once.
  bool holdResolved(const std::filesystem::path& resolved) const;
  // True when `path` is one of the folders itself, by its path or on the disk.
  bool isOneOf(const std::string& path) const;

 private:
  std::optional<platform::PlaceOnDisk> placeOf(const std::filesystem::path& resolved) const;

  std::vector<std::filesystem::path> folders_;
  std::vector<platform::PlaceOnDisk> places_;  // of the folders that a mount holds
  platform::MountPlaces mounts_;
};

}  // namespace strovia
