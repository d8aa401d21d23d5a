// The age clean-up within a run never deletes the only copy of a chosen file: what it will delete is
// worked out before the walk, the files whose latest copy lies there are taken again, and it runs
// once after the last part, only when every part was delivered. Real files, the real ZIP component,
// delivery and archive-state store.

#include "engine/backup_run_fixture.h"

#include "destinations/archive_delivery.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::runState;

constexpr const char* kPart3 = "Standard_Strovia_d_20050215__3.zip";

class AgeCleanUpRun : public TwoFileRunTest {
 protected:
  void SetUp() override {
    TwoFileRunTest::SetUp();
    form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
    form->chkDeleteArchive.setValue(1);
    form->txtDeleteArchive.setText("1");
  }

  // The first run's part and its run log made five days old: due for the clean-up.
  void ageFirstPart() {
    for (const std::string& name : {std::string(kPart1), std::string(kPart1) + ".log"}) {
      ASSERT_TRUE(fs::exists(destination / name)) << name;
      setModificationTime((destination / name).string(), platform::fromLocalTime(2005, 2, 10, 9));
    }
  }

  void run() { form->cmdBackUpNow(); }
};

TEST_F(AgeCleanUpRun, FilesUnchangedSinceAnAgedPartAreTakenAgainBeforeItIsDeleted) {
  tick(docs);
  run();
  ASSERT_EQ(g_RunOutcome, RunOutcome::Completed);
  ASSERT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
  ageFirstPart();
  const fs::path third = docs / "c.txt";
  writeFile(third, "charlie");

  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_FALSE(fs::exists(destination / kPart1));
  EXPECT_FALSE(fs::exists(destination / (std::string(kPart1) + ".log")));
  EXPECT_EQ(members(destination / kPart2),
            (std::vector<std::string>{memberName(first), memberName(second), memberName(third)}));
  EXPECT_EQ(runProgram({"unzip", "-tq", (destination / kPart2).string()}), 0);

  // Every file has its copy in the second part now: the next run has nothing to take.
  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(runState().TotalFiles, 0);
  EXPECT_FALSE(fs::exists(destination / kPart3));
}

// "Since last backup date" takes an unchanged file again whatever the date says.
TEST_F(AgeCleanUpRun, TheDateTypeTakesAgainWhatTheCleanUpWouldLeaveWithoutACopy) {
  form->cmbBackupTypes.setListIndex(1);
  tick(docs);
  run();
  ASSERT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
  ageFirstPart();
  // Both files were last changed before the run's date: by their dates neither is taken.
  for (const fs::path& file : {first, second}) setModificationTime(file.string(), platform::fromLocalTime(2005, 2, 1));

  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_FALSE(fs::exists(destination / kPart1));
  EXPECT_EQ(members(destination / kPart2), (std::vector<std::string>{memberName(first), memberName(second)}));
}

// A store written by an earlier version knows no copies: its records still decide the archive bit,
// and the first run with the clean-up takes every chosen file once.
TEST_F(AgeCleanUpRun, AStoreOfTheEarlierSchemaLeadsToOneFullRetake) {
  g_UserName = "EARLIER";
  const std::string file = engine::archiveStateFile();
  fs::create_directories(fs::path(file).parent_path());
  std::string schema =
      "CREATE TABLE cleared (path TEXT PRIMARY KEY NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
      " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL);"
      "CREATE TABLE pending (part_id TEXT NOT NULL, path TEXT NOT NULL, device INTEGER NOT NULL,"
      " inode INTEGER NOT NULL, size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL,"
      " PRIMARY KEY (part_id, path));";
  for (const fs::path& path : {first, second}) {
    const engine::FileIdentity id = *engine::fileIdentity(path.string());
    schema += "INSERT INTO cleared VALUES ('" + path.string() + "', " + std::to_string(id.device) + ", " +
              std::to_string(id.inode) + ", " + std::to_string(id.size) + ", " + std::to_string(id.modifiedNs) + ", " +
              std::to_string(id.changedNs) + ");";
  }
  ASSERT_EQ(runProgram({"sqlite3", file, schema}), 0);
  ASSERT_FALSE(engine::archiveStateStore().archiveBitSet(first.string())) << "the earlier records hold";
  tick(docs);

  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
  run();
  EXPECT_EQ(runState().TotalFiles, 0) << "once";
  EXPECT_FALSE(fs::exists(destination / kPart2));
}

// The run's first parts reach the destination, its last one does not: nothing is deleted, although
// the clean-up used to follow each delivered part.
TEST_F(AgeCleanUpRun, ARunWhoseLastDeliveryFailedDeletesNothing) {
  tick(docs);
  run();
  ageFirstPart();
  writeFile(docs / "c.txt", "charlie");
  writeFile(docs / "d.txt", "delta");
  form->txtMaxFiles.setText("1");
  int deliveries = 0;
  form->Zip_Copy = [&](bool cleanTemp, bool lastPart) {
    ++deliveries;
    if (!lastPart) return destinations::Zip_Copy(cleanTemp, lastPart);
    FailingIo failing(fileio::Operation::Write, 1, EIO);
    return destinations::Zip_Copy(cleanTemp, lastPart);
  };

  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_GE(deliveries, 2);
  EXPECT_EQ(runProgram({"unzip", "-tq", (destination / kPart2).string()}), 0) << "an earlier part was delivered";
  EXPECT_TRUE(fs::exists(destination / kPart1));
  EXPECT_TRUE(fs::exists(destination / (std::string(kPart1) + ".log")));
}

TEST_F(AgeCleanUpRun, ANegativeAgeLimitFailsTheRunBeforeAnythingIsWrittenOrDeleted) {
  tick(docs);
  run();
  ageFirstPart();
  form->txtDeleteArchive.setText("-1");

  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(fs::exists(destination / kPart1));
  EXPECT_FALSE(fs::exists(destination / kPart2));
  bool said = false;
  for (const auto& line : logLines()) said = said || line.find("needs 0 or more days") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace strovia::test
