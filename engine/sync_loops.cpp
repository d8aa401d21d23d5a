/*
 * Guards the File sync against one folder reached on both sides through a mount. diskPairRefusal
 * checks the pair once, before copying, testing containment both ways. During the walk, each
 * EnteredFolder pushes its folder's device and inode onto its side's stack and pops it when
 * destroyed, so each stack holds the folders above the current pair. A folder whose identity is
 * already on the other side's stack is refused instead of pushed. The stacks are static, so
 * forgetEnteredFolders clears them before a new pair.
 */
#include "engine/sync_loops.h"

#include "common/temp_folder_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace A_Strovia_FileSync {
namespace {

namespace fs = std::filesystem;

// Device and inode identify the folder; the path only names it in the refusal.
struct FolderIdentity {
  dev_t device;
  ino_t inode;
  std::string path;
};

// The folders entered on each side, from the pair's top folder down.
std::vector<FolderIdentity>& entered(Side side) {
  // These stacks are shared by every EnteredFolder until forgetEnteredFolders clears them.
  static std::vector<FolderIdentity> source;
  static std::vector<FolderIdentity> destination;
  return side == Side::Source ? source : destination;
}

}  // namespace

std::string diskPairRefusal(const std::string& source, const std::string& destination) {
  if (strovia::liesWithinOnDisk(destination, source))
    return "The destination folder " + destination + " is or lies inside the source folder " + source +
           " on the disk (a mount shows it in another place): the folders are not synchronized.";
  if (strovia::liesWithinOnDisk(source, destination))
    return "The source folder " + source + " lies inside the destination folder " + destination +
           " on the disk (a mount shows it in another place): the folders are not synchronized.";
  return {};
}

void forgetEnteredFolders() {
  entered(Side::Source).clear();
  entered(Side::Destination).clear();
}

EnteredFolder::EnteredFolder(Side side, const fs::path& folder, const struct stat* known) : side_(side) {
  struct stat status {};
  if (known) {
    status = *known;
  } else if (::stat(folder.c_str(), &status) != 0) {
    // An unreadable folder is neither pushed nor refused, so the destructor pops nothing.
    return;
  }
  const std::vector<FolderIdentity>& other = entered(otherSide(side));
  const auto same = std::find_if(other.begin(), other.end(), [&](const FolderIdentity& identity) {
    return identity.device == status.st_dev && identity.inode == status.st_ino;
  });
  if (same != other.end()) {
    refusal_ = "The folder " + folder.string() + " is the folder " + same->path +
               " of the other side, shown a second time by a mount: it is not synchronized.";
    // A refused folder is not pushed, so entered_ stays false.
    return;
  }
  entered(side).push_back({status.st_dev, status.st_ino, folder.string()});
  entered_ = true;
}

EnteredFolder::~EnteredFolder() {
  // This pop relies on nesting: objects are destroyed in the reverse order of their construction.
  if (entered_) entered(side_).pop_back();
}

}  // namespace A_Strovia_FileSync
