#pragma once
// The decrypted work copies of encrypted archives: plain ZIP files in the run's temporary folder,
// made by the restore window's search and restore and deleted when they are done. They hold the
// user's data in the clear, so the folder is made private (mode 0700) when it is created or when
// it is ours and open to others, and every copy is written with mode 0600. Only the copies made
// through this object are deleted: other files of the temporary folder are never touched.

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

  // The path of the work copy `fileName` in the temporary folder.
  std::string pathOf(const std::string& fileName) const;
  // Decrypts the ".cry" archive `archivePath` with the archive key of `password` into the work copy
  // `fileName`, replacing an earlier one. False when it could not be decrypted (wrong password,
  // damaged file, no temporary folder); the decryption's own failures are in the error log, a
  // folder that cannot be made private throws.
  bool decrypt(const std::string& archivePath, const std::string& password, const std::string& fileName);
  // Whether the work copy `fileName` was made by this object and is still there.
  bool made(const std::string& fileName) const;
  // Deletes every work copy made by this object.
  void removeAll();

 private:
  void preparePrivateFolder() const;

  std::string tempFolder_;
  std::vector<std::string> made_;
};

}  // namespace strovia::restore
