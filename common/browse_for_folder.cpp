#include "common/browse_for_folder.h"

#include "common/error_log.h"
#include "common/number_format.h"
#include "platform/ui_services.h"

#include <filesystem>

namespace QVZ_FilePathInput {
namespace {

// A number names one of the desktop's special folders, not a path.
bool isPath(const std::string& value) { return !value.empty() && !strovia::isNumericText(value); }

// True when `path` is `root` or lies below it (compared on the normalised absolute forms).
bool liesInside(const std::string& path, const std::string& root) {
  namespace fs = std::filesystem;
  const fs::path p = fs::absolute(fs::path(path)).lexically_normal();
  fs::path r = fs::absolute(fs::path(root)).lexically_normal();
  if (!r.has_filename() && r != r.root_path()) r = r.parent_path();  // drop a trailing "/"
  const fs::path relative = p.lexically_relative(r);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string BrowseForFolder(const strovia::controls::Window* owner, const std::string& title,
                            const std::string& startFolder, const std::string& rootFolder, bool includeFiles) {
  std::string result;
  int step = 10;
  try {
    const bool hasRoot = isPath(rootFolder);
    // A missing start folder takes the root's.
    const std::string start = isPath(startFolder) ? startFolder : (hasRoot ? rootFolder : std::string());
    step = 20;
    result = strovia::platform::uiServices().folderDialog(title, start, includeFiles);
    step = 30;
    if (!result.empty() && hasRoot && !liesInside(result, rootFolder)) result.clear();
  } catch (...) {
    strovia::reportCurrentException("BrowseForFolder of Modul QVZ_FilePathInput", step);
    result.clear();
  }
  return result;
}

}  // namespace QVZ_FilePathInput
