/*
 * Reads the kernel's mount tables, maps a folder to the device that holds it and its path within
 * that device's file system, and tells which mounted devices are removable. parseMountTable splits
 * each table line into device, mount point, type and options, decoding escaped names. MountPlaces
 * keeps the device, root and mount point of each mountinfo line, and placeOf picks the deepest
 * mount point holding a folder. removableMountPoints joins readMountTable with isRemovableDevice,
 * which checks a disk's sysfs "removable" flag.
 */
#include "platform/mounts.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;

// The table writes blanks, tabs, line ends and backslashes in names as three octal digits.
std::string decodeField(std::string_view field) {
  std::string result;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three octal digits after the backslash; a shorter or non-octal run is copied
    // as it stands.
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      // For example "\040" gives 0*64 + 4*8 + 0 = 32, a blank, and "\134" gives 92, a backslash.
      result.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      result.push_back(field[i]);
    }
  }
  return result;
}

// The whole text of a table the kernel writes (its size is not known before it is read); nothing
// when it cannot be opened.
std::optional<std::string> readTable(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string readFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::vector<MountEntry> parseMountTable(std::string_view text) {
  std::vector<MountEntry> entries;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, fileSystem, options;
    // A line with fewer than four fields is skipped.
    if (!(fields >> device >> mountPoint >> fileSystem >> options)) continue;
    entries.push_back({decodeField(device), decodeField(mountPoint), decodeField(fileSystem), decodeField(options)});
  }
  return entries;
}

std::vector<MountEntry> readMountTable(const fs::path& file) {
  const std::optional<std::string> text = readTable(file);
  return text ? parseMountTable(*text) : std::vector<MountEntry>{};
}

namespace {

// Whether `path` is `folder` or lies below it; `folder` is "/" or has no "/" at its end.
bool holds(const std::string& folder, const std::string& path) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  // The character after the prefix must be "/" or the end, so "/mnt" holds "/mnt" and "/mnt/x" but
  // not "/mntx".
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

MountPlaces::MountPlaces(std::string_view mountInfo) {
  std::istringstream lines{std::string(mountInfo)};
  std::string line;
  while (std::getline(lines, line)) {
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    // A line with fewer than five fields is skipped; the root and mount point are decoded, the
    // device field (such as "98:0") is kept as written.
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    mounts_.push_back({device, decodeField(root), decodeField(mountPoint)});
  }
}

MountPlaces MountPlaces::current() {
  const std::optional<std::string> text = readTable(kMountInfoFile);
  return MountPlaces(text ? std::string_view(*text) : std::string_view());
}

std::optional<PlaceOnDisk> MountPlaces::placeOf(const std::string& folder) const {
  const Mount* closest = nullptr;
  for (const Mount& mount : mounts_) {
    // Using ">=" lets a later entry with an equally long mount point replace an earlier one.
    if (holds(mount.mountPoint, folder) && (!closest || mount.mountPoint.size() >= closest->mountPoint.size()))
      closest = &mount;
  }
  if (!closest) return std::nullopt;
  // Example: mount point "/mnt/parent", root "/mnt1", folder "/mnt/parent/data" gives below
  // "/data" and path "/mnt1/data".
  const std::string below = closest->mountPoint == "/" ? folder : folder.substr(closest->mountPoint.size());
  std::string path = closest->root == "/" ? below : closest->root + below;
  // A folder equal to a mount point whose root is "/" leaves an empty path, which stands for the
  // file system's root.
  if (path.empty()) path = "/";
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return PlaceOnDisk{closest->device, path};
}

std::optional<PlaceOnDisk> placeOnDisk(const std::string& folder, std::string_view mountInfo) {
  return MountPlaces(mountInfo).placeOf(folder);
}

bool liesWithinOnDisk(const PlaceOnDisk& inner, const PlaceOnDisk& outer) {
  return inner.device == outer.device && holds(outer.path, inner.path);
}

std::optional<PlaceOnDisk> placeOnDisk(const std::string& folder) { return MountPlaces::current().placeOf(folder); }

bool isRemovableDevice(const std::string& device, const fs::path& sysRoot) {
  if (device.rfind("/dev/", 0) != 0) return false;
  std::error_code ec;
  fs::path devicePath = fs::canonical(device, ec);
  // Resolving links turns a name such as a by-label link into the real node, whose file name is
  // looked up in sysfs.
  if (ec) devicePath = device;  // the node may not be visible here; its name still tells
  const std::string name = devicePath.filename().string();
  if (name.empty()) return false;

  // A partition's sysfs entry lies inside its disk's entry.
  std::string disk = name;
  const fs::path classEntry = sysRoot / "class" / "block" / name;
  // For a partition, the parent folder of its resolved sysfs entry is the disk, so "sdb1" gives
  // "sdb", whose flag is read.
  if (fs::exists(classEntry / "partition", ec)) {
    const fs::path resolved = fs::canonical(classEntry, ec);
    if (ec) return false;
    disk = resolved.parent_path().filename().string();
  }
  // A missing flag file gives an empty line, so the device counts as not removable.
  return readFirstLine(sysRoot / "block" / disk / "removable") == "1";
}

std::vector<std::string> removableMountPoints(const fs::path& mountTable, const fs::path& sysRoot) {
  std::vector<std::string> points;
  for (const MountEntry& entry : readMountTable(mountTable)) {
    if (!isRemovableDevice(entry.device, sysRoot)) continue;
    // A mount point is listed once, in the order it first appears.
    if (std::find(points.begin(), points.end(), entry.mountPoint) == points.end()) points.push_back(entry.mountPoint);
  }
  return points;
}

}  // namespace strovia::platform
