/*
 * Decides, by resolved paths and by places on the disk, whether one folder is, holds or lies
 * inside another, for the temporary-folder guard and for the walk. resolvedPath is the common
 * first step. clash and tempFolderRefusal apply it to the temporary folder against the destination
 * and then each ticked source, returning the first reason found. FolderResolver keeps the resolved
 * chain on the way down a tree so that a sub-folder costs one lstat, and ResolvedFolders resolves
 * a set of folders and reads the mounts once for many later tests.
 */
#include "common/temp_folder_guard.h"

#include "platform/base/path_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace strovia {
namespace fs = std::filesystem;

fs::path resolvedPath(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  // When the current folder cannot be read, the path goes on as given.
  if (ec) absolute = fs::path(path);
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  // When weakly_canonical fails, only "." and ".." are removed, as text, and no links are
  // followed.
  if (ec) canonical = absolute.lexically_normal();
  // A trailing "/" leaves an empty filename: "/a/b/" becomes "/a/b", while "/" has no relative
  // path and is kept.
  if (!canonical.has_filename() && canonical.has_relative_path()) canonical = canonical.parent_path();
  return canonical;
}

namespace {

// Where the temporary folder lies, by its path and on the disk.
struct TempPlace {
  fs::path path;
  std::optional<platform::PlaceOnDisk> onDisk;
  // A reference: the MountPlaces it names must outlive the TempPlace, as the local one in
  // tempFolderRefusal does.
  const platform::MountPlaces& mounts;
};

// Why the temporary folder may not share its place with `other`, by their paths or on the disk (a
// mount may show one of them in another place); empty when it does not. A temporary folder inside
// `other` is refused only when `insideRefused` (the destination); inside a ticked source it is
// accepted, as the walk leaves it out.
std::string clash(const TempPlace& temp, const std::string& otherText, const std::string& what, bool insideRefused) {
  if (otherText.empty()) return {};
  const fs::path other = resolvedPath(otherText);
  const std::string tempText = temp.path.string();
  // The path tests come first and need no mounts; the disk tests run only when a mount holds both
  // folders.
  if (temp.path == other) return "The temporary folder " + tempText + " is the " + what + ".";
  if (insideRefused && isAtOrBelow(tempText, other.string()))
    return "The temporary folder " + tempText + " lies inside the " + what + " " + other.string() + ".";
  if (isAtOrBelow(other.string(), tempText))
    return "The temporary folder " + tempText + " holds the " + what + " " + other.string() + ".";
  const auto otherOnDisk = temp.mounts.placeOf(other.string());
  if (!temp.onDisk || !otherOnDisk) return {};
  const bool tempInOther = platform::liesWithinOnDisk(*temp.onDisk, *otherOnDisk);
  const bool otherInTemp = platform::liesWithinOnDisk(*otherOnDisk, *temp.onDisk);
  const std::string byMount = " on the disk (a mount shows it in another place).";
  // Each lying within the other means one place on the disk shown under two paths.
  if (tempInOther && otherInTemp) return "The temporary folder " + tempText + " is the " + what + " " + other.string() + byMount;
  if (insideRefused && tempInOther)
    return "The temporary folder " + tempText + " lies inside the " + what + " " + other.string() + byMount;
  if (otherInTemp) return "The temporary folder " + tempText + " holds the " + what + " " + other.string() + byMount;
  return {};
}

}  // namespace

std::string tempFolderRefusal(const std::string& tempFolder, const std::string& destination,
                              const std::vector<std::string>& tickedSources) {
  if (tempFolder.empty()) return "No temporary folder is set.";
  const fs::path temp = resolvedPath(tempFolder);
  // "/" has an empty filename and is refused here, before any other test.
  if (temp.filename() != kTempFolderName)
    return "The temporary folder " + temp.string() + " is not a folder named " + kTempFolderName + ".";
  // An unset or empty HOME skips this test.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0' && temp == resolvedPath(home))
    return "The temporary folder " + temp.string() + " is the home folder.";
  const platform::MountPlaces mounts = platform::MountPlaces::current();
  // The mounts are read once and shared by the destination's test and every source's.
  const TempPlace place{temp, mounts.placeOf(temp.string()), mounts};
  if (std::string why = clash(place, destination, "destination folder", true); !why.empty()) return why;
  for (const std::string& source : tickedSources) {
    if (std::string why = clash(place, source, "ticked source", false); !why.empty()) return why;
  }
  return {};
}

bool liesWithin(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  return isAtOrBelow(resolvedPath(path).string(), resolvedPath(folder).string());
}

bool liesWithinOnDisk(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  const platform::MountPlaces mounts = platform::MountPlaces::current();
  const auto inner = mounts.placeOf(resolvedPath(path).string());
  const auto outer = mounts.placeOf(resolvedPath(folder).string());
  return inner && outer && platform::liesWithinOnDisk(*inner, *outer);
}

bool liesWithinByPathOrOnDisk(const std::string& path, const std::string& folder) {
  return liesWithin(path, folder) || liesWithinOnDisk(path, folder);
}

fs::path FolderResolver::resolve(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  // A folder right below "/" gets "/" as its parent: "/a" gives name "a" and parent "/". A path
  // without a slash gives both empty, which forces a full resolve.
  const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, std::max<std::size_t>(slash, 1));
  // Only the folders above this one stay in the chain.
  while (!chain_.empty() && (parent.empty() || !isAtOrBelow(parent, chain_.back().first))) chain_.pop_back();
  struct stat status {};
  fs::path resolved;
  // The shortcut needs the parent at the chain's end and the folder a real directory, not a link.
  // After "/a", "/a/b" becomes the resolved "/a" with "b" appended; a following "/a/c" pops "/a/b"
  // and is resolved from "/a" again.
  if (!chain_.empty() && chain_.back().first == parent && !name.empty() && name != "." && name != ".." &&
      ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    resolved = chain_.back().second / name;
  } else {
    resolved = resolvedPath(path);
    // Every full resolve starts the chain afresh from this folder.
    chain_.clear();
  }
  chain_.emplace_back(path, resolved);
  return resolved;
}

ResolvedFolders::ResolvedFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // Empty entries are skipped.
    if (!folder.empty()) folders_.push_back(resolvedPath(folder));
  }
  // With no folders the mounts are not read, and hold and isOneOf answer false.
  if (folders_.empty()) return;
  mounts_ = platform::MountPlaces::current();
  for (const fs::path& folder : folders_) {
    // A folder that no mount holds gets no place, so places_ may be shorter than folders_ and does
    // not match it entry by entry.
    if (auto place = placeOf(folder)) places_.push_back(std::move(*place));
  }
}

std::optional<platform::PlaceOnDisk> ResolvedFolders::placeOf(const fs::path& resolved) const {
  return mounts_.placeOf(resolved.string());
}

bool ResolvedFolders::hold(const std::string& path) const {
  if (path.empty() || folders_.empty()) return false;
  return holdResolved(resolvedPath(path));
}

bool ResolvedFolders::holdResolved(const fs::path& inner) const {
  if (inner.empty()) return false;
  for (const fs::path& folder : folders_) {
    if (isAtOrBelow(inner.string(), folder.string())) return true;
  }
  // Without places the disk test is skipped and only the paths decide.
  if (places_.empty()) return false;
  const auto place = placeOf(inner);
  return place && std::any_of(places_.begin(), places_.end(),
                              [&](const platform::PlaceOnDisk& folder) { return platform::liesWithinOnDisk(*place, folder); });
}

bool ResolvedFolders::isOneOf(const std::string& path) const {
  if (path.empty() || folders_.empty()) return false;
  const fs::path resolved = resolvedPath(path);
  if (std::find(folders_.begin(), folders_.end(), resolved) != folders_.end()) return true;
  const auto place = placeOf(resolved);
  return place && std::any_of(places_.begin(), places_.end(), [&](const platform::PlaceOnDisk& folder) {
           // On the disk the path must be the same place exactly, not merely lie inside one.
           return place->device == folder.device && place->path == folder.path;
         });
}

}  // namespace strovia
