/*
 * Lists a folder's archives: isArchiveName lowercases ASCII and tests the suffix, and archiveNames
 * keeps the matching regular files and sorts them.
 */
#include "restore/archive_list.h"

#include "platform/base/text.h"

#include <algorithm>
#include <filesystem>

namespace strovia::restore {

namespace fs = std::filesystem;

bool isArchiveName(std::string_view name) {
  const std::string lower = lowerAscii(name);
  return endsWith(lower, ".zip") || endsWith(lower, ".cry");
}

bool isEncryptedArchiveName(std::string_view name) { return endsWith(lowerAscii(name), ".cry"); }

std::vector<std::string> archiveNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.' || !isArchiveName(name)) continue;
    std::error_code ec;
    // The error_code form skips an entry whose type cannot be read instead of throwing.
    if (!entry.is_regular_file(ec)) continue;  // folders, devices, FIFOs, broken links
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lowerAscii(a);
    const std::string lb = lowerAscii(b);
    // Names equal apart from case, such as "A.zip" and "a.zip", are ordered by their exact bytes,
    // so the order is fixed.
    return la != lb ? la < lb : a < b;
  });
  return names;
}

}  // namespace strovia::restore
