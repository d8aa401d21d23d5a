#include "engine/archive_state_store.h"

#include "common/file_attributes.h"
#include "engine/part_location.h"
#include "common/system_info.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "support/earlier_archive_state_store.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;

// A file whose latest copy was recorded in `part`, and whether forgetting a deleted part's copies
// should forget it.
struct RecordedCopy {
  const char* file;
  std::string part;
  bool forgotten;
};

class ArchiveStateStoreTest : public ::testing::Test {
 protected:
  ArchiveStateStoreTest() : folder(test::makeTempDir("archive-state")), store((folder / "state.sqlite").string()) {
    test::writeFile(folder / "data/report.txt", "first version");
  }
  std::string file(const std::string& name = "report.txt") const { return (folder / "data" / name).string(); }

  // Writes each file and records its copy, each in a part of its own delivered as `part`.
  void recordCopies(const std::vector<RecordedCopy>& recorded) {
    int number = 0;
    for (const RecordedCopy& r : recorded) {
      test::writeFile(folder / "data" / r.file, r.file);
      const std::string id = "part-" + std::to_string(++number);
      store.recordPendingClear(id, file(r.file));
      store.commitPart(id, r.part);
    }
  }

  // Each file forgotten (its bit set, its copy unknown) or kept as the table says.
  void expectForgotten(const std::vector<RecordedCopy>& recorded) {
    for (const RecordedCopy& r : recorded) {
      EXPECT_EQ(store.archiveBitSet(file(r.file)), r.forgotten) << r.file;
      EXPECT_EQ(store.latestCopy(file(r.file)).has_value(), !r.forgotten) << r.file;
    }
  }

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

TEST_F(ArchiveStateStoreTest, ADeliveredPartIsTheLatestCopyOfEachFileItHoldsClearingOrNot) {
  test::writeFile(folder / "data/other.txt", "x");
  const FileIdentity report = *fileIdentity(file());
  const FileIdentity other = *fileIdentity(file("other.txt"));
  store.recordPendingCopy("part-1", file(), report, true);
  store.recordPendingCopy("part-1", file("other.txt"), other, false);  // a type that leaves the bit
  EXPECT_FALSE(store.latestCopy(file())) << "not delivered yet";

  EXPECT_EQ(store.commitPart("part-1", "/backup/Standard_Strovia_d_20050215__1.zip"), 1);
  EXPECT_FALSE(store.archiveBitSet(file()));
  EXPECT_TRUE(store.archiveBitSet(file("other.txt")));
  EXPECT_EQ(store.latestCopy(file()), "/backup/Standard_Strovia_d_20050215__1.zip");
  EXPECT_EQ(store.latestCopy(file("other.txt")), "/backup/Standard_Strovia_d_20050215__1.zip");

  // A later delivery is the latest copy; a copy made elsewhere ("File copy", a disc) is not known.
  store.recordPendingCopy("part-2", file(), report, false);
  store.commitPart("part-2", "/backup/Standard_Strovia_d_20050216__1.zip.cry");
  EXPECT_EQ(store.latestCopy(file()), "/backup/Standard_Strovia_d_20050216__1.zip.cry");
  store.recordPendingClear("copy", file("other.txt"));
  store.commitPart("copy");
  EXPECT_EQ(store.latestCopy(file("other.txt")), "");
  // A part that was not delivered changes nothing.
  store.recordPendingCopy("part-3", file(), report, true);
  store.discardPart("part-3");
  EXPECT_EQ(store.latestCopy(file()), "/backup/Standard_Strovia_d_20050216__1.zip.cry");
}

// A file split over three parts: its copy lies in the part of its first piece and after it, and is
// not known when that part's delivery was not committed in this run.
TEST_F(ArchiveStateStoreTest, AFileSplitOverPartsHasItsCopyFromThePartOfItsFirstPiece) {
  const FileIdentity report = *fileIdentity(file());
  store.commitPart("part-1", "/backup/p1.zip");
  store.commitPart("part-2", "/backup/p2.zip");
  store.recordPendingCopy("part-3", file(), report, true, "part-1");
  store.commitPart("part-3", "/backup/p3.zip");
  EXPECT_EQ(store.latestCopy(file()), "/backup/p1.zip");
  EXPECT_FALSE(store.archiveBitSet(file()));

  store.discardAllPending();  // the next run
  store.recordPendingCopy("part-5", file(), report, true, "part-4");
  store.commitPart("part-5", "/backup/p5.zip");
  EXPECT_EQ(store.latestCopy(file()), "");
}

// The age clean-up is about to delete a part: every file whose latest copy it holds has its bit set
// again and its copy unknown, also where the part was recorded under its folder as typed (by an
// earlier version: "//", "/./", a link to the folder). Files whose latest copy lies elsewhere keep
// their records.
TEST_F(ArchiveStateStoreTest, ForgettingTheCopiesInADeletedPartSetsTheBitOfEachFileItHeldLast) {
  const fs::path backup = folder / "backup";
  fs::create_directories(backup);
  fs::create_directory_symlink(backup, folder / "link");
  const std::string part = "Standard_Strovia_d_20050215__1.zip";
  const std::vector<RecordedCopy> recorded = {
      {"located.txt", (backup / part).string(), true},
      {"double slash.txt", backup.parent_path().string() + "//backup/" + part, true},
      {"dot slash.txt", backup.string() + "/./" + part, true},
      {"link.txt", (folder / "link" / part).string(), true},
      {"later part.txt", (backup / "Standard_Strovia_d_20050216__1.zip").string(), false},
      // No such folder: a part of that name that leads to no file is the part deleted.
      {"other folder.txt", (folder / "elsewhere" / part).string(), true},
      {"server.txt", "ftp:backup/" + part, false},
      {"file copy.txt", "", false},
  };
  recordCopies(recorded);

  EXPECT_EQ(store.forgetCopiesIn({partLocation((backup / part).string()), (backup / (part + ".log")).string()}), 5);
  expectForgotten(recorded);
  EXPECT_EQ(store.forgetCopiesIn({partLocation((backup / part).string())}), 0) << "once";
}

// The deleted part lies on disk, and the records name parts by paths that reach it another way or
// lead nowhere now: a recorded part is that part when its path leads to the same file (device and
// inode), or leads to no file and carries its name. A path that leads to another file, or cannot be
// tested, keeps its record, and so does a part away under another name.
TEST_F(ArchiveStateStoreTest, ARecordedPartIsTheDeletedPartWhenItIsTheSameFileOrLeadsNowhereUnderItsName) {
  const fs::path backup = folder / "media/backup";
  const std::string part = "Q_Strovia_d_20050215__1.zip";
  test::writeFile(backup / part, "the part's bytes");
  fs::create_directories(folder / "hard");
  fs::create_hard_link(backup / part, folder / "hard/another name.zip");
  fs::create_directory_symlink(backup, folder / "link since removed");
  const std::string throughLink = (folder / "link since removed" / part).string();
  fs::remove(folder / "link since removed");
  test::writeFile(folder / "second/backup" / part, "another part of the same name");
  fs::create_directories(folder / "empty");
  fs::create_directory_symlink(folder / "loop", folder / "loop");  // cannot be tested: ELOOP
  const std::vector<RecordedCopy> recorded = {
      {"hard link.txt", (folder / "hard/another name.zip").string(), true},
      {"renamed parent.txt", (folder / "old-media/backup" / part).string(), true},
      {"removed link.txt", throughLink, true},
      {"file on the way.txt", file("report.txt") + "/" + part, true},
      {"gone from another folder.txt", (folder / "empty" / part).string(), true},
      {"same name, another file.txt", (folder / "second/backup" / part).string(), false},
      {"away under another name.txt", (folder / "old-media/backup/Q_Strovia_d_20050215__2.zip").string(), false},
      {"untestable.txt", (folder / "loop" / part).string(), false},
      {"server.txt", "ftp:backup/" + part, false},
  };
  recordCopies(recorded);

  store.forgetCopiesIn({(backup / part).string(), (backup / (part + ".log")).string()});
  expectForgotten(recorded);
}

// A store written by an earlier version: pending rows without the columns of copies, no table of
// copies. It opens, keeps its records (their copies are not known) and works on.
TEST_F(ArchiveStateStoreTest, AStoreOfTheEarlierSchemaKeepsWorkingAndKnowsNoCopies) {
  const std::string old = (folder / "old.sqlite").string();
  const FileIdentity identity = *fileIdentity(file());
  ASSERT_TRUE(test::writeEarlierArchiveStateStore(
      old, test::earlierClearedRow(file(), identity) +
               "INSERT INTO pending VALUES ('old-part', '/data/pending.txt', 1, 2, 3, 4, 5);"));

  {
    ArchiveStateStore opened(old);
    EXPECT_FALSE(opened.archiveBitSet(file())) << "the earlier record holds";
    EXPECT_FALSE(opened.latestCopy(file())) << "its copy is not known";
    EXPECT_EQ(opened.commitPart("old-part", "/backup/p1.zip"), 1) << "an earlier pending row is a clear";
    EXPECT_EQ(opened.latestCopy("/data/pending.txt"), "/backup/p1.zip");
    opened.recordPendingCopy("part-2", file(), identity, false);
    opened.commitPart("part-2", "/backup/p2.zip");
    EXPECT_EQ(opened.latestCopy(file()), "/backup/p2.zip");
  }
  ArchiveStateStore again(old);  // the columns are added once
  EXPECT_EQ(again.latestCopy(file()), "/backup/p2.zip");
  EXPECT_FALSE(again.archiveBitSet(file()));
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

// A run's first work with the current user's store (startRunOnStore): a store that SQLite finds
// damaged is put aside under one dated name, with its -wal and -shm files, and started anew, but
// only by a program that holds its single-instance lock; any other failure renames nothing.
class StoreStartedAnew : public ::testing::Test {
 protected:
  explicit StoreStartedAnew() {
    // A user of its own per test: the store is opened afresh for it.
    g_UserName = std::string("ANEW") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setSingleInstanceLockHeld(true);
  }
  ~StoreStartedAnew() override { setSingleInstanceLockHeld(false); }

  // The names in the user's profile folder.
  static std::set<std::string> namesThere() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(archiveStateFile()).parent_path()))
      names.insert(entry.path().filename().string());
    return names;
  }
  // A store of random bytes with an old write-ahead log beside it, made before the program opens it.
  static void damageTheStore() {
    fs::create_directories(fs::path(archiveStateFile()).parent_path());
    test::writeFile(archiveStateFile(), test::randomBytes(8192, 41));
    test::writeFile(archiveStateFile() + "-wal", "an old write-ahead log");
    fs::permissions(archiveStateFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }

  platform::FakeClock clock{platform::fromLocalTime(2026, 3, 14, 10, 15, 0)};
  platform::ScopedClock useClock{clock};
};

TEST_F(StoreStartedAnew, ADamagedStoreIsPutAsideUnderOneDatedNameAndANewOneServes) {
  damageTheStore();
  const std::string damaged = test::readFile(archiveStateFile());

  std::string aside;
  startRunOnStore(aside);

  const fs::path folder = fs::path(archiveStateFile()).parent_path();
  EXPECT_EQ(aside, (folder / "archive-state.damaged-20260314-101500.sqlite").string());
  EXPECT_EQ(test::readFile(aside), damaged);
  EXPECT_EQ(test::readFile(aside + "-wal"), "an old write-ahead log");
  EXPECT_EQ(fs::status(aside).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the damaged store keeps its mode";
  EXPECT_NE(storeStartedAnewText(aside).find(aside), std::string::npos);
  // The new store takes records and reads them back; every file is taken once more meanwhile.
  const fs::path data = test::makeTempDir("data");
  test::writeFile(data / "a.txt", "a");
  EXPECT_TRUE(archiveStateStore().archiveBitSet((data / "a.txt").string()));
  archiveStateStore().recordPendingClear("p", (data / "a.txt").string());
  archiveStateStore().commitPart("p");
  std::string none;
  startRunOnStore(none);
  EXPECT_EQ(none, "") << "a sound store is left as it is";
  EXPECT_FALSE(archiveStateStore().archiveBitSet((data / "a.txt").string()));
}

// A store whose header is sound but whose pages are not: SQLite itself reports it malformed.
TEST_F(StoreStartedAnew, AStoreThatSQLiteFindsMalformedIsPutAsideToo) {
  fs::create_directories(fs::path(archiveStateFile()).parent_path());
  { ArchiveStateStore sound(archiveStateFile()); }
  const std::string damaged = test::readFile(archiveStateFile()).substr(0, 100) + test::randomBytes(8092, 7);
  test::writeFile(archiveStateFile(), damaged);

  std::string aside;
  startRunOnStore(aside);

  ASSERT_NE(aside, "");
  EXPECT_EQ(test::readFile(aside), damaged);
  const fs::path data = test::makeTempDir("data");
  test::writeFile(data / "a.txt", "a");
  archiveStateStore().recordPendingClear("p", (data / "a.txt").string());
  EXPECT_EQ(archiveStateStore().commitPart("p"), 1);
}

// Every one of the three names must be free: a store damaged again within the same second gets a
// number of its own.
TEST_F(StoreStartedAnew, ADatedNameInUseGetsANumber) {
  const fs::path folder = fs::path(archiveStateFile()).parent_path();
  test::writeFile(folder / "archive-state.damaged-20260314-101500.sqlite-shm", "left from before");
  damageTheStore();
  std::string aside;
  startRunOnStore(aside);
  EXPECT_EQ(aside, (folder / "archive-state.damaged-20260314-101500-2.sqlite").string());
  EXPECT_EQ(test::readFile(folder / "archive-state.damaged-20260314-101500.sqlite-shm"), "left from before");
}

TEST_F(StoreStartedAnew, OnlyAProgramHoldingItsSingleInstanceLockPutsTheStoreAside) {
  damageTheStore();
  const std::string damaged = test::readFile(archiveStateFile());
  setSingleInstanceLockHeld(false);
  std::string aside;
  try {
    startRunOnStore(aside);
    ADD_FAILURE() << "a damaged store is an error";
  } catch (const Error& error) {
    EXPECT_TRUE(error.number() == 3000 + 26 || error.number() == 3000 + 11) << error.number() << " " << error.what();
  }
  EXPECT_EQ(aside, "");
  EXPECT_EQ(test::readFile(archiveStateFile()), damaged);
  for (const std::string& name : namesThere()) EXPECT_FALSE(name.starts_with("archive-state.damaged")) << name;
}

// The user's profiles folder was removed (or restored from a copy) while the program held the store
// open: the next run works on the file that lies at the store's path now, so that another program
// sees its records and its locks, and the run sees theirs.
TEST_F(StoreStartedAnew, ARunAfterTheStoreWasRemovedWorksOnTheFileAtItsPath) {
  const fs::path data = test::makeTempDir("data");
  test::writeFile(data / "a.txt", "a");
  test::writeFile(data / "b.txt", "b");
  std::string aside;
  startRunOnStore(aside);
  archiveStateStore().recordPendingClear("before", (data / "a.txt").string());
  archiveStateStore().commitPart("before");
  fs::remove_all(fs::path(archiveStateFile()).parent_path());

  startRunOnStore(aside);
  EXPECT_TRUE(archiveStateStore().archiveBitSet((data / "a.txt").string())) << "its records went with the file";
  archiveStateStore().recordPendingClear("after", (data / "b.txt").string());
  archiveStateStore().commitPart("after");
  ArchiveStateStore other(archiveStateFile());
  EXPECT_FALSE(other.archiveBitSet((data / "b.txt").string())) << "another program reads the run's record";
  other.recordPendingClear("the other program's part", (data / "a.txt").string());  // its write stays open
  EXPECT_THROW(archiveStateStore().forgetCopiesIn({"a part"}), Error) << "and the run meets its lock";
}

// Another program writes into the store and keeps it locked past the wait for it: busy, not
// damaged, and nothing is renamed.
TEST_F(StoreStartedAnew, ABusyStoreRenamesNothing) {
  fs::create_directories(fs::path(archiveStateFile()).parent_path());
  ArchiveStateStore other(archiveStateFile());
  const fs::path data = test::makeTempDir("data");
  test::writeFile(data / "a.txt", "a");
  other.recordPendingClear("the other program's part", (data / "a.txt").string());  // its write stays open
  const auto before = namesThere();
  try {
    std::string aside;
    startRunOnStore(aside);
    ADD_FAILURE() << "the store is busy";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 3000 + 5) << "SQLITE_BUSY: " << error.what();
  }
  EXPECT_EQ(namesThere(), before);
}

}  // namespace
}  // namespace strovia::engine
