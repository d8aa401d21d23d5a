// The age clean-up within a run never deletes the only copy of a chosen file: what it will delete is
// worked out before the walk, the files whose latest copy lies there are taken again, and it runs
// once after the last part, only when every part was delivered. Real files, the real ZIP component,
// delivery and archive-state store.

#include "engine/backup_run_fixture.h"

#include "destinations/age_cleanup.h"
#include "destinations/archive_delivery.h"
#include "destinations/run_calls.h"
#include "engine/destination_calls.h"
#include "support/earlier_archive_state_store.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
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

// The destination folder is renamed between the run that made the aged part and the run that
// deletes it: the part's recorded path leads nowhere now, and its files are taken again under the
// folder's new name before the part goes.
TEST_F(AgeCleanUpRun, FilesOfAnAgedPartInARenamedFolderAreTakenAgainBeforeItIsDeleted) {
  tick(docs);
  run();
  ASSERT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
  ageFirstPart();
  const fs::path renamed = root / "renamed backup";
  fs::rename(destination, renamed);
  form->txtPathBackUp.setText(renamed.string());
  const fs::path third = docs / "c.txt";
  writeFile(third, "charlie");

  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_FALSE(fs::exists(renamed / kPart1));
  EXPECT_EQ(members(renamed / kPart2),
            (std::vector<std::string>{memberName(first), memberName(second), memberName(third)}));
  run();
  EXPECT_EQ(runState().TotalFiles, 0) << "every file has its copy in the second part";
}

// Another program holds the record of backed-up files while the clean-up would clear the records
// of what the aged part holds: the part is not deleted, and the error log says why. Once the record
// is free, the next run that delivers a part deletes it.
TEST_F(AgeCleanUpRun, ARecordThatCannotBeUpdatedKeepsTheAgedPart) {
  tick(docs);
  run();
  ASSERT_EQ(g_RunOutcome, RunOutcome::Completed);
  ageFirstPart();
  writeFile(docs / "c.txt", "charlie");
  {
    struct PlugAgain {
      ~PlugAgain() { destinations::plugRunCalls(engine::destinationCalls()); }
    } plugAgain;
    engine::destinationCalls().runAgeCleanUp = [](const engine::AgeCleanUpPlan& plan) {
      engine::ArchiveStateStore other(engine::archiveStateFile());
      other.recordPendingClear("another program's part", *plan.parts.begin());  // its write stays open
      destinations::runAgeCleanUp(plan, "Zip_Copy");
    };
    run();
  }
  EXPECT_TRUE(fs::exists(destination / kPart1));
  bool said = false;
  for (const auto& line : logLines())
    said = said || line.find("The old archives were not deleted") != std::string::npos;
  EXPECT_TRUE(said);

  writeFile(docs / "d.txt", "delta");
  run();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_FALSE(fs::exists(destination / kPart1));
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
  std::string rows;
  for (const fs::path& path : {first, second}) rows += earlierClearedRow(path.string(), *engine::fileIdentity(path.string()));
  ASSERT_TRUE(writeEarlierArchiveStateStore(file, rows));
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

// One run a day for three and a half weeks on a stepped clock, with files changed, added and deleted
// on the day of the run that follows. With the clean-up on, after every run each file of the
// ticked folder has a copy of its current content in the parts left, whatever the type; "Daily
// backup" too, which takes again what the clean-up would leave without a copy. With the clean-up
// off, "Daily backup" takes exactly the files written today (a file written at 23:59 the day
// before is not among them), however old their copies are.
struct DailyRunsCase {
  const char* name;
  int type;
  bool cleanUp;
};

class DailyRuns : public AgeCleanUpRun, public ::testing::WithParamInterface<DailyRunsCase> {
 protected:
  static constexpr int kDays = 24;

  static std::chrono::system_clock::time_point onDay(int day, int hour, int minute = 0) {
    return platform::fromLocalTime(2005, 2, 15 + day, hour, minute);
  }

  // Writes `content` into `name` of the ticked folder, last modified at `when`.
  void write(const std::string& name, const std::string& content, std::chrono::system_clock::time_point when) {
    writeFile(docs / name, content);
    setModificationTime((docs / name).string(), when);
    current[name] = content;
  }

  // The parts at the destination, each unpacked once into a folder of its own.
  std::map<std::string, fs::path> unpackedParts() {
    std::map<std::string, fs::path> parts;
    for (const auto& entry : fs::directory_iterator(destination)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".zip") continue;
      auto known = unpacked.find(name);
      if (known == unpacked.end()) {
        const fs::path folder = makeTempDir("part");
        std::string output;
        EXPECT_EQ(runProgram({"unzip", "-q", entry.path().string(), "-d", folder.string()}, &output), 0) << output;
        known = unpacked.emplace(name, folder).first;
      }
      parts.insert(*known);
    }
    return parts;
  }

  // What a run wrote is dated the simulated day: the clean-up of later days sees its age.
  void dateNewFilesAtTheDestination(std::chrono::system_clock::time_point when) {
    for (const auto& entry : fs::directory_iterator(destination)) {
      if (dated.insert(entry.path().filename().string()).second) setModificationTime(entry.path().string(), when);
    }
  }

  std::map<std::string, std::string> current;  // the ticked folder's files and their contents
  std::map<std::string, fs::path> unpacked;     // part name -> its unpacked folder
  std::set<std::string> dated;                  // destination files dated already
};

TEST_P(DailyRuns, EveryFileKeepsACopyOfItsCurrentContent) {
  const DailyRunsCase& c = GetParam();
  form->cmbBackupTypes.setListIndex(c.type);
  form->chkDeleteArchive.setValue(c.cleanUp ? 1 : 0);
  form->txtDeleteArchive.setText("3");
  fs::remove_all(docs);
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) write(name, std::string(name) + " 0", onDay(0, 9));
  tick(docs);

  for (int day = 0; day < kDays; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    std::set<std::string> writtenToday = day == 0 ? std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}
                                                  : std::set<std::string>{};
    if (day > 0) {
      const auto morning = onDay(day, c.cleanUp ? 9 : 0);  // without the clean-up: the first minute of the day
      if (day % 3 == 1 && !current.empty()) {
        const std::string name = std::next(current.begin(), day % current.size())->first;
        write(name, name + " " + std::to_string(day), morning);
        writtenToday.insert(name);
      }
      if (day % 4 == 2) {
        const std::string name = "new " + std::to_string(day) + ".txt";
        write(name, name, morning);
        writtenToday.insert(name);
      }
      if (day % 5 == 3 && current.size() > 2) {
        const std::string gone = current.begin()->first;
        fs::remove(docs / gone);
        current.erase(gone);
        writtenToday.erase(gone);
      }
      // Written at 23:59 the day before, after that day's run: "Daily backup" does not take it.
      if (!c.cleanUp && day % 6 == 5) write("late.txt", "late " + std::to_string(day), onDay(day - 1, 23, 59));
    }
    clock.setWall(onDay(day, 10, 30));
    const std::set<std::string> before = [&] {
      std::set<std::string> names;
      for (const auto& [name, folder] : unpackedParts()) names.insert(name);
      return names;
    }();

    run();
    ASSERT_EQ(g_RunOutcome, RunOutcome::Completed);
    dateNewFilesAtTheDestination(onDay(day, 10, 31));

    const std::map<std::string, fs::path> parts = unpackedParts();
    if (c.cleanUp) {
      for (const auto& [name, content] : current) {
        bool copied = false;
        for (const auto& [part, folder] : parts) {
          const fs::path member = folder / (docs / name).relative_path();
          copied = copied || (fs::exists(member) && readFile(member) == content);
        }
        EXPECT_TRUE(copied) << name << " has no copy of its current content";
      }
    } else {
      std::set<std::string> taken;
      for (const auto& [part, folder] : parts) {
        if (before.count(part)) continue;
        for (const auto& entry : fs::directory_iterator(folder / docs.relative_path()))
          taken.insert(entry.path().filename().string());
      }
      EXPECT_EQ(taken, writtenToday);
    }
  }
  // The clean-up did delete: the first days' parts are gone, or without it all are kept.
  EXPECT_EQ(fs::exists(destination / "Standard_Strovia_d_20050215__1.zip"), !c.cleanUp);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DailyRuns,
    ::testing::Values(DailyRunsCase{"IncrementalArchiveBit", 0, true}, DailyRunsCase{"IncrementalSinceDate", 1, true},
                      DailyRunsCase{"Differential", 4, true}, DailyRunsCase{"Daily", 5, true},
                      DailyRunsCase{"DailyWithoutTheCleanUp", 5, false}),
    [](const ::testing::TestParamInfo<DailyRunsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace strovia::test
