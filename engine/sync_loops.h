#pragma once
// A folder pair of the File sync that would copy one side into itself: one folder shown in two
// places by a mount (a bind mount of a folder inside the source as the destination, or of the
// source inside the destination). The paths do not tell it, since ".." of a mount's top folder
// leads to where it is mounted; the file system's own place of each folder and the device and
// inode of each folder do.
//   - before anything is copied, the pair is refused when one folder lies inside the other where
//     the file system has them (diskPairRefusal);
//   - while the sync goes down the trees, a folder of either side is not entered when its device
//     and inode are those of the other side's top folder or of a folder above the current pair on
//     the other side (EnteredFolder): nothing is created in it, it is named, and the run fails.

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace A_Strovia_FileSync {

// Why the pair cannot be synchronised ("" when it can): one folder is or lies inside the other on
// the disk, whatever mounts show them.
std::string diskPairRefusal(const std::string& source, const std::string& destination);

enum class Side { Source, Destination };

inline Side otherSide(Side side) { return side == Side::Source ? Side::Destination : Side::Source; }

// Forgets the folders entered: a sync of a new pair starts.
void forgetEnteredFolders();

// While it lives, `folder` is entered on `side`, unless it is one of the folders entered on the
// other side: refusal() then says why ("" when entered). A folder that cannot be read is entered
// without a check (its listing fails on its own). `status`: the folder's status, when the caller
// has just read it (a real folder, not a link); else it is read here.
class EnteredFolder {
 public:
  EnteredFolder(Side side, const std::filesystem::path& folder, const struct stat* status = nullptr);
  ~EnteredFolder();
  EnteredFolder(const EnteredFolder&) = delete;
  EnteredFolder& operator=(const EnteredFolder&) = delete;

  const std::string& refusal() const { return refusal_; }

 private:
  Side side_;
  bool entered_ = false;
  std::string refusal_;
};

}  // namespace A_Strovia_FileSync
