#include "engine/part_location.h"

#include "common/temp_folder_guard.h"

namespace strovia::engine {
namespace {

// The folder of an absolute path as the file system resolves it, "/" for the root.
std::string resolvedFolder(const std::string& folder) {
  return resolvedPath(folder.empty() ? std::string("/") : folder).string();
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

std::string partLocation(const std::string& path) {
  PartLocations locations;
  return locations.of(path);
}

std::string PartLocations::of(const std::string& path) {
  if (!path.starts_with('/')) return path;
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return path;  // a folder, not a part
  const std::string folder = path.substr(0, slash);
  auto known = folders_.find(folder);
  if (known == folders_.end()) known = folders_.emplace(folder, resolvedFolder(folder)).first;
  return joined(known->second, name);
}

}  // namespace strovia::engine
