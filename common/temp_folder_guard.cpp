#include "common/temp_folder_guard.h"

#include "platform/base/path_text.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace strovia::engine {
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

ResolvedFolders::ResolvedFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!folder.empty()) folders_.push_back(resolvedPath(folder));
  }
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
  return false;
}

}  // namespace strovia::engine
