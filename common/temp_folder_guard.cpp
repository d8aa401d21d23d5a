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
  if (ec) absolute = fs::path(path);
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  if (ec) canonical = absolute.lexically_normal();
  if (!canonical.has_filename() && canonical.has_relative_path()) canonical = canonical.parent_path();
  return canonical;
}

namespace {

// Why the temporary folder may not share its place with `other`; empty when it does not. A
// temporary folder inside `other` is refused only when `insideRefused` (the destination); inside a
// ticked source it is accepted, as the walk leaves it out.
std::string clash(const fs::path& temp, const std::string& otherText, const std::string& what, bool insideRefused) {
  if (otherText.empty()) return {};
  const fs::path other = resolvedPath(otherText);
  if (temp == other) return "The temporary folder " + temp.string() + " is the " + what + ".";
  if (insideRefused && isAtOrBelow(temp.string(), other.string()))
    return "The temporary folder " + temp.string() + " lies inside the " + what + " " + other.string() + ".";
  if (isAtOrBelow(other.string(), temp.string()))
    return "The temporary folder " + temp.string() + " holds the " + what + " " + other.string() + ".";
  return {};
}

}  // namespace

std::string tempFolderRefusal(const std::string& tempFolder, const std::string& destination,
                              const std::vector<std::string>& tickedSources) {
  if (tempFolder.empty()) return "No temporary folder is set.";
  const fs::path temp = resolvedPath(tempFolder);
  if (temp.filename() != kTempFolderName)
    return "The temporary folder " + temp.string() + " is not a folder named " + kTempFolderName + ".";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0' && temp == resolvedPath(home))
    return "The temporary folder " + temp.string() + " is the home folder.";
  if (std::string why = clash(temp, destination, "destination folder", true); !why.empty()) return why;
  for (const std::string& source : tickedSources) {
    if (std::string why = clash(temp, source, "ticked source", false); !why.empty()) return why;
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
  const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, std::max<std::size_t>(slash, 1));
  // Only the folders above this one stay in the chain.
  while (!chain_.empty() && (parent.empty() || !isAtOrBelow(parent, chain_.back().first))) chain_.pop_back();
  struct stat status {};
  fs::path resolved;
  if (!chain_.empty() && chain_.back().first == parent && !name.empty() && name != "." && name != ".." &&
      ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    resolved = chain_.back().second / name;
  } else {
    resolved = resolvedPath(path);
    chain_.clear();
  }
  chain_.emplace_back(path, resolved);
  return resolved;
}

ResolvedFolders::ResolvedFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!folder.empty()) folders_.push_back(resolvedPath(folder));
  }
  if (folders_.empty()) return;
  mounts_ = platform::MountPlaces::current();
  for (const fs::path& folder : folders_) {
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
           return place->device == folder.device && place->path == folder.path;
         });
}

}  // namespace strovia
