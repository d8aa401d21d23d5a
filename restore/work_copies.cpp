/*
 * Makes decrypted work copies of ".cry" archives and removes them again. The private folder is
 * made on the first call to decrypt, below the temporary folder. decrypt prepares that folder,
 * decrypts into pathOf(fileName) and records the name in made_. removeAll, which the destructor
 * also runs, deletes the recorded copies, then any regular files or links left in the folder, then
 * the folder itself. Failures come back as a Decryption whose why and message are built by
 * failedDecryption.
 */
#include "restore/work_copies.h"

#include "common/error_log.h"
#include "common/path_strings.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/base/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace strovia::restore {

namespace fs = std::filesystem;
using crypto::CryFailure;
using crypto::CryFailureKind;

namespace {

constexpr const char* kWorkCopiesPlace = "decrypt of Klassenmodul WorkCopies";

// The reason of a failed decryption of `archivePath` into a work copy in `tempFolder`.
Decryption failedDecryption(const CryFailure& failure, const std::string& archivePath, const std::string& tempFolder) {
  Decryption decryption;
  decryption.why = crypto::decryptionFailureText(failure, fs::path(archivePath).filename().string(), tempFolder);
  // When the reader gives no more specific reason, the failure is taken as a wrong password or a
  // damaged file, and the box asks the user to check the password.
  if (decryption.why.empty()) {
    decryption.why = "a wrong password or a damaged file";
    decryption.message = "Decryption error - please check the password";
    return decryption;
  }
  decryption.message = "Decryption error - " + decryption.why;
  return decryption;
}

// Why the private work folder could not be made, from the exception being handled.
CryFailure workFolderFailure() {
  // Rethrows the exception being handled, so this may only be called inside a catch block. A
  // system_error keeps its error code for the reason; anything else counts as not writable.
  try {
    throw;
  } catch (const std::system_error& e) {
    return crypto::outputFailure(e);
  } catch (...) {
    return {CryFailureKind::NotWritable, describeCurrentException().text};
  }
}

}  // namespace

Decryption decryptionNotMade(const std::string& archivePath) {
  // An empty temporary folder is passed because no work folder was involved.
  return failedDecryption({CryFailureKind::Other, "a step before it failed"}, archivePath, "");
}

WorkCopies::~WorkCopies() { removeAll(); }

std::string WorkCopies::pathOf(const std::string& fileName) const {
  // Until the private folder exists, paths point into the temporary folder itself.
  return QVZ_File_Dir::sFixDirString(workFolder_.empty() ? tempFolder_ : workFolder_) + fileName;
}

void WorkCopies::preparePrivateFolder() {
  // The folder is made once per object, and later decryptions reuse it.
  if (!workFolder_.empty()) return;
  if (trimBlanks(tempFolder_).empty()) throw Error(76, "Path not found: no temporary folder is set");
  struct stat info {};
  if (::stat(tempFolder_.c_str(), &info) != 0) {
    ensurePrivateFolder(tempFolder_);  // a missing temporary folder is made, with mode 0700
  } else if (!S_ISDIR(info.st_mode)) {
    throw Error(76, "Path not found: the temporary folder " + tempFolder_ + " is no folder");
  }
  // mkdtemp replaces the six X's in place and creates the folder, so pattern then holds the
  // folder's path.
  std::string pattern = QVZ_File_Dir::sFixDirString(tempFolder_) + "strovia-work-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make a private work folder in " + tempFolder_);
  workFolder_ = pattern;
}

Decryption WorkCopies::decrypt(const std::string& archivePath, const std::string& password,
                               const std::string& fileName) {
  try {
    preparePrivateFolder();
  } catch (...) {
    const CryFailure failure = workFolderFailure();
    // The reason is read before logging, while the caught exception is still the one being
    // handled.
    reportCurrentException(kWorkCopiesPlace, 1);
    return failedDecryption(failure, archivePath, tempFolder_);
  }
  const std::string target = pathOf(fileName);
  clsBlowfish cypher;
  if (!cypher.DecryptFile(archivePath, target, true, crypto::archiveKey(password), false))
    return failedDecryption(cypher.lastFailure(), archivePath, tempFolder_);
  // A name is recorded only once, however often it is decrypted again, so removeAll deletes it
  // once.
  if (std::find(made_.begin(), made_.end(), fileName) == made_.end()) made_.push_back(fileName);
  Decryption made;
  made.made = true;
  return made;
}

bool WorkCopies::made(const std::string& fileName) const {
  std::error_code ec;
  // Both checks are needed: a recorded copy may have been deleted since, and a file of that name
  // that this object did not make does not count.
  return std::find(made_.begin(), made_.end(), fileName) != made_.end() && fs::exists(pathOf(fileName), ec);
}

void WorkCopies::removeAll() {
  for (const std::string& fileName : made_) {
    std::error_code ignored;
    fs::remove(pathOf(fileName), ignored);
  }
  made_.clear();
  if (!workFolder_.empty()) {
    // Only an empty folder goes: a half-written copy of a failed decryption is removed first.
    std::error_code ignored;
    for (fs::directory_iterator it(workFolder_, ignored), end; !ignored && it != end; it.increment(ignored))
      if (it->is_regular_file(ignored) || it->is_symlink(ignored)) fs::remove(it->path(), ignored);
    fs::remove(workFolder_, ignored);
    workFolder_.clear();
  }
}

}  // namespace strovia::restore
