#pragma once
// Drives and volumes on Linux: a "drive" is the mounted file system that holds a path. The probe
// finds its mount-table entry (platform/mounts.h; the last and longest mount point that contains
// the path), measures it with statvfs and tells its kind:
//   network    nfs, cifs, smb3, sshfs and the other network file systems
//   CD-ROM     iso9660 or udf, or a /dev/sr device
//   RAM disk   tmpfs, ramfs
//   removable  a block device that sysfs calls removable (USB sticks, card readers)
//   fixed      every other block device or file system
// The label and UUID come from the links in /dev/disk/by-label and /dev/disk/by-uuid.
//
// A destination that does not exist yet is measured on its nearest existing folder. It is "not
// ready" when nothing can be measured (a relative or empty path, a failing statvfs) and when its
// medium or share is not mounted, where writing would fill the system disk instead:
// - the path lies below a mount point of /etc/fstab that is not mounted now (a share, a disc or a
//   stick with "noauto"), or
// - the path does not exist and its nearest existing folder is where removable media get mounted
//   (/media, /media/<user>, /run/media/<user>, or /mnt itself).
// The same test guards every place that creates the destination folder (destinationReady), so a
// missing medium never gets its folder made on the system disk.
//
// Tests replace the probe (setDriveProbe) with FakeDriveProbe, or give the system probe a mount
// table, a sysfs and a /dev of their own.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace strovia::platform {

// Where removable media get mounted: each root of `withUserFolders` and the folders directly in it
// (/media and /media/<user>), and each folder of `plain` itself (/mnt). Tests give folders of
// their own, so they never create anything under the real /media.
struct MediaMountBases {
  std::vector<std::string> withUserFolders = {"/media", "/run/media"};
  std::vector<std::string> plain = {"/mnt"};
};

// The kinds of drive, each with its fixed number (0 unknown to 5 RAM disk).
enum class DriveKind : int { Unknown = 0, Removable = 1, Fixed = 2, Network = 3, CDRom = 4, RamDisk = 5 };

struct VolumeInfo {
  bool ready = false;
  std::string mountPoint;  // "/", "/media/u/STICK"
  std::string device;      // "/dev/sdb1"; for a share its source: "server:/export", "//server/share"
  std::string fileSystem;  // "ext4", "vfat", "nfs4"
  std::string label;       // "" when the volume has none
  std::string uuid;        // "" when the file system has none
  DriveKind kind = DriveKind::Unknown;
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;       // free blocks, reserved ones included (f_bfree)
  std::uint64_t availableBytes = 0;  // what this user can write (f_bavail)
  long subFolders = 0;               // folders directly in the mount point
  std::uint64_t deviceId = 0;        // st_dev of the measured folder: which file system is mounted there
};

class DriveProbe {
 public:
  virtual ~DriveProbe() = default;
  // The volume that holds `path` (see above).
  virtual VolumeInfo volumeOf(const std::string& path) = 0;
  // The cheap readiness test of a volume that volumeOf(path) found ready: when the same file system
  // is still mounted there, measures its space again into `volume` and answers true; false when
  // the medium is gone or another one is in its place (then only a full probe can tell).
  [[nodiscard]] virtual bool remeasure(const std::string& path, VolumeInfo& volume) = 0;
};

// The probe of the running system; the places it reads can be given for tests.
class SystemDriveProbe : public DriveProbe {
 public:
  SystemDriveProbe(std::filesystem::path mountTable = "/proc/self/mounts", std::filesystem::path sysRoot = "/sys",
                   std::filesystem::path devRoot = "/dev", std::filesystem::path fstab = "/etc/fstab",
                   MediaMountBases mediaBases = {});
  VolumeInfo volumeOf(const std::string& path) override;
  [[nodiscard]] bool remeasure(const std::string& path, VolumeInfo& volume) override;

 private:
  std::filesystem::path mountTable_;
  std::filesystem::path sysRoot_;
  std::filesystem::path devRoot_;
  std::filesystem::path fstab_;
  MediaMountBases mediaBases_;
};

// The probe in use: the real one (mount table, sysfs, /dev) unless a test installed another.
DriveProbe& driveProbe();
void setDriveProbe(DriveProbe* probe);  // nullptr restores the real one

// The volume of `path` as the last full probe of it found, kept until forgetKnownVolumes(): every
// answer first passes the probe's cheap readiness test (the same file system still mounted there)
// and carries freshly measured space; a volume that fails it, or was not ready, is probed in full
// again. A run forgets the known volumes at its start and after every question for a new medium,
// and so does installing another probe.
VolumeInfo knownVolumeOf(const std::string& path);
void forgetKnownVolumes();

class ScopedDriveProbe {
 public:
  explicit ScopedDriveProbe(DriveProbe& probe) { setDriveProbe(&probe); }
  ~ScopedDriveProbe() { setDriveProbe(nullptr); }
  ScopedDriveProbe(const ScopedDriveProbe&) = delete;
  ScopedDriveProbe& operator=(const ScopedDriveProbe&) = delete;
};

// Helpers of the probe, for its tests.
// The kind of a mounted file system.
DriveKind driveKind(const std::string& device, const std::string& fileSystem, const std::filesystem::path& sysRoot);
// The nearest existing folder of an absolute path (the path itself when it is a folder; "" for a
// relative or empty path).
std::string nearestExistingFolder(const std::string& path);
// Whether removable media are mounted directly below `folder` (see MediaMountBases).
bool isMediaMountBase(const std::string& folder, const MediaMountBases& bases = {});

// Whether the destination folder `path` may be used and created: its volume (through the probe in
// use) is ready. False where its medium is missing, so nothing is created on the system disk.
bool destinationReady(const std::string& path);

// A drive kind's name ("Removable", "Fixed", ...), for logs.
const char* driveKindName(DriveKind kind);

}  // namespace strovia::platform
