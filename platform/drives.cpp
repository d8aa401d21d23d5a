/*
 * Finds, measures and classifies the mounted file system that holds a path, and keeps a cache of
 * probed volumes per path. SystemDriveProbe::volumeOf first settles readiness: the nearest
 * existing folder, the media-folder test, the fstab test, then statvfs and stat. Only after that
 * does it pick the containing mount-table entry and fill in device, kind, label and UUID.
 * remeasure is the cheap recheck: it compares st_dev with the stored deviceId before measuring
 * space again. knownVolumeOf tries that recheck on a cached volume and falls back to volumeOf; the
 * probe in use and the cache are function-static, and setDriveProbe clears the cache.
 */
#include "platform/drives.h"

#include "platform/base/path_text.h"
#include "platform/mounts.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <string_view>
#include <system_error>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;

// driveKind tests this list before anything else and needs an exact match, so "sshfs" and
// "fuse.sshfs" each need their own entry.
constexpr std::array<std::string_view, 17> kNetworkFileSystems = {
    "nfs",  "nfs4", "cifs", "smb3",  "smbfs",     "sshfs",         "fuse.sshfs", "ncpfs",       "9p",
    "afs",  "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "fuse.rclone", "lustre"};

// udev writes unusual characters of a label as "\xHH".
std::string decodeUdevName(const std::string& name) {
  std::string result;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only a backslash, "x" and two hex digits are decoded, so "My\x20Stick" gives "My Stick"; a
    // lone backslash or a short or non-hex escape is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      result.push_back(static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16)));
      // Steps over "xHH"; the loop's ++i then moves past the second digit.
      i += 3;
    } else {
      result.push_back(name[i]);
    }
  }
  return result;
}

// The name in `linkFolder` (by-label, by-uuid) whose link leads to `device`.
std::string linkNameFor(const fs::path& linkFolder, const std::string& device) {
  if (device.empty() || device.front() != '/') return {};  // a share or a virtual file system
  std::error_code ec;
  // Both the device and each link are resolved, so a relative link such as "../../sdb1" still
  // matches "/dev/sdb1"; a device that cannot be resolved has no name.
  const fs::path target = fs::canonical(device, ec);
  if (ec) return {};
  // An unreadable folder or a failing step ends the search with no name; otherwise the first link
  // that resolves to the device wins.
  for (fs::directory_iterator it(linkFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    if (fs::canonical(it->path(), linkError) == target && !linkError) return decodeUdevName(it->path().filename().string());
  }
  return {};
}

long countSubFolders(const std::string& folder) {
  long count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    // symlink_status does not follow links, so a link to a folder is not counted, and an entry
    // whose status fails counts as nothing.
    if (it->symlink_status(statusError).type() == fs::file_type::directory) ++count;
  }
  return count;
}

// Whether `path` lies below a mount point that /etc/fstab names and that is not mounted now.
bool belowUnmountedFstabEntry(const std::string& path, const std::vector<MountEntry>& mounted, const fs::path& fstab) {
  for (const MountEntry& entry : readMountTable(fstab)) {
    const std::string& point = entry.mountPoint;
    // Skips fstab comment lines, lines without a device, and mount points that are relative or "/"
    // itself, since every path lies below "/".
    if (entry.device.empty() || entry.device.front() == '#' || point.size() < 2 || point.front() != '/') continue;
    if (!isAtOrBelow(path, point)) continue;
    const bool isMounted = std::any_of(mounted.begin(), mounted.end(),
                                       [&](const MountEntry& m) { return m.mountPoint == point; });
    // One unmounted fstab entry above the path is enough, even when a deeper entry is mounted.
    if (!isMounted) return true;
  }
  return false;
}

// The pointer lives inside the function, so setDriveProbe can write it through this reference and
// driveProbe can read it.
DriveProbe*& installedProbe() {
  static DriveProbe* probe = nullptr;
  return probe;
}

// The cache of knownVolumeOf is keyed by the path text exactly as given, so "/a" and "/a/" are
// separate entries.
std::map<std::string, VolumeInfo>& knownVolumes() {
  static std::map<std::string, VolumeInfo> volumes;
  return volumes;
}

// The sizes of the file system that holds `folder`; false when statvfs fails.
bool measure(const std::string& folder, VolumeInfo& volume) {
  struct statvfs stats {};
  if (::statvfs(folder.c_str(), &stats) != 0) return false;
  // The block counts are in units of f_frsize, with f_bsize used when it is zero; 1000 blocks of
  // 4096 bytes give totalBytes 4,096,000.
  const std::uint64_t unit = stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize;
  volume.totalBytes = static_cast<std::uint64_t>(stats.f_blocks) * unit;
  volume.freeBytes = static_cast<std::uint64_t>(stats.f_bfree) * unit;
  volume.availableBytes = static_cast<std::uint64_t>(stats.f_bavail) * unit;
  return true;
}

// Whether `folder` lies on the file system `deviceId` (links followed).
bool onDevice(const std::string& folder, std::uint64_t deviceId) {
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 && static_cast<std::uint64_t>(status.st_dev) == deviceId;
}

}  // namespace

DriveKind driveKind(const std::string& device, const std::string& fileSystem, const fs::path& sysRoot) {
  if (std::find(kNetworkFileSystems.begin(), kNetworkFileSystems.end(), fileSystem) != kNetworkFileSystems.end()) {
    return DriveKind::Network;
  }
  if (fileSystem == "iso9660" || fileSystem == "udf" || device.rfind("/dev/sr", 0) == 0) return DriveKind::CDRom;
  if (fileSystem == "tmpfs" || fileSystem == "ramfs") return DriveKind::RamDisk;
  if (isRemovableDevice(device, sysRoot)) return DriveKind::Removable;
  return DriveKind::Fixed;
}

std::string nearestExistingFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  fs::path folder = fs::path(path).lexically_normal();
  std::error_code ec;
  // Climbs one component at a time until a folder exists: "/home/u/new/sub" with only "/home/u"
  // present gives "/home/u"; if nothing exists up to the root, the result is "".
  while (!fs::is_directory(folder, ec)) {
    if (folder == folder.root_path()) return {};
    // A path ending in "/" has an empty filename, and its parent_path only drops that slash, so it
    // must climb twice to leave the component.
    fs::path parent = folder.has_filename() ? folder.parent_path() : folder.parent_path().parent_path();
    folder = parent;
  }
  std::string text = folder.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool isMediaMountBase(const std::string& folder, const MediaMountBases& bases) {
  const fs::path path = fs::path(folder).lexically_normal();
  for (const std::string& root : bases.withUserFolders) {
    const fs::path base = fs::path(root).lexically_normal();
    // "/media" and "/media/u" count as media bases, but "/media/u/STICK" does not; for plain roots
    // only the folder itself counts.
    if (path == base || path.parent_path() == base) return true;
  }
  for (const std::string& root : bases.plain) {
    if (path == fs::path(root).lexically_normal()) return true;
  }
  return false;
}

bool destinationReady(const std::string& path) { return driveProbe().volumeOf(path).ready; }

const char* driveKindName(DriveKind kind) {
  switch (kind) {
    case DriveKind::Removable: return "Removable";
    case DriveKind::Fixed: return "Fixed";
    case DriveKind::Network: return "Network";
    case DriveKind::CDRom: return "CD-ROM";
    case DriveKind::RamDisk: return "RAM disk";
    case DriveKind::Unknown: break;
  }
  return "Unknown";
}

SystemDriveProbe::SystemDriveProbe(fs::path mountTable, fs::path sysRoot, fs::path devRoot, fs::path fstab,
                                   MediaMountBases mediaBases)
    : mountTable_(std::move(mountTable)),
      sysRoot_(std::move(sysRoot)),
      devRoot_(std::move(devRoot)),
      fstab_(std::move(fstab)),
      mediaBases_(std::move(mediaBases)) {}

VolumeInfo SystemDriveProbe::volumeOf(const std::string& path) {
  VolumeInfo volume;
  // The readiness tests run before any measuring, so a missing medium is reported as not ready
  // instead of being measured on the disk below it.
  const std::string existing = nearestExistingFolder(path);
  if (existing.empty()) return volume;
  // A missing destination below the media folder: its medium is not mounted.
  {
    std::error_code ec;
    // Only a destination that does not exist yet is refused here; an existing folder directly in
    // /media still passes.
    if (!fs::is_directory(path, ec) && isMediaMountBase(existing, mediaBases_)) return volume;
  }
  const std::vector<MountEntry> table = readMountTable(mountTable_);
  if (belowUnmountedFstabEntry(fs::path(path).lexically_normal().string(), table, fstab_)) return volume;
  if (!measure(existing, volume)) return volume;
  struct stat status {};
  if (::stat(existing.c_str(), &status) != 0) return volume;
  // The file system's identity is kept so that remeasure can tell later whether the same file
  // system is still mounted there.
  volume.deviceId = static_cast<std::uint64_t>(status.st_dev);
  volume.ready = true;

  std::error_code ec;
  // A path reached through a link is matched against the mount point it really lies on; if it
  // cannot be resolved, the folder as found is used.
  std::string resolved = fs::canonical(existing, ec).string();
  if (ec) resolved = existing;
  const MountEntry* best = nullptr;
  for (const MountEntry& entry : table) {
    if (!isAtOrBelow(resolved, entry.mountPoint)) continue;
    // The longest mount point wins; with ">=", the later of equal entries wins, which is the one
    // mounted on top of the other.
    if (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size()) best = &entry;
  }
  if (best == nullptr) {
    // The volume is already ready, but device, label and UUID stay empty and kind stays Unknown.
    volume.mountPoint.assign(1, '/');  // no table entry: the root file system
    volume.subFolders = countSubFolders(volume.mountPoint);
    return volume;
  }
  volume.mountPoint = best->mountPoint;
  volume.device = best->device;
  volume.fileSystem = best->fileSystem;
  volume.kind = driveKind(best->device, best->fileSystem, sysRoot_);
  volume.label = linkNameFor(devRoot_ / "disk" / "by-label", best->device);
  volume.uuid = linkNameFor(devRoot_ / "disk" / "by-uuid", best->device);
  volume.subFolders = countSubFolders(volume.mountPoint);
  return volume;
}

bool SystemDriveProbe::remeasure(const std::string& path, VolumeInfo& volume) {
  if (!volume.ready || path.empty() || path.front() != '/') return false;
  std::string existing = path;
  struct stat status {};
  // A missing destination, or one that is not a folder, is judged by its nearest existing folder,
  // which must not be a media base.
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    existing = nearestExistingFolder(path);
    if (existing.empty() || isMediaMountBase(existing) || ::stat(existing.c_str(), &status) != 0) return false;
  }
  // An unmounted medium leaves its mount point missing or an empty folder of the file system
  // below it, whose device differs: the destination would then lie on another disk. A destination
  // that is there itself answers for its file system; a folder above it that stands in for a
  // missing one may lie above the mount point, which is then asked as well.
  if (static_cast<std::uint64_t>(status.st_dev) != volume.deviceId ||
      (existing != path && !onDevice(volume.mountPoint, volume.deviceId))) {
    return false;
  }
  // Measures into a copy, so a failing statvfs leaves the caller's volume as it was.
  VolumeInfo measured = volume;
  if (!measure(existing, measured)) return false;
  volume = measured;
  return true;
}

DriveProbe& driveProbe() {
  // Built on the first call with the real places: /proc/self/mounts, /sys, /dev and /etc/fstab.
  static SystemDriveProbe systemProbe;
  DriveProbe* installed = installedProbe();
  return installed != nullptr ? *installed : systemProbe;
}

void setDriveProbe(DriveProbe* probe) {
  installedProbe() = probe;
  // Clears the cache so that volumes found by one probe never answer for another.
  forgetKnownVolumes();
}

VolumeInfo knownVolumeOf(const std::string& path) {
  DriveProbe& probe = driveProbe();
  auto& known = knownVolumes();
  const auto found = known.find(path);
  // remeasure writes the fresh space into the cached entry itself, so the returned copy carries
  // it.
  if (found != known.end() && probe.remeasure(path, found->second)) return found->second;
  VolumeInfo volume = probe.volumeOf(path);
  // Only ready volumes are cached; a not-ready answer drops any stale entry, so the next call
  // probes in full again.
  if (volume.ready) {
    known[path] = volume;
  } else if (found != known.end()) {
    known.erase(found);
  }
  return volume;
}

void forgetKnownVolumes() { knownVolumes().clear(); }

}  // namespace strovia::platform
