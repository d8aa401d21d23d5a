#pragma once
// DBXFiles: the finder of the mail program's stores. For every identity of the current user it
// reads the identity's store folder from the registry store (platform/registry.h), and it lists the
// store files (".dbx") of a folder. The run's special backup adds the store folders to the backup
// list.
//
// Registry layout (all below HKEY_CURRENT_USER):
//   Identities\<identity>\Software\Microsoft\Outlook Express\<version>   value "Store Root"
// The first sub-key of the identity's key is its version key. "%UserProfile%" (spelt exactly so)
// in a store folder is the user's home folder.
//
// Failures are the caller's: a key that cannot be opened, an identity without the mail key or
// without a version key, a version key without "Store Root", a folder that cannot be listed: the
// operation throws (strovia::Error or std::system_error) and gives no partial result. No
// Identities key at all (the normal case on Linux) and no identity are no failure: no store.
//
// Store files: regular files whose name ends in ".dbx" in any letter case, never a dot-file, a
// link or a folder, and never the program's own "folders.dbx" and "pop3uidl.dbx" (any case).

#include "platform/registry.h"

#include <string>
#include <vector>

namespace strovia::engine {

class DBXFiles {
 public:
  // Adds the store files of every identity's store folder to `paths`, each once.
  void SearchIdentities(std::vector<std::string>& paths);
  // The store folder of every identity, in the registry's order.
  std::vector<std::string> GetStoreFolder();
  // The full paths of the store files in `folder` (a folder path ending in "/"), in listing order.
  std::vector<std::string> GetDBXFilesInPath(const std::string& folder);

 private:
  static bool IsSystemDBX(const std::string& fileName);
  std::vector<std::string> GetRegSubKeys(const std::string& keyPath) const;
  // The key's values as text, by name.
  std::vector<std::pair<std::string, std::string>> GetRegValues(const std::string& keyPath) const;
  static bool IsBlank(const std::string& text);

  platform::Registry registry_;
};

}  // namespace strovia::engine
