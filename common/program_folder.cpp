/*
 * Finds the writable program folder from environment variables, and every shipped path from the
 * running executable's location, read through /proc/self/exe. Each shipped-path function checks
 * again whether the program is installed, by looking for share/strovia/Common two levels above the
 * executable. It then picks the installed or the runnable layout from that test.
 * ensureProgramFolders builds the writable tree, creating missing levels from the outermost
 * inward.
 */
#include "common/program_folder.h"

#include "platform/base/path_text.h"
#include "platform/special_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace strovia {
namespace {

fs::path executablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty path rather than an exception.
  return ec ? fs::path() : exe;
}

fs::path dataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return withoutTrailingSlash(xdg);
  return fs::path(platform::homeFolderPath()) / ".local/share";
}

// Creates every missing level of `folder` with mode 0700; levels that
// exist keep theirs (a shared parent the user chose must not be locked).
void createPrivateLevels(const fs::path& folder) {
  if (folder.empty() || fs::is_directory(folder)) return;
  // Parents are created first; the parent_path() != folder test ends the recursion at the root,
  // which is its own parent.
  if (folder.has_parent_path() && folder.parent_path() != folder) createPrivateLevels(folder.parent_path());
  // A level made by someone else between the check and mkdir is accepted.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::system_error(errno, std::generic_category(), "cannot create " + folder.string());
}

// The installed tree: <prefix>/bin/strovia with <prefix>/share/strovia beside bin.
fs::path installedShareFolder() { return executablePath().parent_path().parent_path() / "share/strovia"; }

bool installed() {
  std::error_code ec;
  // The error_code form makes an unreadable path count as not installed instead of throwing.
  return fs::is_directory(installedShareFolder() / "Common", ec);
}

}  // namespace

std::string programFolder() {
  if (const char* home = std::getenv("STROVIA_HOME"); home && *home) return withoutTrailingSlash(home);
  return (dataFolder() / "strovia/Strovia").string();
}

void ensureProgramFolders() {
  const fs::path program(programFolder());
  createPrivateLevels(program);
  createPrivateLevels(program.parent_path() / "Common");
  createPrivateLevels(program.parent_path() / "temp");
}

std::string shippedProgramFolder() {
  if (installed()) return (installedShareFolder() / "Strovia").string();
  return executablePath().parent_path().string();
}

std::string shippedCommonFolder() {
  if (installed()) return (installedShareFolder() / "Common").string();
  return (executablePath().parent_path().parent_path() / "Common").string();
}

std::string windowViewsModule() {
  constexpr const char* kModule = "strovia-views.so";
  if (installed()) return (executablePath().parent_path().parent_path() / "lib/strovia" / kModule).string();
  return (executablePath().parent_path() / kModule).string();
}

std::string programFileName() { return executablePath().stem().string(); }

std::string programExecutable() { return executablePath().string(); }

}  // namespace strovia
