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

// How the decryption of an encrypted archive into a work copy ended, and when it failed, why, in
// the words the restore window uses. The reason comes from what the ".cry" reader or the work
// folder met: a part that decrypts into no archive asks the user to check the password; a part
// cut short, one that cannot be read, and a work copy for which the temporary folder has no room
// or that cannot be written there each say so.
struct Decryption {
  bool made = false;
  // Empty when made. For the error log: "a wrong password or a damaged file", "the encrypted
  // archive NAME is cut short (it holds N of its M bytes)", ...
  std::string why;
  // The box text: "Decryption error - please check the password", or "Decryption error - " and why.
  std::string message;
  explicit operator bool() const { return made; }
};

// The decryption of `archivePath` that did not take place, because a step before it failed (that
// step is in the error log).
Decryption decryptionNotMade(const std::string& archivePath);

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
  // `fileName`, replacing an earlier one; when it cannot, says why (see Decryption). The
  // decryption's failures of reading and writing are in the error log, and so is a private work
  // folder that cannot be made (no temporary folder, one that is full or read-only).
  [[nodiscard]] Decryption decrypt(const std::string& archivePath, const std::string& password,
                                   const std::string& fileName);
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
