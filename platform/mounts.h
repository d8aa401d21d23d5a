#pragma once
// The mounted file systems and which of them sit on removable media: the mount table
// (/proc/self/mounts) and, for the kind of a block device, sysfs (/sys/block/<disk>/removable).
// Both places can be given, so tests read a mount table and a sysfs tree of their own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace strovia::platform {

struct MountEntry {
  std::string device;      // "/dev/sdb1", or a name such as "tmpfs" for virtual file systems
  std::string mountPoint;  // with the table's escapes (\040 for a blank...) decoded
  std::string fileSystem;  // "vfat", "ext4", "nfs"...
  std::string options;     // "rw,nosuid,..."
};

inline constexpr const char* kMountTableFile = "/proc/self/mounts";
inline constexpr const char* kSysfsRoot = "/sys";

// The entries of a mount table's text, in its order; malformed lines are skipped.
std::vector<MountEntry> parseMountTable(std::string_view text);
// The mount table file read and parsed; empty when it cannot be read.
std::vector<MountEntry> readMountTable(const std::filesystem::path& file = kMountTableFile);

// Whether `device` (a /dev path, links such as /dev/disk/by-label/... followed) is a removable
// disk or a partition of one, as sysfs below `sysRoot` says.
bool isRemovableDevice(const std::string& device, const std::filesystem::path& sysRoot = kSysfsRoot);

// Where a folder lies in its file system, whichever mount shows it: the file system's device
// ("major:minor") and the folder's path from the file system's own root. A bind mount of a folder
// shows that folder's path, so one folder seen through two mounts has one place.
struct PlaceOnDisk {
  std::string device;
  std::string path;
};

inline constexpr const char* kMountInfoFile = "/proc/self/mountinfo";

// The mounts of the mount information's text (the kernel's mountinfo), read once for the places
// of many folders (a walk's folders).
class MountPlaces {
 public:
  explicit MountPlaces(std::string_view mountInfo = {});
  // The process's own mounts; none when they cannot be read.
  static MountPlaces current();

  // The place of `folder` (absolute, without links or "." and ".." parts): the last listed mount
  // whose mount point holds it most closely (a mount on top of another hides it). Nothing when no
  // mount holds it.
  std::optional<PlaceOnDisk> placeOf(const std::string& folder) const;

 private:
  struct Mount {
    std::string device;
    std::string root;
    std::string mountPoint;
  };
  std::vector<Mount> mounts_;
};

// MountPlaces(mountInfo).placeOf(folder).
std::optional<PlaceOnDisk> placeOnDisk(const std::string& folder, std::string_view mountInfo);
// The same by the process's own mount information; nothing when it cannot be read.
std::optional<PlaceOnDisk> placeOnDisk(const std::string& folder);
// Whether `inner` is `outer` or lies inside it, on one file system.
bool liesWithinOnDisk(const PlaceOnDisk& inner, const PlaceOnDisk& outer);

// The mount points of the file systems on removable media, in mount-table order, each once.
std::vector<std::string> removableMountPoints(const std::filesystem::path& mountTable = kMountTableFile,
                                              const std::filesystem::path& sysRoot = kSysfsRoot);

}  // namespace strovia::platform
