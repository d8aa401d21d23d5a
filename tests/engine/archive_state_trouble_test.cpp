// What a run could not read from or write to the current user's archive-state store: every failed
// statement is noted for the run's summary, and a store that SQLite finds damaged at any statement
// is marked, so that the next run's start puts it aside.

#include "engine/archive_state_store.h"

#include "common/system_info.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotUpdated =
    "the record of backed-up files could not be updated: the next run takes these files again (";

class StoreTroubleOfRun : public ::testing::Test {
 protected:
  StoreTroubleOfRun() : data(test::makeTempDir("trouble-data")) {
    // A user of its own per test: the store is opened afresh for it.
    g_UserName = std::string("TROUBLE") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setSingleInstanceLockHeld(true);
    fs::create_directories(fs::path(archiveStateFile()).parent_path());
    test::writeFile(data / "a.txt", "a");
  }
  ~StoreTroubleOfRun() override { setSingleInstanceLockHeld(false); }

  std::string file() const { return (data / "a.txt").string(); }

  fs::path data;
  platform::FakeClock clock{platform::fromLocalTime(2026, 3, 14, 10, 15, 0)};
  platform::ScopedClock useClock{clock};
};

// A store whose records table is overwritten: the run's first statement does not read it, a
// look-up does. The look-up marks the store; the next start puts it aside and starts anew.
TEST_F(StoreTroubleOfRun, AStoreFoundDamagedAfterTheFirstStatementIsPutAsideAtTheNextStart) {
  {
    ArchiveStateStore sound(archiveStateFile());
    sound.recordPendingClear("p", file());
    sound.commitPart("p");
  }
  std::string bytes = test::readFile(archiveStateFile());
  ASSERT_GE(bytes.size(), 8192u);
  bytes.replace(4096, 4096, test::randomBytes(4096, 17));  // the second page: the records' table
  test::writeFile(archiveStateFile(), bytes);

  std::string aside;
  startRunOnStore(aside);
  ASSERT_EQ(aside, "") << "the first statement found nothing wrong";
  EXPECT_EQ(recordNotUpdatedText(), "");
  EXPECT_THROW(archiveStateStore().archiveBitSet(file()), Error);
  const std::string said = recordNotUpdatedText();
  EXPECT_EQ(said.find(kNotUpdated), 0u) << said;
  EXPECT_NE(said.find("database disk image is malformed"), std::string::npos) << said;
  EXPECT_NE(said.find("the next run puts the damaged record aside"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(archiveStateFile() + ".damaged"));

  startRunOnStore(aside);
  ASSERT_NE(aside, "");
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_FALSE(fs::exists(archiveStateFile() + ".damaged"));
  EXPECT_EQ(recordNotUpdatedText(), "") << "the new store is said as started anew";
  EXPECT_TRUE(archiveStateStore().archiveBitSet(file()));
  archiveStateStore().recordPendingClear("p", file());
  EXPECT_EQ(archiveStateStore().commitPart("p"), 1);
  EXPECT_FALSE(archiveStateStore().archiveBitSet(file()));
  EXPECT_EQ(recordNotUpdatedText(), "");
}

// The mark of a store that someone removed since is dropped: nothing is put aside.
TEST_F(StoreTroubleOfRun, AMarkWithoutItsStoreIsDropped) {
  test::writeFile(archiveStateFile() + ".damaged", "marked");
  std::string aside;
  startRunOnStore(aside);
  EXPECT_EQ(aside, "");
  EXPECT_FALSE(fs::exists(archiveStateFile() + ".damaged"));
  EXPECT_TRUE(archiveStateStore().archiveBitSet(file()));
}

// Another program holds the store's write lock: the failure is noted (busy, not damaged), and a
// run that starts once the lock is gone begins with nothing to say.
TEST_F(StoreTroubleOfRun, ABusyStoreIsSaidUntilTheNextRunStarts) {
  {
    ArchiveStateStore other(archiveStateFile());
    other.recordPendingClear("the other program's part", file());  // its write stays open
    std::string aside;
    EXPECT_THROW(startRunOnStore(aside), Error);
    const std::string said = recordNotUpdatedText();
    EXPECT_EQ(said, kNotUpdated + archiveStateFile() + ": database is locked)");
    EXPECT_FALSE(fs::exists(archiveStateFile() + ".damaged"));
  }
  std::string aside;
  startRunOnStore(aside);
  EXPECT_EQ(aside, "");
  EXPECT_EQ(recordNotUpdatedText(), "");
}

// A run's writes fail while another program holds the lock: once it is gone, the next run's
// records are written and committed (no transaction of the failed run is left open).
TEST_F(StoreTroubleOfRun, AStoreWorksAgainOnceAnotherProgramsLockIsGone) {
  test::writeFile(data / "b.txt", "b");
  const std::string second = (data / "b.txt").string();
  {
    ArchiveStateStore other(archiveStateFile());
    other.recordPendingClear("the other program's part", file());  // its write stays open
    std::string aside;
    EXPECT_THROW(startRunOnStore(aside), Error);
    EXPECT_TRUE(archiveStateStore().archiveBitSet(file()));
    EXPECT_THROW(archiveStateStore().recordPendingClear("p", file()), Error);
    EXPECT_THROW(archiveStateStore().recordPendingClear("p", second), Error);
    EXPECT_THROW(archiveStateStore().commitPart("p"), Error);
    EXPECT_THROW(archiveStateStore().discardAllPending(), Error);
  }
  std::string aside;
  startRunOnStore(aside);
  archiveStateStore().recordPendingClear("p", file());
  archiveStateStore().recordPendingClear("p", second);
  EXPECT_EQ(archiveStateStore().commitPart("p"), 2);
  EXPECT_FALSE(archiveStateStore().archiveBitSet(file()));
  EXPECT_FALSE(archiveStateStore().archiveBitSet(second));
  EXPECT_EQ(recordNotUpdatedText(), "");
}

// Another program holds the lock of a store whose tables are not made yet, so that the run cannot
// open it: the rest of the run is told so at once, even once the lock is gone, instead of waiting
// for the lock again at every file; the next run opens the store.
TEST_F(StoreTroubleOfRun, AStoreThatCouldNotBeOpenedIsTriedAgainOnlyByTheNextRun) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(archiveStateFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE; CREATE TABLE held (a)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  std::string aside;
  EXPECT_THROW(startRunOnStore(aside), Error);
  EXPECT_EQ(recordNotUpdatedText(), kNotUpdated + archiveStateFile() + ": database is locked)");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_THROW(archiveStateStore().archiveBitSet(file()), Error);

  startRunOnStore(aside);
  EXPECT_EQ(recordNotUpdatedText(), "");
  archiveStateStore().recordPendingClear("p", file());
  EXPECT_EQ(archiveStateStore().commitPart("p"), 1);
  EXPECT_FALSE(archiveStateStore().archiveBitSet(file()));
}

}  // namespace
}  // namespace strovia::engine
