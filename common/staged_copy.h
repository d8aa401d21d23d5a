#pragma once
// A copy into the destination that never leaves a half-written or unverified file under the final
// name: the bytes go to a hidden temporary file beside the target (platform/base/file_io.h), are
// optionally compared with the source, and only then is the temporary file renamed over the target.
// A failure at any point removes the temporary file and leaves an existing target as it was. The
// hidden name carries the program's mark and the file its lock (common/staged_leftovers.h), so
// that what a killed run left is told from a copy still under way and from the user's own files.
//
//   StagedCopy copy(source, target);
//   copy.write();                      // throws std::system_error (ENOSPC: the medium is full)
//   copy.commit();                     // renames into place; throws std::system_error
// or, where the copy must be verified (an archive at its destination):
//   if (!copy.writeVerified()) ...     // each block read back and compared byte for byte

#include "platform/base/file_io.h"

#include <optional>
#include <string>
#include <vector>

namespace strovia {

class StagedCopy {
 public:
  // Creates the temporary file beside `target` (its folder must exist). Throws std::system_error.
  StagedCopy(std::string source, std::string target);
  // A copy made ahead of the run's walk, on any thread: the new file has no name (ReplacingFile's
  // UnnamedIn, in `folder` on the target's file system) until commitMadeAhead, so a copy that is
  // never taken leaves nothing behind. Throws std::system_error.
  StagedCopy(std::string source, std::string target, const fileio::ReplacingFile::UnnamedIn& unnamed);

  // Copies every byte of the source, inside the kernel where the two file systems allow it, else
  // through `buffer` (not empty, its size the block size), letting window events run between
  // blocks. The source's status is read once, from the open file, for keepPermissions
  // and commit.
  void write(std::vector<char>& buffer);
  // The same through a buffer of its own (1 MiB).
  void write();
  // write for a user's file that may change while it is copied (common/unchanged_copy.h): a
  // change drops the copy and copies once more. False when the source changed during both copies:
  // nothing may be committed then, and the written file goes with this object. keepPermissions
  // and commit take the source's status from the copy that was kept.
  [[nodiscard]] bool writeUnchanged(std::vector<char>& buffer);
  // write for a copy made ahead on a worker thread: no window events run.
  void writeAhead(std::vector<char>& buffer);
  // Copies every byte of the source and compares the copy with it, byte for byte: the source is
  // read once, in large blocks; each block is written, read back from the written file and
  // compared with what was read, letting window events run between blocks. False when a block
  // read back differs from the source's (the written file then waits under its temporary name and
  // goes with this object). Throws std::system_error as write does.
  [[nodiscard]] bool writeVerified();
  // Renames the written file over the target. `sync`: flush it to the disk first (an archive at
  // its destination may be the only copy). `keepModificationTime`: give the target the source's
  // modification time, as a copy on the desktop does. `committed`, when given, gets the status
  // of the file that now bears the target's name.
  void commit(bool sync, bool keepModificationTime, struct ::stat* committed = nullptr);
  // Gives the written file the source's modification time now, for a copy made ahead. Throws
  // std::system_error.
  void keepModificationTime();
  // Names a copy made ahead as its target (ReplacingFile::commitUnnamed). A read or write fault
  // that a test injects for this copy strikes here, as it would have struck its writing (throws
  // std::system_error). False when the file system will not name it there: the caller copies
  // the file afresh. `committed`, when given, gets the status of the file named.
  [[nodiscard]] bool commitMadeAhead(struct ::stat* committed = nullptr);
  // The status of the source as write opened it (write must have run).
  const struct ::stat& writtenStatus() const { return *sourceStatus_; }
  // Renames the written file to `target` only when nothing of that name exists (an archive part or
  // run log that another run delivered meanwhile is never replaced). True when it is there; false
  // when the name was taken: the written file waits under its temporary name for another name.
  // Throws std::system_error.
  [[nodiscard]] bool commitWithoutReplacing(bool sync, const std::string& target);
  // Gives the written file the source's permission bits (masked to 0777) instead of 0600; the
  // running user stays its owner. For the File copy mode's copies of the user's own files; the
  // program's archives and logs keep 0600. Throws std::system_error.
  void keepPermissions();

 private:
  void copyAll(std::vector<char>& buffer, bool letEventsRun);
  // The status read by write, else the source's status now.
  struct ::stat sourceStatus();

  std::string source_;
  std::string target_;
  fileio::ReplacingFile file_;
  std::optional<struct ::stat> sourceStatus_;  // as the source was opened by write
};

// Whether a failed copy failed because the destination is full (no space, quota used up, file too
// large for the file system): the new-medium case.
bool isMediumFull(const std::system_error& error);

}  // namespace strovia
