/*
 * Checks how the backup-type dispatchers decide, file by file, whether to call the worker, and
 * what they set in the reset-archive-bit box first. storeByBackupType serves the ZIP path and
 * CopyByBackupType serves File copy. The fixture puts in recording workers that log each file
 * taken and the box value at the moment of storing, so a test reads both the choice and the box
 * the type set. Each test picks a type by list position through useType and sets the archive bit,
 * inclusion masks or last-backup caption it needs. It then writes files with fixed modification
 * times and compares the recorded lists.
 */
#include "engine/backup_types.h"

#include "common/file_attributes.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"
#include "profiles/mask_tables.h"
#include "support/file_times.h"
#include "support/local_time_zone.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using platform::fromLocalTime;

// The dispatchers with recording workers, on a fixed clock one hour east of Greenwich.
class BackupTypesTest : public test::MainFormTest {
 protected:
  void SetUp() override {
    test::MainFormTest::SetUp();
    // Every date comparison is made against this wall time, 12:00 on 10 March at UTC+1, so a
    // caption of 13:00 that day lies in the future.
    clock.setWall(fromLocalTime(2024, 3, 10, 12, 0));
    zipWorker = [this](const std::string& file, bool newPart) {
      stored.push_back(file + (newPart ? " (new part)" : ""));
      // The box is read at store time, so it shows what the dispatcher set for the type just
      // before it called the worker.
      boxWhenStored.push_back(form->chkResetArchiveBit.Value());
      return workerResult;
    };
    // CopyByBackupType reaches its worker through this member, so File copy dispatches record into
    // copied, not stored.
    form->Copy_Now = [this](const std::string& file) {
      copied.push_back(file);
      boxWhenStored.push_back(form->chkResetArchiveBit.Value());
      return workerResult;
    };
  }
  void TearDown() override {
    // The inclusion masks are global, so clearing them keeps one test's masks out of the next.
    g_Inclusions = {};
    test::MainFormTest::TearDown();
  }
  // Chooses the type without the list's own handler (which turns "Instant" back to 0).
  void useType(int position) {
    // The handler is saved and restored so that later clicks on the list still run it.
    auto handler = form->cmbBackupTypes.Click;
    form->cmbBackupTypes.Click = nullptr;
    form->cmbBackupTypes.setListIndex(position);
    form->cmbBackupTypes.Click = handler;
  }
  // Zip_Now's dispatch, with zipWorker in the place of the ZIP writer.
  bool zipNow(const std::string& file, bool newPart) {
    // The worker runs only when the dispatcher takes the file; otherwise zipNow returns the
    // dispatcher's own result.
    return storeByBackupType(file, kZipNowPlace, [&] { return zipWorker(file, newPart); });
  }
  std::string file(const std::string& name, std::chrono::system_clock::time_point modified) {
    const std::string path = (dir / name).string();
    // The content is just the name, since only the path and the modification time matter to the
    // types.
    test::writeFile(path, name);
    test::setModificationTime(path, modified);
    return path;
  }

  // The zone is a member, so it is in force while files get their times; a test that needs another
  // zone opens a nested one.
  test::LocalTimeZone zone{"XST-1"};
  fs::path dir = test::makeTempDir("types");
  std::function<bool(const std::string& file, bool newPart)> zipWorker;
  std::vector<std::string> stored, copied;
  std::vector<int> boxWhenStored;
  bool workerResult = true;
};

TEST_F(BackupTypesTest, ArchiveBitTypesTakeChangedOrIncludedFiles) {
  // The mask table is filled from index 1, with count giving how many entries to read.
  g_Inclusions.count = 1;
  g_Inclusions.mask[1] = "*.ZIP";
  const std::string plain = file("plain.txt", fromLocalTime(2024, 3, 1, 8, 0));
  const std::string included = file("old.zip", fromLocalTime(2024, 3, 1, 8, 0));
  for (int type : {0, 4}) {
    stored.clear();
    boxWhenStored.clear();
    useType(type);
    runState().ArchiveBitSet = true;
    EXPECT_TRUE(zipNow(plain, false));
    runState().ArchiveBitSet = false;
    EXPECT_TRUE(zipNow(plain, false)) << "not taken: true without the worker";
    EXPECT_TRUE(zipNow(included, false)) << "an inclusion mask takes it without the bit";
    EXPECT_EQ(stored, (std::vector<std::string>{plain, included})) << "type " << type;
    // Both files are stored with the same box value, because the type sets the box before each
    // file.
    EXPECT_EQ(boxWhenStored, (std::vector<int>(2, type == 0 ? 1 : 0))) << "type 0 clears the bit, 4 keeps it";
  }
}

TEST_F(BackupTypesTest, TheInclusionMasksAreAskedFirstEvenWhenTheBitIsSet) {
  g_Inclusions.count = 1;
  // The bracket is never closed, so this pattern cannot compile; the report proves the masks are
  // consulted even though the set bit alone would take the file.
  g_Inclusions.mask[1] = "[NEVER-CLOSED";
  useType(0);
  runState().ArchiveBitSet = true;
  EXPECT_TRUE(zipNow(file("a.txt", fromLocalTime(2024, 3, 1)), false));
  EXPECT_EQ(reportsOf("File_Included of Formular fMainForm"), 1) << "the bad mask was compiled, so it was asked";
  EXPECT_EQ(stored.size(), 1u);
}

TEST_F(BackupTypesTest, SinceLastBackupCountsWholeMinutes) {
  useType(1);
  // The caption has no offset, so it is read in the local zone, UTC+1.
  form->lblLastBackupDate.setCaption("2024-03-10 10:15:40");
  // 10:15:05 falls in the caption's minute and is taken, while 10:14:59 is one second earlier and
  // is not, so the caption's seconds are dropped before comparing.
  const std::string sameMinute = file("same.txt", fromLocalTime(2024, 3, 10, 10, 15, 5));
  const std::string minuteBefore = file("before.txt", fromLocalTime(2024, 3, 10, 10, 14, 59));
  const std::string later = file("later.txt", fromLocalTime(2024, 3, 10, 11, 0));
  for (const auto& f : {sameMinute, minuteBefore, later}) EXPECT_TRUE(zipNow(f, false));
  EXPECT_EQ(stored, (std::vector<std::string>{sameMinute, later}));
  EXPECT_EQ(form->chkResetArchiveBit.Value(), 0);
}

// The date carries its zone's offset: after a move west, and in the hour that the end of summer
// time repeats, the files changed after the last run are taken and no others.
TEST_F(BackupTypesTest, SinceLastBackupComparesInstantsWhateverTheZone) {
  using namespace std::chrono;
  useType(1);
  // 09:15:40 UTC is 10:15:40 at UTC+1.
  const system_clock::time_point lastRun = sys_days{2024y / 3 / 10} + 9h + 15min + 40s;  // 10:15:40 +01:00
  const std::string changedAfter = file("after.txt", lastRun + 15min);
  const std::string changedBefore = file("before.txt", lastRun - 15min);
  {
    // At UTC-5 the local clock reads 04:15:40 at the last run; the +01:00 in the caption, not this
    // zone, fixes the instant.
    test::LocalTimeZone west("XST+5");
    form->lblLastBackupDate.setCaption("2024-03-10 10:15:40 +01:00");
    for (const auto& f : {changedAfter, changedBefore}) EXPECT_TRUE(zipNow(f, false));
    EXPECT_EQ(stored, std::vector<std::string>{changedAfter});
  }

  // Standard time here is UTC+1 and summer time is UTC+2, ending at 03:00 on the last Sunday of
  // October, so on 27 October 2024 the hour from 02:00 occurs twice.
  test::LocalTimeZone summerTime("XST-1XDT,M3.5.0,M10.5.0/3");
  // The clock moves past the change so that both captions lie in the past and are not treated as
  // future dates.
  clock.setWall(sys_days{2024y / 11 / 1});
  const std::string changedInTheFirstHour = file("first.txt", sys_days{2024y / 10 / 27} + 40min);  // 02:40 +02:00
  struct Case {
    const char* lastBackup;
    bool taken;
  };
  // 02:10 +02:00 is 00:10 UTC, before the file's 00:40 UTC, so the file is taken; 02:10 +01:00 is
  // 01:10 UTC, after it, so the file is left out.
  for (const Case& c : {Case{"2024-10-27 02:10:00 +02:00", true}, Case{"2024-10-27 02:10:00 +01:00", false}}) {
    stored.clear();
    form->lblLastBackupDate.setCaption(c.lastBackup);
    EXPECT_TRUE(zipNow(changedInTheFirstHour, false));
    EXPECT_EQ(stored.size(), c.taken ? 1u : 0u) << c.lastBackup;
  }
}

// A last backup date later than now (a clock that was set back) is no reference: every file is taken.
TEST_F(BackupTypesTest, SinceALastBackupDateInTheFutureTakesEveryFile) {
  useType(1);
  const std::string f = file("a.txt", fromLocalTime(2024, 3, 10, 10, 0));
  // The first date has no offset and lies one hour after the fixed wall time; the second is an
  // explicit UTC date years ahead.
  for (const char* future : {"2024-03-10 13:00:00", "2030-01-01 00:00:00 +00:00"}) {
    stored.clear();
    form->lblLastBackupDate.setCaption(future);
    EXPECT_TRUE(zipNow(f, false));
    EXPECT_EQ(stored, std::vector<std::string>{f}) << future;
  }
}

TEST_F(BackupTypesTest, SinceLastBackupWithoutADateTakesEverythingAndWithABadOneFails) {
  useType(1);
  const std::string f = file("a.txt", fromLocalTime(2001, 1, 1));
  form->lblLastBackupDate.setCaption("");
  EXPECT_TRUE(zipNow(f, false));
  EXPECT_EQ(stored.size(), 1u) << "a blank date (statistics reset) means no backup yet";

  // An unparseable date makes the dispatcher return false without calling the worker, and it
  // reports once.
  form->lblLastBackupDate.setCaption("last Tuesday");
  EXPECT_FALSE(zipNow(f, false));
  EXPECT_EQ(stored.size(), 1u);
  EXPECT_EQ(reportsOf("Zip_Now of Formular frmMain_Strovia"), 1);
}

TEST_F(BackupTypesTest, NormalAndCopyTakeEveryFile) {
  const std::string f = file("a.txt", fromLocalTime(1999, 1, 1));
  for (int type : {2, 3}) {
    useType(type);
    runState().ArchiveBitSet = false;
    // newPart reaches the worker unchanged.
    EXPECT_TRUE(zipNow(f, true));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{f + " (new part)", f + " (new part)"}));
  // Type 2 ticks the box and type 3 clears it, although neither looks at the archive bit.
  EXPECT_EQ(boxWhenStored, (std::vector<int>{1, 0}));
}

TEST_F(BackupTypesTest, DailyTakesWhatWasWrittenTodayInLocalTime) {
  useType(5);
  // 23:59 local on the 9th is the previous day, so this file is left out.
  const std::string lateYesterday = file("late.txt", fromLocalTime(2024, 3, 9, 23, 59));
  const std::string midnight = file("midnight.txt", fromLocalTime(2024, 3, 10, 0, 0));  // UTC: still the 9th
  EXPECT_TRUE(CopyByBackupType(lateYesterday));
  EXPECT_TRUE(CopyByBackupType(midnight));
  EXPECT_EQ(copied, std::vector<std::string>{midnight});
}

TEST_F(BackupTypesTest, InstantTakesNothingAndClearsTheBox) {
  // Position 6 is set directly, because through the list's handler Instant would become 0.
  useType(6);
  form->chkResetArchiveBit.setValue(1);
  runState().ArchiveBitSet = true;
  EXPECT_TRUE(zipNow(file("a.txt", fromLocalTime(2024, 3, 10)), false));
  EXPECT_TRUE(CopyByBackupType(file("b.txt", fromLocalTime(2024, 3, 10))));
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(copied.empty());
  EXPECT_EQ(form->chkResetArchiveBit.Value(), 0);
}

TEST_F(BackupTypesTest, TheTypeDecidesTheBoxBeforeEveryFileWhateverWasTickedByHand) {
  useType(3);
  form->chkResetArchiveBit.setValue(1);  // ticked by hand
  EXPECT_TRUE(CopyByBackupType(file("a.txt", fromLocalTime(2024, 3, 10))));
  EXPECT_EQ(boxWhenStored, std::vector<int>{0});
  EXPECT_FALSE(runState().resetArchiveBit) << "the run stores by the type's value, which the box shows";
}

TEST_F(BackupTypesTest, TheWorkersResultIsTheDispatchersAndNoTypeTakesNothing) {
  const std::string f = file("a.txt", fromLocalTime(2024, 3, 10));
  useType(2);
  workerResult = false;
  EXPECT_FALSE(zipNow(f, false));
  EXPECT_FALSE(CopyByBackupType(f));
  // -1 is no selection: the file is still taken and the box is left as it was.
  useType(-1);
  form->chkResetArchiveBit.setValue(1);
  EXPECT_TRUE(zipNow(f, false));
  EXPECT_EQ(form->chkResetArchiveBit.Value(), 1) << "no type: nothing is set";
  EXPECT_EQ(stored.size(), 1u);
}

// The archive bit through a whole cycle: the run reads it, the worker records a pending clear for
// its part, and only the part's delivery makes the next incremental run leave the file out.
TEST_F(BackupTypesTest, APendingClearCountsOnlyOnceItsPartIsDelivered) {
  ArchiveStateStore store((dir / "state.sqlite").string());
  // Until the reset at the end, archive-bit reads go to the store rather than to the file's
  // attributes.
  setArchiveBitSource([&](const std::string& path, const struct stat&) { return store.archiveBitSet(path); });
  zipWorker = [&](const std::string& path, bool) {
    stored.push_back(path);
    // A clear is recorded for part 1 only when the type resets the bit and the file still had it.
    if (runState().resetArchiveBit && runState().ArchiveBitSet) store.recordPendingClear("part 1", path);
    return true;
  };
  const std::string f = file("report.txt", fromLocalTime(2024, 3, 1));
  auto walkOneFile = [&] {
    // This mimics the walk: attributes are read through the store before each dispatch.
    runState().CurFileAttr = static_cast<std::int16_t>(A_Strovia_Sub::GetAttributes(f));
    runState().ArchiveBitSet = (runState().CurFileAttr & kAttrArchive) != 0;
    return zipNow(f, false);
  };
  useType(0);
  walkOneFile();
  walkOneFile();  // the part was not delivered: taken again
  EXPECT_EQ(stored.size(), 2u);
  // Delivering part 1 applies its pending clear, so the store then reports the bit as cleared.
  store.commitPart("part 1");
  walkOneFile();
  EXPECT_EQ(stored.size(), 2u) << "delivered: the file is unchanged since";
  // This restores the default source, since the lambda refers to the local store.
  setArchiveBitSource(nullptr);
}

}  // namespace
}  // namespace strovia::engine
