/*
 * Tells whether a folder treats names that differ only in ASCII case as different files. It makes
 * a probe file there and looks it up under its upper-cased name.
 */
#include "common/name_case.h"

#include "common/staged_leftovers.h"
#include "platform/base/file_io.h"
#include "platform/base/text.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace strovia {

bool namesDifferInCase(const std::string& folder) {
  // Removed when it goes out of scope.
  const fileio::ReplacingFile probe(std::filesystem::path(folder) / "name-case", kStagedCopyMark);
  const std::filesystem::path& made = probe.temporaryPath();
  const std::filesystem::path capitals = made.parent_path() / upperAscii(made.filename().string());
  struct stat madeStatus {};
  struct stat found {};
  if (::stat(made.c_str(), &madeStatus) != 0) throw std::system_error(errno, std::generic_category(), made.string());
  // No entry under the capitals means the names are different files (true). Any other stat error
  // throws.
  if (::stat(capitals.c_str(), &found) != 0) {
    if (errno == ENOENT) return true;
    throw std::system_error(errno, std::generic_category(), capitals.string());
  }
  // The same device and inode means the capitals name reached the probe itself, so case is ignored
  // (false).
  return found.st_dev != madeStatus.st_dev || found.st_ino != madeStatus.st_ino;
}

}  // namespace strovia
