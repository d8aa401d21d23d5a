#include "platform/base/file_status.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace strovia {

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace strovia
