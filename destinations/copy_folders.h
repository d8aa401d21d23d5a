#pragma once
// The folders below the destination that the File copy mode copies into, when it keeps the folder
// structure: each stands for a source folder ("/home/anna" for "<destination>/home/anna").
//   - a folder the copy makes gets its source folder's permission bits (masked to 0777, and the
//     sticky bit) with the owner's read, write and search added: a private source folder stays
//     private in the copy;
//   - an existing folder that lets group or others do more than its source folder does is narrowed
//     to the source's bits for them (its owner's bits stay); it is never widened;
//   - the destination folder itself is only made when it is missing, and never changed;
//   - a level that is a link to a folder is used as it is, never changed.
// Each folder is looked at once per run; forget() lets a folder that went away be made again.

#include <set>
#include <string>

namespace strovia::destinations {

class CopyFolders {
 public:
  // Makes `folder` (a target's folder: `destination` or a folder below it) and the missing levels
  // above it. A narrowing that fails is reported in the error log; the copy goes on. Throws
  // std::system_error when a level cannot be made or is no folder.
  void make(const std::string& destination, const std::string& folder);
  void forget() { checked_.clear(); }

 private:
  void makeLevel(const std::string& level, const std::string& sourceFolder);
  std::set<std::string> checked_;
};

}  // namespace strovia::destinations
