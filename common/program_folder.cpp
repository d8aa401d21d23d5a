#include "common/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace strovia {
namespace {

std::filesystem::path executablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::string withoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string programFolder() {
  if (const char* home = std::getenv("STROVIA_HOME"); home && *home) return withoutTrailingSlash(home);
  return withoutTrailingSlash(executablePath().parent_path().string());
}

std::string programFileName() { return executablePath().stem().string(); }

std::string programExecutable() { return executablePath().string(); }

}  // namespace strovia
