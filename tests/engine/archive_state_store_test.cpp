#include "engine/archive_state_store.h"

#include "common/file_attributes.h"
#include "common/system_info.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;

class ArchiveStateStoreTest : public ::testing::Test {
 protected:
  ArchiveStateStoreTest() : folder(test::makeTempDir("archive-state")), store((folder / "state.sqlite").string()) {
    test::writeFile(folder / "data/report.txt", "first version");
  }
  std::string file(const std::string& name = "report.txt") const { return (folder / "data" / name).string(); }

  fs::path folder;
  ArchiveStateStore store;
};

TEST_F(ArchiveStateStoreTest, AFileNeverBackedUpHasItsBitSet) {
  EXPECT_TRUE(store.archiveBitSet(file()));
  EXPECT_TRUE(store.archiveBitSet(file("missing.txt")));
}

TEST_F(ArchiveStateStoreTest, AClearTakesEffectOnlyWhenItsPartIsDelivered) {
  store.recordPendingClear("part-1", file());
  EXPECT_EQ(store.pendingCount("part-1"), 1);
  EXPECT_TRUE(store.archiveBitSet(file())) << "the archive has not reached its destination yet";

  EXPECT_EQ(store.commitPart("part-1"), 1);
  EXPECT_FALSE(store.archiveBitSet(file()));
  EXPECT_EQ(store.pendingCount("part-1"), 0);
}

TEST_F(ArchiveStateStoreTest, AFailedDeliveryLeavesTheBitSet) {
  store.recordPendingClear("part-1", file());
  EXPECT_EQ(store.discardPart("part-1"), 1);
  EXPECT_EQ(store.commitPart("part-1"), 0);
  EXPECT_TRUE(store.archiveBitSet(file()));
}

TEST_F(ArchiveStateStoreTest, OnlyTheDeliveredPartsClearsAreCommitted) {
  test::writeFile(folder / "data/other.txt", "x");
  store.recordPendingClear("part-1", file());
  store.recordPendingClear("part-2", file("other.txt"));
  store.commitPart("part-2");
  EXPECT_TRUE(store.archiveBitSet(file()));
  EXPECT_FALSE(store.archiveBitSet(file("other.txt")));
  EXPECT_EQ(store.discardAllPending(), 1);
  EXPECT_EQ(store.commitPart("part-1"), 0);
}

TEST_F(ArchiveStateStoreTest, AnyChangeOfTheFileSetsTheBitAgain) {
  struct Change {
    const char* what;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"content and size", [](const std::string& p) { std::ofstream(p, std::ios::app) << " and more"; }},
      {"modification time only",
       [](const std::string& p) {
         fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
       }},
      {"permissions only (change time)", [](const std::string& p) { chmod(p.c_str(), 0400); }},
      {"replaced by another file of the same content",
       [](const std::string& p) {
         const std::string copy = p + ".new";
         fs::copy_file(p, copy);
         fs::rename(copy, p);
       }},
  };
  for (const auto& change : changes) {
    chmod(file().c_str(), 0600);
    store.recordPendingClear("part", file());
    store.commitPart("part");
    ASSERT_FALSE(store.archiveBitSet(file())) << change.what;
    change.apply(file());
    EXPECT_TRUE(store.archiveBitSet(file())) << change.what;
  }
}

TEST_F(ArchiveStateStoreTest, TheRecordIsTheFileAsItWasReadIntoThePart) {
  const auto whenRead = fileIdentity(file());
  ASSERT_TRUE(whenRead);
  std::ofstream(file(), std::ios::app) << " changed while the archive was being written";
  store.recordPendingClear("part", file(), *whenRead);
  store.commitPart("part");
  EXPECT_TRUE(store.archiveBitSet(file())) << "the change after the read must be backed up next time";
}

TEST_F(ArchiveStateStoreTest, PathsAreDataNeverSql) {
  const std::string odd = "it's'); DELETE FROM cleared; --.txt";
  test::writeFile(folder / "data" / odd, "x");
  store.recordPendingClear("part'); DROP TABLE pending; --", file(odd));
  store.recordPendingClear("part'); DROP TABLE pending; --", file());
  EXPECT_EQ(store.commitPart("part'); DROP TABLE pending; --"), 2);
  EXPECT_FALSE(store.archiveBitSet(file(odd)));
  EXPECT_FALSE(store.archiveBitSet(file()));
}

TEST_F(ArchiveStateStoreTest, TheDatabaseIsPrivateAndKeepsItsRecords) {
  store.recordPendingClear("part", file());
  store.commitPart("part");
  struct stat status {};
  ASSERT_EQ(stat(store.file().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ArchiveStateStore reopened(store.file());
  EXPECT_FALSE(reopened.archiveBitSet(file()));
}

// Batched look-ups read inside one transaction: the run's own writes and commits in between must
// still work and be seen, and so must what another program committed, once the batch is over.
TEST_F(ArchiveStateStoreTest, BatchedLookUpsSeeTheRunsOwnCommitsAndWritesBetweenThem) {
  test::writeFile(folder / "data/other.txt", "x");
  store.batchLookUps(true);
  EXPECT_TRUE(store.archiveBitSet(file()));
  store.recordPendingClear("part-1", file());  // a write while a look-up batch is open
  EXPECT_TRUE(store.archiveBitSet(file("other.txt")));
  EXPECT_EQ(store.commitPart("part-1"), 1);
  EXPECT_FALSE(store.archiveBitSet(file()));
  store.batchLookUps(false);
  EXPECT_FALSE(ArchiveStateStore(store.file()).archiveBitSet(file())) << "the commit reached the file";
}

TEST_F(ArchiveStateStoreTest, ABatchOfLookUpsSeesWhatAnotherProgramCommittedOnceItIsOver) {
  platform::FakeClock clock;
  platform::ScopedClock useClock(clock);
  ArchiveStateStore other(store.file());
  store.batchLookUps(true);
  EXPECT_TRUE(store.archiveBitSet(file()));
  other.recordPendingClear("part", file());
  other.commitPart("part");
  // 100 ms later the batch is over; so is it after 500 look-ups, or when batching is turned off.
  clock.advance(std::chrono::milliseconds(99));
  EXPECT_TRUE(store.archiveBitSet(file())) << "the batch still sees the store as it began";
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(store.archiveBitSet(file()));
  test::writeFile(folder / "data/report.txt", "second version");
  store.batchLookUps(false);
  EXPECT_TRUE(store.archiveBitSet(file())) << "a changed file";
  // A batch that is open does not keep the other program from writing.
  store.batchLookUps(true);
  EXPECT_TRUE(store.archiveBitSet(file()));
  other.recordPendingClear("part", file());
  EXPECT_EQ(other.commitPart("part"), 1);
  for (int i = 0; i < 499; ++i) store.archiveBitSet(file());
  EXPECT_FALSE(store.archiveBitSet(file())) << "the 501st look-up begins a new batch";
  store.batchLookUps(false);
}

TEST_F(ArchiveStateStoreTest, AStoreThatCannotBeCreatedIsAnError) {
  EXPECT_THROW(ArchiveStateStore((folder / "no/such/folder/state.sqlite").string()), Error);
}

TEST(ArchiveStateInstalled, GetAttributesAsksTheUsersStore) {
  g_UserName = "STOREUSER";
  installArchiveStateStore();
  const fs::path dir = test::makeTempDir("installed");
  const std::string path = (dir / "a.txt").string();
  test::writeFile(path, "a");
  EXPECT_EQ(A_Strovia_Sub::GetAttributes(path) & kAttrArchive, kAttrArchive);
  archiveStateStore().recordPendingClear("p", path);
  archiveStateStore().commitPart("p");
  EXPECT_EQ(A_Strovia_Sub::GetAttributes(path) & kAttrArchive, 0);
  EXPECT_EQ(archiveStateFile(), archiveStateStore().file());
  EXPECT_NE(archiveStateFile().find("/profiles/STOREUSER/archive-state.sqlite"), std::string::npos);
  setArchiveBitSource(nullptr);
}

}  // namespace
}  // namespace strovia::engine
