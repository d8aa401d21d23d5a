#pragma once
// The decrypted work copies of encrypted archives: plain ZIP files made by the restore window's
// search and restore and deleted when they are done. They hold the user's data in the clear, so
// they go into a new private folder (mkdtemp, mode 0700) inside the temporary folder, and every
// copy is written with mode 0600. The temporary folder itself keeps its mode: it may be shared
// (/tmp) or a folder the user uses otherwise. Only the copies made through this object and their
// private folder are deleted: other files of the temporary folder are never touched.

#include <string>
#include <vector>

namespace strovia::restore {

class WorkCopies {
 public:
  explicit WorkCopies(std::string tempFolder) : tempFolder_(std::move(tempFolder)) {}
  // Deletes the copies that are left.
  ~WorkCopies();
  WorkCopies(const WorkCopies&) = delete;
  WorkCopies& operator=(const WorkCopies&) = delete;

  // The path of the work copy `fileName` in the private work folder.
  std::string pathOf(const std::string& fileName) const;
  // Decrypts the ".cry" archive `archivePath` with the archive key of `password` into the work copy
  // `fileName`, replacing an earlier one. False when it could not be decrypted (wrong password,
  // damaged file); the decryption's own failures are in the error log. No temporary folder, or a
  // private work folder that cannot be made in it, throws.
  [[nodiscard]] bool decrypt(const std::string& archivePath, const std::string& password, const std::string& fileName);
  // Whether the work copy `fileName` was made by this object and is still there.
  bool made(const std::string& fileName) const;
  // Deletes every work copy made by this object and the private work folder.
  void removeAll();

 private:
  void preparePrivateFolder();

  std::string tempFolder_;
  std::string workFolder_;  // empty until the first decryption made it
  std::vector<std::string> made_;
};

}  // namespace strovia::restore
