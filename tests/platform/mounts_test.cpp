/*
 * Checks three readers of the mount state. The first parses a mount table, dropping lines it
 * cannot read and decoding \040 to a space. The second uses a mountinfo text to map a folder to a
 * device number and its path inside that device, and compares two such places. The third decides
 * whether a device is removable from a fake sysfs tree under a temporary folder, and lists the
 * mount points of removable devices from a table file.
 */
#include "platform/mounts.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using strovia::test::makeTempDir;
using strovia::test::writeFile;

TEST(Mounts, ParsesTheTableAndDecodesEscapedNames) {
  // The malformed "broken line" is dropped, leaving three entries, so entries[1] is the vfat
  // stick.
  const auto entries = parseMountTable(
      "/dev/sda2 / ext4 rw,relatime 0 0\n"
      "/dev/sdb1 /media/u/MY\\040STICK vfat rw,nosuid 0 0\n"
      "broken line\n"
      "tmpfs /run tmpfs rw 0 0\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].device, "/dev/sdb1");
  EXPECT_EQ(entries[1].mountPoint, "/media/u/MY STICK");
  EXPECT_EQ(entries[1].fileSystem, "vfat");
  EXPECT_EQ(entries[2].mountPoint, "/run");
}

// A folder's place on the disk, whichever mount shows it: a bind mount of a folder inside the
// source lies inside the source; a mount stacked on another hides it; names with escapes.
TEST(Mounts, AFolderHasOnePlaceOnTheDiskThroughEveryMountThatShowsIt) {
  // mountinfo fields are mount id, parent id, major:minor, root inside the device, mount point,
  // options, "-", file system and source; mount 33 is stacked on 31 at /mnt/stick.
  const std::string info =
      "22 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "30 22 254:0 /home/u/data/inner /mnt/mirror rw,relatime - ext4 /dev/vda rw\n"
      "31 22 0:40 / /mnt/stick rw - vfat /dev/sdb1 rw\n"
      "32 22 254:0 /home/u/my\\040files /media/u/MY\\040STICK rw - ext4 /dev/vda rw\n"
      "33 31 0:41 / /mnt/stick rw - tmpfs tmpfs rw\n"
      "broken line\n";
  struct Case {
    const char* folder;
    const char* device;
    const char* path;
  } cases[] = {
      {"/home/u/data", "254:0", "/home/u/data"},
      {"/mnt/mirror", "254:0", "/home/u/data/inner"},
      {"/mnt/mirror/sub", "254:0", "/home/u/data/inner/sub"},
      {"/mnt/mirrored", "254:0", "/mnt/mirrored"},
      {"/mnt/stick/a", "0:41", "/a"},
      {"/media/u/MY STICK/x", "254:0", "/home/u/my files/x"},
      {"/", "254:0", "/"},
  };
  // "/mnt/mirror/sub" lies under mount 30, so its path is that mount's root plus "/sub";
  // "/mnt/mirrored" only shares a prefix with /mnt/mirror, so the root mount keeps its own path;
  // "/mnt/stick/a" takes the upper tmpfs (0:41), not the hidden vfat mount.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const auto place = placeOnDisk(c.folder, info);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->device, c.device);
    EXPECT_EQ(place->path, c.path);
  }
  // Empty mountinfo gives no place.
  EXPECT_FALSE(placeOnDisk("/a", "").has_value());

  const PlaceOnDisk source{"254:0", "/home/u/data"};
  EXPECT_TRUE(liesWithinOnDisk(*placeOnDisk("/mnt/mirror", info), source));
  EXPECT_TRUE(liesWithinOnDisk(source, source));
  // "/home/u/database" shares a text prefix with the source but is not below it.
  EXPECT_FALSE(liesWithinOnDisk(PlaceOnDisk{"254:0", "/home/u/database"}, source));
  // Same path on another device is not within.
  EXPECT_FALSE(liesWithinOnDisk(PlaceOnDisk{"0:40", "/home/u/data/x"}, source));
  // An outer folder is not within an inner one.
  EXPECT_FALSE(liesWithinOnDisk(source, PlaceOnDisk{"254:0", "/home/u/data/inner"}));
}

// A sysfs tree as the kernel lays it out: disks in /sys/block, partitions inside their disk's
// device folder, /sys/class/block/<name> linking to each.
class FakeSysfs : public ::testing::Test {
 protected:
  // sda is fixed with two partitions, sdb is removable with one, and mmcblk0 is removable with
  // none.
  void SetUp() override {
    root = makeTempDir("sys");
    addDisk("sda", false, {"sda1", "sda2"});
    addDisk("sdb", true, {"sdb1"});
    addDisk("mmcblk0", true, {});
  }
  // Only a disk's folder has a "removable" file; a partition folder sits inside it with a
  // "partition" file, and class/block links reach both.
  void addDisk(const std::string& disk, bool removable, const std::vector<std::string>& partitions) {
    const fs::path device = root / "devices" / "pci0" / disk;
    writeFile(device / "removable", removable ? "1\n" : "0\n");
    fs::create_directories(root / "block");
    fs::create_directories(root / "class" / "block");
    fs::create_directory_symlink(device, root / "block" / disk);
    fs::create_directory_symlink(device, root / "class" / "block" / disk);
    for (const auto& partition : partitions) {
      writeFile(device / partition / "partition", "1\n");
      fs::create_directory_symlink(device / partition, root / "class" / "block" / partition);
    }
  }
  fs::path root;
};

TEST_F(FakeSysfs, TellsRemovableDisksAndTheirPartitions) {
  EXPECT_FALSE(isRemovableDevice("/dev/sda2", root));
  // sdb1's own folder has no removable file, yet it counts as removable, like its disk.
  EXPECT_TRUE(isRemovableDevice("/dev/sdb1", root));
  EXPECT_TRUE(isRemovableDevice("/dev/sdb", root));
  EXPECT_TRUE(isRemovableDevice("/dev/mmcblk0", root));
  // No link for this name exists in the tree.
  EXPECT_FALSE(isRemovableDevice("/dev/nvme9n1", root));  // unknown to sysfs
  EXPECT_FALSE(isRemovableDevice("tmpfs", root));
}

TEST_F(FakeSysfs, ListsTheMountPointsOfRemovableMediaOnce) {
  const fs::path table = makeTempDir("mt") / "mounts";
  writeFile(table,
            "/dev/sda2 / ext4 rw 0 0\n"
            "/dev/sdb1 /media/u/STICK vfat rw 0 0\n"
            "tmpfs /tmp tmpfs rw 0 0\n"
            "/dev/mmcblk0 /media/u/card exfat rw 0 0\n"
            "/dev/sdb1 /media/u/STICK vfat rw 0 0\n");
  // sdb1 is mounted twice but listed once; sda2 and tmpfs are left out.
  EXPECT_EQ(removableMountPoints(table, root), (std::vector<std::string>{"/media/u/STICK", "/media/u/card"}));
  // A missing table gives an empty list, not an exception.
  EXPECT_TRUE(removableMountPoints(table.string() + ".missing", root).empty());
}

}  // namespace
