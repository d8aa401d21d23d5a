/*
 * Tests the destination's free-space and media-panel code in A_Strovia_Disk against a fake drive
 * probe that holds a system disk at "/" and a network share at "/mnt/nas". Get_DiskFree subtracts
 * the spare space from what the user can write. Update_Media fills the twelve lblDriveInfo rows,
 * the remaining-space box and runState().g_MediaFreeSpace. A drive that is not ready raises a
 * retry question only once a backup has started and the run is attended. The texts "text N" come
 * from the main-form fixture's language table.
 */
#include "destinations/disk.h"
#include "support/fake_drive_probe.h"

#include "common/number_format.h"
#include "destinations/disc_image.h"
#include "engine/run_state.h"
#include "platform/drives.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace strovia;
using namespace strovia::platform;
using engine::runState;

constexpr double kMiB = 1048576.0;
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// Available (30 GiB) is below free (40 GiB), so the tests can tell which of the two a result is
// based on.
VolumeInfo systemDisk() {
  VolumeInfo volume;
  volume.ready = true;
  volume.mountPoint = "/";
  volume.device = "/dev/sda1";
  volume.fileSystem = "ext4";
  volume.label = "SYSTEM";
  volume.uuid = "0d1c-77aa";
  volume.kind = DriveKind::Fixed;
  volume.totalBytes = 100 * kGiB;
  volume.freeBytes = 40 * kGiB;
  volume.availableBytes = 30 * kGiB;
  volume.subFolders = 21;
  return volume;
}

class MediaPanel : public test::MainFormTest {
 protected:
  // The run state and g_BackupStarted are reset so that a not-ready drive asks nothing unless a
  // test sets g_BackupStarted itself.
  void SetUp() override {
    MainFormTest::SetUp();
    engine::resetRunState();
    g_BackupStarted = false;
    probe.add("/", systemDisk());
    VolumeInfo share;
    share.ready = true;
    share.mountPoint = "/mnt/nas";
    share.device = "//nas/backup";
    share.fileSystem = "cifs";
    share.kind = DriveKind::Network;
    share.totalBytes = 2000 * kGiB;
    share.freeBytes = 600 * kGiB;
    share.availableBytes = 500 * kGiB;
    probe.add("/mnt/nas", share);
    form->chkDrive.setValue(1);
    // The spare space is in KiB: 1024 becomes 1024 * 1024 bytes, and 41943040 later becomes 40
    // GiB.
    form->txtSpareSpace.setText("1024");  // 1 MiB stays free
  }
  // The recorder hooks live in the shared discRecorder(), so tests that set them would leak into
  // later tests without this reset.
  void TearDown() override {
    g_BackupStarted = false;
    destinations::discRecorder().FreeCdSpace = nullptr;
    destinations::discRecorder().updateCdRecorderMedia = nullptr;
    MainFormTest::TearDown();
  }
  std::string row(int element) const { return form->lblDriveInfo(element).Caption(); }

  FakeDriveProbe probe;
  ScopedDriveProbe installedProbe{probe};
  // Sizes in a locale that groups thousands with a blank, as the panel shows them.
  ScopedNumberConventions blankGroups{{".", " "}};
};

// "/home/anna/backup" falls on "/": 30 GiB available less 1 MiB. The result is not clamped: 30 GiB
// less 40 GiB of spare space gives -10 GiB.
TEST_F(MediaPanel, FreeSpaceIsWhatTheUserCanWriteLessTheSpareSpace) {
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/home/anna/backup"), 30 * kGiB - 1024.0 * 1024);
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/mnt/nas/backup/new"), 500 * kGiB - 1024.0 * 1024);
  form->txtSpareSpace.setText("0");
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/home/anna/backup"), 30.0 * kGiB);
  form->txtSpareSpace.setText("41943040");  // 40 GiB of spare space: more than is free
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/home/anna/backup"), -10.0 * kGiB);
}

// A spare space that cannot be read counts as 0 and is reported exactly once under the module's
// key.
TEST_F(MediaPanel, UnreadableSpareSpaceIsReportedAndCountsAsNone) {
  form->txtSpareSpace.setText("lots");
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/home/anna/backup"), 30.0 * kGiB);
  EXPECT_EQ(reportsOf("Get_DiskFree of Modul QVZ_Disk"), 1);
}

// With the recorder ticked, a path other than the temporary folder is answered by FreeCdSpace. The
// temporary folder is still measured on its disk.
TEST_F(MediaPanel, RecorderDiscIsAskedUnlessTheTemporaryFolderIsMeasured) {
  destinations::discRecorder().FreeCdSpace = [] { return 123456.0; };
  form->chkUseCDRecorder.setValue(1);
  form->txtPathTemp.setText("/home/anna/temp_qvz");
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/dev/sr0"), 123456.0);
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/home/anna/temp_qvz"), 30 * kGiB - 1024.0 * 1024);
}

// The low half is read as unsigned, so -1 gives 4294967295. The value is high * 4294967296 + low,
// so 5 and 2 give 8589934597.
TEST_F(MediaPanel, LargeIntegerToDouble) {
  struct Case {
    std::int32_t low, high;
    double value;
  } cases[] = {
      {0, 0, 0.0},
      {5, 0, 5.0},
      {-1, 0, 4294967295.0},
      {0, 1, 4294967296.0},
      {5, 2, 2 * 4294967296.0 + 5},
      {-1, -1, 18446744073709551615.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(A_Strovia_Disk::LargeIntegerToDouble(c.low, c.high), c.value) << c.low << " " << c.high;
}

// Row 0 shows 30720 MiB less 1 MiB = 30719, grouped with a blank. Row 3 shows free as 40960 and
// row 9 the total as 102400. txtRemainSpace shows the same 30719 ungrouped, with one decimal.
TEST_F(MediaPanel, LocalFolderRows) {
  form->txtPathBackUp.setText("/home/anna/backup");
  ASSERT_TRUE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(row(0), "30 719.00 Mb");  // available less the spare space
  EXPECT_EQ(row(1), "text 10");              // fixed disk
  EXPECT_EQ(row(2), "ext4");
  EXPECT_EQ(row(3), "40 960.00 Mb");  // free
  EXPECT_EQ(row(4), "text 5");
  EXPECT_EQ(row(5), "/");
  EXPECT_EQ(row(6), "/");
  EXPECT_EQ(row(7), "0d1c-77aa");
  EXPECT_EQ(row(8), "");
  EXPECT_EQ(row(9), "102 400.00 Mb");
  EXPECT_EQ(row(10), "SYSTEM");
  EXPECT_EQ(row(11), "text 1321");  // the empty value followed by the number of folders
  EXPECT_EQ(form->lblDesc(9).Caption(), "Total Size:");
  EXPECT_DOUBLE_EQ(runState().g_MediaFreeSpace, 30 * kGiB - 1024.0 * 1024);
  EXPECT_EQ(form->txtRemainSpace.Text(), "30719.0");
  EXPECT_EQ(ui.boxes().size(), 0u);
}

// The share's details that a network volume does not give show as "text 13". Row 3 has one decimal
// here, not two as on the local disk.
TEST_F(MediaPanel, NetworkShareRows) {
  form->txtPathBackUp.setText("/mnt/nas/backup");
  ASSERT_TRUE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(row(0), "511 999.00 Mb");
  EXPECT_EQ(row(1), "text 20");
  EXPECT_EQ(row(3), "511 999.0 Mb");
  EXPECT_EQ(row(4), "text 5");
  for (int element : {2, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(row(element), "text 13") << element;
  EXPECT_DOUBLE_EQ(runState().g_MediaFreeSpace, 500 * kGiB - 1024.0 * 1024);
  EXPECT_EQ(form->txtRemainSpace.Text(), "511999.0");
}

// With only the server ticked, the destination path is ignored and 1e12 bytes stands for unlimited
// room.
TEST_F(MediaPanel, FtpOnlyIsUnlimited) {
  form->chkFTP.setValue(1);
  form->chkDrive.setValue(0);
  form->txtPathBackUp.setText("backup");  // not looked at
  ASSERT_TRUE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(row(1), "text 4");
  EXPECT_EQ(row(4), "text 5");
  EXPECT_EQ(form->txtRemainSpace.Text(), "text 6");
  EXPECT_DOUBLE_EQ(runState().g_MediaFreeSpace, 1e12);
}

// A relative destination fails and leaves the rows as "text 13", with "text 14" in row 4.
TEST_F(MediaPanel, RelativeDestinationIsRefused) {
  form->txtPathBackUp.setText("backup");
  EXPECT_FALSE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(row(4), "text 14");
  for (int element : {0, 1, 2, 3, 5, 11}) EXPECT_EQ(row(element), "text 13") << element;
}

// A ticked recorder makes Update_Media fail until updateCdRecorderMedia is set, and then its
// answer is taken.
TEST_F(MediaPanel, RecorderWithoutItsModuleIsNotUsable) {
  form->chkUseCDRecorder.setValue(1);
  EXPECT_FALSE(A_Strovia_Disk::Update_Media());
  destinations::discRecorder().updateCdRecorderMedia = [] { return true; };
  EXPECT_TRUE(A_Strovia_Disk::Update_Media());
}

// Not ready for the first `notReadyCalls` questions, then the system disk.
class MediumInsertedLater : public DriveProbe {
 public:
  explicit MediumInsertedLater(int notReadyCalls) : left_(notReadyCalls) {}
  // Returns a default VolumeInfo while the count lasts. The tests rely on that value reading as a
  // drive that is not ready.
  VolumeInfo volumeOf(const std::string&) override {
    if (left_ > 0) {
      --left_;
      return {};
    }
    return systemDisk();
  }
  // Returning false means the probe never gives a second measurement, so every look at the drive
  // goes through volumeOf.
  bool remeasure(const std::string&, VolumeInfo&) override { return false; }

 private:
  int left_;
};

TEST_F(MediaPanel, DriveNotReadyBeforeAnyRunAsksNothing) {
  MediumInsertedLater notReady(100);
  ScopedDriveProbe installed(notReady);
  form->txtPathBackUp.setText("/media/anna/STICK/backup");
  EXPECT_FALSE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(row(4), "text 14");
  EXPECT_EQ(ui.boxes().size(), 0u);
}

// Only the first look fails. Retry leads to a second look that finds the system disk, so the panel
// is filled as for "/".
TEST_F(MediaPanel, DriveNotReadyAfterARunStartedAsksRetry) {
  g_BackupStarted = true;
  MediumInsertedLater notReady(1);  // the first look at the drive
  ScopedDriveProbe installed(notReady);
  form->txtPathBackUp.setText("/media/anna/STICK/backup");
  ui.answerNextBox(vbRetry);
  EXPECT_TRUE(A_Strovia_Disk::Update_Media());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 15");
  EXPECT_EQ(ui.boxes()[0].title, "text 16");
  EXPECT_EQ(ui.boxes()[0].style, vbRetryCancel | vbCritical | vbDefaultButton2);
  EXPECT_EQ(row(4), "text 5");
  EXPECT_DOUBLE_EQ(runState().g_MediaFreeSpace, 30 * kGiB - 1024.0 * 1024);
}

// Cancel on the retry question is followed by an information box answered OK. unexpectedCount
// confirms that no box went beyond the two scripted answers.
TEST_F(MediaPanel, DriveNotReadyCancelled) {
  g_BackupStarted = true;
  MediumInsertedLater notReady(100);
  ScopedDriveProbe installed(notReady);
  form->txtPathBackUp.setText("/media/anna/STICK/backup");
  ui.answerNextBox(vbCancel);
  ui.answerNextBox(vbOK);
  EXPECT_FALSE(A_Strovia_Disk::Update_Media());
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].prompt, "text 17\r\ntext 18");
  EXPECT_EQ(ui.boxes()[1].title, "text 19");
  EXPECT_EQ(ui.boxes()[1].style, vbInformation);
  EXPECT_EQ(row(4), "text 14");
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

// In run mode nothing waits on the user: no box is shown, and the failure is reported once.
TEST_F(MediaPanel, UnattendedRunNeverWaitsOnTheQuestion) {
  g_BackupStarted = true;
  g_RunMode = true;
  MediumInsertedLater notReady(100);
  ScopedDriveProbe installed(notReady);
  form->txtPathBackUp.setText("/media/anna/STICK/backup");
  EXPECT_FALSE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(ui.boxes().size(), 0u);
  EXPECT_EQ(reportsOf("Update_Media of Modul QVZ_Disk"), 1);
}

}  // namespace
