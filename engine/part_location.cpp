#include "engine/part_location.h"

#include "common/temp_folder_guard.h"

#include <sys/stat.h>

#include <cerrno>

namespace strovia::engine {
namespace {

// The folder of an absolute path as the file system resolves it, "/" for the root.
std::string resolvedFolder(const std::string& folder) {
  return resolvedPath(folder.empty() ? std::string("/") : folder).string();
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The file name of an absolute path to a file; empty for any other text.
std::string fileNameOf(const std::string& path) {
  if (!path.starts_with('/')) return {};
  const std::string name = path.substr(path.rfind('/') + 1);
  return name == "." || name == ".." ? std::string() : name;
}

}  // namespace

std::string partLocation(const std::string& path) {
  PartLocations locations;
  return locations.of(path);
}

std::string PartLocations::of(const std::string& path) {
  const std::string name = fileNameOf(path);
  if (name.empty()) return path;  // no place in the file system, or a folder, not a part
  const std::string folder = path.substr(0, path.rfind('/'));
  auto known = folders_.find(folder);
  if (known == folders_.end()) known = folders_.emplace(folder, resolvedFolder(folder)).first;
  return joined(known->second, name);
}

PartsBeingDeleted::PartsBeingDeleted(const std::set<std::string>& locations) : locations_(locations) {
  for (const std::string& location : locations) {
    const std::string name = fileNameOf(location);
    if (name.empty()) continue;
    names_.insert(name);
    struct stat status {};
    if (stat(location.c_str(), &status) == 0) files_.emplace(status.st_dev, status.st_ino);
  }
}

bool PartsBeingDeleted::includes(const std::string& recordedPart) {
  auto known = known_.find(recordedPart);
  if (known == known_.end()) known = known_.emplace(recordedPart, test(recordedPart)).first;
  return known->second;
}

bool PartsBeingDeleted::test(const std::string& recordedPart) {
  const std::string name = fileNameOf(recordedPart);
  if (name.empty() || locations_.empty()) return false;
  if (locations_.count(resolve_.of(recordedPart))) return true;
  struct stat status {};
  if (stat(recordedPart.c_str(), &status) == 0) return files_.count({status.st_dev, status.st_ino}) != 0;
  const bool leadsToNoFile = errno == ENOENT || errno == ENOTDIR;
  return leadsToNoFile && names_.count(name) != 0;
}

}  // namespace strovia::engine
