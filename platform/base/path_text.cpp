/*
 * Compares paths as text only: isAtOrBelow strips the folder's trailing slashes, then requires the
 * match to end at a "/" or at the path's end.
 */
#include "platform/base/path_text.h"

namespace strovia {

bool isAtOrBelow(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder == "/") return path.starts_with('/');
  if (!path.starts_with(folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace strovia
