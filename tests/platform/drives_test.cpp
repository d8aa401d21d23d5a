/*
 * Tests how backup destinations are classified and measured. It covers a drive's kind from its
 * device and file system, the nearest existing folder of a path not made yet, and which folders
 * are bases for removable media. It also tests SystemDriveProbe on a mount table, sysfs, /dev and
 * fstab that each test writes under a temporary folder. The last tests use a probe installed by
 * ScopedDriveProbe: destinationReady and knownVolumeOf ask that probe, and knownVolumeOf keeps a
 * fully probed volume, measuring it cheaply until it stops matching or is forgotten.
 */
#include "platform/drives.h"
#include "support/fake_drive_probe.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using strovia::test::makeTempDir;
using strovia::test::writeFile;

// A sysfs with one fixed disk (sda) and one removable one (sdb), as the kernel lays them out.
fs::path fakeSysfs() {
  // block/<disk> links to the disk's folder, and class/block/<disk>1 links to the partition folder
  // inside it, whose parent holds the removable flag.
  const fs::path root = makeTempDir("sys");
  for (const auto& [disk, removable] : {std::pair{"sda", false}, std::pair{"sdb", true}}) {
    const fs::path device = root / "devices" / disk;
    writeFile(device / "removable", removable ? "1\n" : "0\n");
    writeFile(device / (std::string(disk) + "1") / "partition", "1\n");
    // create_directories does nothing for a folder that already exists, so the loop's second pass
    // does not fail here.
    fs::create_directories(root / "block");
    fs::create_directories(root / "class" / "block");
    fs::create_directory_symlink(device, root / "block" / disk);
    fs::create_directory_symlink(device / (std::string(disk) + "1"), root / "class" / "block" / (std::string(disk) + "1"));
  }
  return root;
}

TEST(Drives, KindFromFileSystemAndDevice) {
  const fs::path sys = fakeSysfs();
  struct Case {
    const char* device;
    const char* fileSystem;
    DriveKind kind;
  } cases[] = {
      {"server:/export", "nfs4", DriveKind::Network},
      {"//nas/backup", "cifs", DriveKind::Network},
      {"anna@host:/srv", "fuse.sshfs", DriveKind::Network},
      {"/dev/sr0", "iso9660", DriveKind::CDRom},
      {"/dev/sr0", "udf", DriveKind::CDRom},
      {"tmpfs", "tmpfs", DriveKind::RamDisk},
      {"/dev/sdb1", "vfat", DriveKind::Removable},
      {"/dev/sda1", "ext4", DriveKind::Fixed},
      {"rpool/home", "zfs", DriveKind::Fixed},
  };
  // sdb1 is removable and sda1 fixed because of their disks' flags in the fake sysfs. The other
  // cases are decided by file system and device name alone.
  for (const auto& c : cases) EXPECT_EQ(driveKind(c.device, c.fileSystem, sys), c.kind) << c.device << " " << c.fileSystem;
}

TEST(Drives, MissingDestinationIsMeasuredOnItsNearestFolder) {
  const fs::path folder = makeTempDir();
  // Trailing separators are ignored. A path naming a file ends on that file's folder, and a
  // relative or empty path has no nearest folder, which gives an empty string.
  EXPECT_EQ(nearestExistingFolder((folder / "not" / "there" / "yet").string()), folder.string());
  EXPECT_EQ(nearestExistingFolder((folder / "not" / "there" / "").string()), folder.string());
  EXPECT_EQ(nearestExistingFolder(folder.string() + "/"), folder.string());
  EXPECT_EQ(nearestExistingFolder("backup/today"), "");
  EXPECT_EQ(nearestExistingFolder(""), "");
  writeFile(folder / "file", "x");
  EXPECT_EQ(nearestExistingFolder((folder / "file").string()), folder.string());
}

TEST(Drives, MediaMountBases) {
  // The bases count, and so does a folder one level below /media or /run/media, but not a folder
  // below that, nor / or /run. /mnt counts itself, but a folder below it does not.
  for (const char* base : {"/media", "/media/anna", "/run/media", "/run/media/anna"}) EXPECT_TRUE(isMediaMountBase(base)) << base;
  for (const char* other : {"/", "/home/anna", "/media/anna/STICK", "/mnt/disk", "/run"}) EXPECT_FALSE(isMediaMountBase(other)) << other;
  EXPECT_TRUE(isMediaMountBase("/mnt")) << "/mnt itself: a missing disk's folder would land on the system disk";
}

// The system probe on a mount table, a sysfs, a /dev and an fstab of the test's own; the sizes are
// the real ones of the sandbox's file system.
class SystemProbe : public ::testing::Test {
 protected:
  // root is canonical, so the mount points written from it compare equal to the ones the probe
  // reports.
  void SetUp() override {
    root = fs::canonical(makeTempDir("volumes"));
    sys = fakeSysfs();
    dev = makeTempDir("dev");
    fs::create_directories(root / "nas");
    fs::create_directories(root / "stick" / "photos");
    fs::create_directories(root / "stick" / "music");
    fs::create_directories(root / "share");
    writeFile(dev / "sdc1", "");
    fs::create_directories(dev / "disk" / "by-label");
    fs::create_directories(dev / "disk" / "by-uuid");
    // The label link writes its space as the escape \x20 and fstab writes it as \040; both must
    // come out as MY STICK.
    fs::create_symlink("../../sdc1", dev / "disk" / "by-label" / "MY\\x20STICK");
    fs::create_symlink("../../sdc1", dev / "disk" / "by-uuid" / "1234-ABCD");
    table = makeTempDir("tables") / "mounts";
    // Only /, the NFS share and the stick are mounted. fstab also lists a cifs share under
    // root/share, which stays unmounted.
    writeFile(table, "/dev/sda1 / ext4 rw 0 0\n"
                     "server:/export " + (root / "nas").string() + " nfs4 rw 0 0\n" +
                     (dev / "sdc1").string() + " " + (root / "stick").string() + " vfat rw 0 0\n");
    fstab = table.parent_path() / "fstab";
    writeFile(fstab, "# static file systems\n"
                     "UUID=abc / ext4 defaults 0 1\n"
                     "//nas/share " + (root / "share").string() + " cifs noauto,user 0 0\n"
                     "LABEL=MY\\040STICK " + (root / "stick").string() + " vfat noauto,user 0 0\n");
  }
  // Builds a fresh probe on the fixture's files for each call, so a test that rewrites the table
  // sees the change on its next call.
  VolumeInfo probe(const fs::path& path) { return SystemDriveProbe(table, sys, dev, fstab).volumeOf(path.string()); }

  fs::path root, sys, dev, table, fstab;
};

TEST_F(SystemProbe, NetworkShareAndMissingFolderBelowIt) {
  // nas/backup/new does not exist, so it is measured on the share's mount point. The sizes come
  // from the sandbox's real file system, so only their order is checked.
  const VolumeInfo volume = probe(root / "nas" / "backup" / "new");
  EXPECT_TRUE(volume.ready);
  EXPECT_EQ(volume.kind, DriveKind::Network);
  EXPECT_EQ(volume.mountPoint, (root / "nas").string());
  EXPECT_EQ(volume.device, "server:/export");
  EXPECT_EQ(volume.fileSystem, "nfs4");
  EXPECT_GT(volume.totalBytes, 0u);
  EXPECT_LE(volume.availableBytes, volume.freeBytes);
  EXPECT_LE(volume.freeBytes, volume.totalBytes);
}

TEST_F(SystemProbe, LabelUuidAndSubFoldersOfAVolume) {
  const VolumeInfo volume = probe(root / "stick" / "photos");
  EXPECT_TRUE(volume.ready);
  EXPECT_EQ(volume.label, "MY STICK");
  EXPECT_EQ(volume.uuid, "1234-ABCD");
  EXPECT_EQ(volume.fileSystem, "vfat");
  // Counts photos and music, the folders at the stick's mount point; photos itself holds none.
  EXPECT_EQ(volume.subFolders, 2);
}

TEST_F(SystemProbe, OtherFoldersAreOnTheRootFileSystem) {
  const VolumeInfo volume = probe(root);
  EXPECT_TRUE(volume.ready);
  // root is on no mount in the table except /, which is ext4 on sda1 and fixed according to the
  // fake sysfs.
  EXPECT_EQ(volume.mountPoint, "/");
  EXPECT_EQ(volume.kind, DriveKind::Fixed);
}

TEST_F(SystemProbe, UnmountedShareOfFstabIsNotReady) {
  // Its empty mount folder exists, but writing there would fill the system disk.
  EXPECT_FALSE(probe(root / "share").ready);
  EXPECT_FALSE(probe(root / "share" / "backup").ready);
  // Once the table lists the share as mounted, the same folder is ready and, being cifs, counts as
  // a network volume.
  writeFile(table, strovia::test::readFile(table) + "//nas/share " + (root / "share").string() + " cifs rw 0 0\n");
  const VolumeInfo mounted = probe(root / "share" / "backup");
  EXPECT_TRUE(mounted.ready);
  EXPECT_EQ(mounted.kind, DriveKind::Network);
}

TEST_F(SystemProbe, AMissingFolderWhoseNearestFolderIsAMediaBaseIsNotReady) {
  // Media bases of the test's own: nothing is ever created below the real /media.
  const fs::path media = root / "media", mnt = root / "mnt";
  fs::create_directories(media / "anna");
  fs::create_directories(mnt / "disk");
  const MediaMountBases bases{{media.string()}, {mnt.string()}};
  auto ready = [&](const fs::path& path) { return SystemDriveProbe(table, sys, dev, fstab, bases).volumeOf(path.string()).ready; };
  // A missing folder is not ready when its nearest existing folder is a media base, a folder one
  // level below one, or /mnt itself. Below an existing folder under /mnt, it is ready.
  EXPECT_FALSE(ready(media / "usbstick" / "backup"));
  EXPECT_FALSE(ready(media / "anna" / "STICK" / "backup"));
  EXPECT_FALSE(ready(mnt / "backup"));
  EXPECT_TRUE(ready(mnt / "disk" / "backup")) << "a folder that exists below /mnt is a mounted disk's";
  EXPECT_TRUE(ready(media / "anna")) << "an existing folder is measured where it is";
  EXPECT_TRUE(ready(root / "elsewhere" / "backup"));
  // Asking about a missing folder created nothing.
  EXPECT_FALSE(fs::exists(media / "usbstick"));
}

TEST(Drives, DestinationReadyAsksTheProbeInUse) {
  FakeDriveProbe fake;  // nothing is ready
  ScopedDriveProbe installed(fake);
  const fs::path folder = makeTempDir("not-ready") / "stick" / "backup";
  // The empty fake reports not ready. Registering the folder two levels up makes the destination
  // below it ready.
  EXPECT_FALSE(destinationReady(folder.string()));
  VolumeInfo disk;
  disk.ready = true;
  fake.add(folder.parent_path().parent_path().string(), disk);
  EXPECT_TRUE(destinationReady(folder.string()));
}

TEST_F(SystemProbe, RelativePathIsNotReady) { EXPECT_FALSE(probe("backup").ready); }

TEST_F(SystemProbe, CheapTestPassesOnlyWhileTheSameFileSystemIsMountedThere) {
  SystemDriveProbe system(table, sys, dev, fstab);
  const std::string destination = (root / "stick" / "photos" / "new").string();
  VolumeInfo known = system.volumeOf(destination);
  ASSERT_TRUE(known.ready);
  // Free and available bytes are zeroed before remeasure, which must succeed and keep what the
  // full probe found.
  known.availableBytes = known.freeBytes = 0;
  ASSERT_TRUE(system.remeasure(destination, known));
  EXPECT_GT(known.totalBytes, 0u) << "the space is measured again";
  EXPECT_EQ(known.label, "MY STICK") << "what the full probe found stays";

  // Another file system where the run's medium was (an empty mount folder of the disk below it, or
  // another medium), a volume that was not ready, a destination that is no absolute path.
  VolumeInfo other = known;
  // remeasure refuses a volume whose deviceId changed, a default VolumeInfo, which is not ready,
  // and a relative destination.
  other.deviceId += 1;
  EXPECT_FALSE(system.remeasure(destination, other));
  VolumeInfo notReady;
  EXPECT_FALSE(system.remeasure(destination, notReady));
  EXPECT_FALSE(system.remeasure("backup", known));
}

TEST_F(SystemProbe, AnUnpluggedMediumIsNoticedThoughItsVolumeIsKnown) {
  SystemDriveProbe system(table, sys, dev, fstab);
  // knownVolumeOf uses the installed real probe, so rewriting the table and the folders changes
  // what it reports.
  ScopedDriveProbe installed(system);
  const std::string destination = (root / "stick" / "photos").string();
  ASSERT_TRUE(knownVolumeOf(destination).ready);
  EXPECT_EQ(knownVolumeOf(destination).label, "MY STICK");

  // Unplugged: the stick leaves the mount table and the desktop removes its mount folder; writing
  // to the destination now would fill the disk below it.
  writeFile(table, "/dev/sda1 / ext4 rw 0 0\n");
  fs::remove_all(root / "stick");
  // The known volume does not mask the removal; the next call reports not ready.
  EXPECT_FALSE(knownVolumeOf(destination).ready);

  // Plugged in again: probed in full, ready once more.
  fs::create_directories(root / "stick" / "photos");
  writeFile(table, "/dev/sda1 / ext4 rw 0 0\n" + (dev / "sdc1").string() + " " + (root / "stick").string() + " vfat rw 0 0\n");
  EXPECT_TRUE(knownVolumeOf(destination).ready);
}

TEST(Drives, KnownVolumesAreProbedInFullOnceUntilForgotten) {
  FakeDriveProbe fake;
  VolumeInfo stick;
  stick.ready = true;
  stick.mountPoint = "/media/anna/STICK";
  stick.device = "/dev/sdb1";
  stick.availableBytes = 1000;
  fake.add("/media/anna/STICK", stick);
  ScopedDriveProbe installed(fake);
  // Fifty calls cost one full probe, and the rest reuse the known volume.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(knownVolumeOf("/media/anna/STICK/backup").ready);
  EXPECT_EQ(fake.fullProbes(), 1);

  stick.availableBytes = 400;  // written to: the known volume carries the new space
  fake.add("/media/anna/STICK", stick);
  // The new space is reported without a second full probe.
  EXPECT_EQ(knownVolumeOf("/media/anna/STICK/backup").availableBytes, 400u);
  EXPECT_EQ(fake.fullProbes(), 1);

  forgetKnownVolumes();
  EXPECT_TRUE(knownVolumeOf("/media/anna/STICK/backup").ready);
  EXPECT_EQ(fake.fullProbes(), 2);

  stick.device = "/dev/sdc1";  // another medium in its place
  fake.add("/media/anna/STICK", stick);
  // A different device at the same mount point forces a full probe, the third.
  EXPECT_EQ(knownVolumeOf("/media/anna/STICK/backup").device, "/dev/sdc1");
  EXPECT_EQ(fake.fullProbes(), 3);

  fake.add("/media/anna/STICK", VolumeInfo{});  // unplugged
  EXPECT_FALSE(knownVolumeOf("/media/anna/STICK/backup").ready);
  EXPECT_FALSE(knownVolumeOf("/media/anna/STICK/backup").ready);
  // Two calls on the unplugged medium cost two full probes, from 3 to 5.
  EXPECT_EQ(fake.fullProbes(), 5) << "a volume that is not ready is probed in full every time";
}

TEST(Drives, FakeProbeAnswersForTheLongestRegisteredFolder) {
  FakeDriveProbe fake;
  VolumeInfo system;
  system.ready = true;
  system.mountPoint = "/";
  VolumeInfo share = system;
  share.mountPoint = "/mnt/nas";
  share.kind = DriveKind::Network;
  fake.add("/", system);
  fake.add("/mnt/nas", share);
  // The answer comes from the longest registered folder that is a whole-component prefix.
  // /mnt/nasty is not below /mnt/nas, so / answers it.
  EXPECT_EQ(fake.volumeOf("/mnt/nas/backup").mountPoint, "/mnt/nas");
  EXPECT_EQ(fake.volumeOf("/mnt/nasty").mountPoint, "/");
  // An empty fake answers every path with a default VolumeInfo, which is not ready.
  EXPECT_FALSE(FakeDriveProbe().volumeOf("/x").ready);
}

}  // namespace
