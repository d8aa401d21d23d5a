#include "restore/work_copies.h"

#include "common/path_strings.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/base/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace strovia::restore {

namespace fs = std::filesystem;

WorkCopies::~WorkCopies() { removeAll(); }

std::string WorkCopies::pathOf(const std::string& fileName) const {
  return QVZ_File_Dir::sFixDirString(tempFolder_) + fileName;
}

void WorkCopies::preparePrivateFolder() const {
  if (trimBlanks(tempFolder_).empty()) throw Error(76, "Path not found: no temporary folder is set");
  struct stat info {};
  if (::stat(tempFolder_.c_str(), &info) != 0) {
    ensurePrivateFolder(tempFolder_);  // created with mode 0700
    return;
  }
  if (!S_ISDIR(info.st_mode)) throw Error(76, "Path not found: the temporary folder " + tempFolder_ + " is no folder");
  // Our own work folder open to others is closed; a folder of someone else is left alone (the
  // copies themselves are still readable only by us).
  if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) ::chmod(tempFolder_.c_str(), info.st_mode & 0700);
}

bool WorkCopies::decrypt(const std::string& archivePath, const std::string& password, const std::string& fileName) {
  preparePrivateFolder();
  const std::string target = pathOf(fileName);
  clsBlowfish cypher;
  if (!cypher.DecryptFile(archivePath, target, true, crypto::archiveKey(password), false)) return false;
  if (std::find(made_.begin(), made_.end(), fileName) == made_.end()) made_.push_back(fileName);
  return true;
}

bool WorkCopies::made(const std::string& fileName) const {
  std::error_code ec;
  return std::find(made_.begin(), made_.end(), fileName) != made_.end() && fs::exists(pathOf(fileName), ec);
}

void WorkCopies::removeAll() {
  for (const std::string& fileName : made_) {
    std::error_code ignored;
    fs::remove(pathOf(fileName), ignored);
  }
  made_.clear();
}

}  // namespace strovia::restore
