/*
 * Finds the mail program's store files: GetStoreFolder walks the registry from the Identities key
 * to each identity's store folder, GetDBXFilesInPath lists one folder's store files, and
 * SearchIdentities chains the two, appending only paths not yet in the caller's list. All registry
 * reads go through the member registry_, and any failure past the Identities key throws.
 */
#include "engine/dbx_files.h"

#include "common/path_strings.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/special_folders.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIdentities = "HKEY_CURRENT_USER\\Identities";
constexpr const char* kMailKey = "Software\\Microsoft\\Outlook Express";
constexpr const char* kStoreRoot = "Store Root";
constexpr const char* kUserProfile = "%UserProfile%";
constexpr long kErrInvalidCall = 5;

// The last four bytes are compared without letter case, so "A.DBX" matches; a name shorter than
// four bytes never does.
bool endsWithDbx(const std::string& name) {
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".dbx";
}

}  // namespace

bool DBXFiles::IsSystemDBX(const std::string& fileName) {
  const std::string lower = lowerAscii(fileName);
  return lower == "folders.dbx" || lower == "pop3uidl.dbx";
}

// NUL characters are dropped before the blank test, and an exception while cleaning counts the
// text as blank.
bool DBXFiles::IsBlank(const std::string& text) {
  try {
    std::string cleaned;
    for (char c : text)
      if (c != '\0') cleaned += c;
    return trimBlanks(cleaned).empty();
  } catch (...) {
    return true;
  }
}

std::vector<std::string> DBXFiles::GetRegSubKeys(const std::string& keyPath) const {
  return registry_.SubKeys(keyPath + "\\");
}

std::vector<std::pair<std::string, std::string>> DBXFiles::GetRegValues(const std::string& keyPath) const {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& [name, value] : registry_.Values(keyPath + "\\")) values.emplace_back(name, value.toText());
  return values;
}

std::vector<std::string> DBXFiles::GetStoreFolder() {
  // No Identities key: the mail program was never set up for this user.
  std::vector<std::string> identities;
  std::vector<std::string> names;
  try {
    names = GetRegSubKeys(kIdentities);
  } catch (const Error&) {
    return {};  // the key does not exist (a store that cannot be read throws std::system_error)
  }
  // Each kept name gets a trailing backslash, so the mail key below joins as
  // Identities\<identity>\Software\...
  for (const std::string& name : names)
    if (!IsBlank(name)) identities.push_back(name + "\\");
  if (identities.empty()) return {};

  const std::string home = platform::homeFolderPath();
  std::vector<std::string> folders;
  for (const std::string& identity : identities) {
    const std::string mailKey = std::string(kIdentities) + "\\" + identity + kMailKey;
    const std::vector<std::string> versions = GetRegSubKeys(mailKey);
    if (versions.empty()) throw Error(kErrInvalidCall, "The key " + mailKey + " has no version key.");
    // Only the first version sub-key is read, whatever others exist.
    const std::string versionKey = mailKey + "\\" + versions.front();
    std::string folder;
    bool found = false;
    for (const auto& [name, data] : GetRegValues(versionKey)) {
      // Value names match without letter case, and the first match wins.
      if (!found && lowerAscii(name) == lowerAscii(kStoreRoot)) {
        folder = data;
        found = true;
      }
    }
    if (!found) throw Error(kErrInvalidCall, "The key " + versionKey + " has no value \"Store Root\".");
    // The search resumes after the inserted home folder, so a home path holding the token is not
    // expanded again: home "/home/a" turns "%UserProfile%/Mail" into "/home/a/Mail".
    for (std::size_t at = folder.find(kUserProfile); at != std::string::npos;
         at = folder.find(kUserProfile, at + home.size()))
      folder.replace(at, std::string(kUserProfile).size(), home);
    folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> DBXFiles::GetDBXFilesInPath(const std::string& folder) {
  // The pattern is the folder followed directly by "*.dbx".
  const std::string::size_type slash = folder.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
  const std::string namePrefix = slash == std::string::npos ? folder : folder.substr(slash + 1);
  std::vector<std::string> files;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) throw std::system_error(ec, "cannot list " + directory);
  // On error increment(ec) leaves the iterator at the end, so the check after the loop reports a
  // listing that broke off.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !endsWithDbx(name) || name.compare(0, namePrefix.size(), namePrefix) != 0)
      continue;
    struct stat status {};
    // lstat does not follow links, so a link is left out; an entry that cannot be read is skipped.
    if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (!IsSystemDBX(name)) files.push_back(folder + name.substr(namePrefix.size()));
  }
  if (ec) throw std::system_error(ec, "cannot list " + directory);
  return files;
}

void DBXFiles::SearchIdentities(std::vector<std::string>& paths) {
  // Seeded with the existing paths, so a file already listed, or found again through another
  // identity, is not added twice.
  std::set<std::string> listed(paths.begin(), paths.end());
  for (const std::string& folder : GetStoreFolder()) {
    for (const std::string& file : GetDBXFilesInPath(QVZ_File_Dir::sFixDirString(folder))) {
      if (listed.insert(file).second) paths.push_back(file);
    }
  }
}

}  // namespace strovia::engine
