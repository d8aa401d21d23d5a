// The copies that "File copy" makes ahead of its walk, taken by Copy_Now as the walk reaches their
// files, on real folders.

#include "destinations/copies_ahead.h"

#include "destinations/file_copy.h"
#include "engine/archive_state_store.h"

#include "destinations/delivery_fixture.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::test;
using destinations::Copy_Now;
using destinations::copiesAhead;
using engine::archiveStateStore;
namespace fs = std::filesystem;

class CopiesAhead : public FileCopyModeTest {
 protected:
  void SetUp() override {
    FileCopyModeTest::SetUp();
    copiesAhead().forget();
  }
  void TearDown() override {
    copiesAhead().forget();
    FileCopyModeTest::TearDown();
  }

  // The files as the walk's look-ahead names them: with their identities now.
  static std::vector<engine::NamedCopy> named(const std::vector<std::string>& files) {
    std::vector<engine::NamedCopy> copies;
    for (const std::string& file : files) copies.push_back({file, *engine::fileIdentity(file)});
    return copies;
  }

  // Every name below the destination, hidden ones included, relative to it.
  std::vector<std::string> everythingInDestination() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dest)) {
      if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), dest).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string relative(const std::string& file) { return fs::path(file).relative_path().string(); }

  // A file of `size` zero bytes that takes no room on the disk.
  std::string sparseFile(const std::string& name, off_t size) {
    const std::string path = sourceFile(name, "");
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  }
};

TEST_F(CopiesAhead, EachCopyIsWholeWithItsSourcesPermissionsAndTimeAndNamedOnlyWhenTaken) {
  const std::string empty = sourceFile("a/empty", "");
  const std::string script = sourceFile("a/run.sh", "#!/bin/sh\necho hello\n");
  ASSERT_EQ(::chmod(script.c_str(), 0750), 0);
  std::string bytes(3 * 1048576 + 17, '\0');  // more than one block of a copy through a buffer
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
  const std::string data = sourceFile("b/data.bin", bytes);
  const std::vector<std::string> files{empty, script, data};
  for (const std::string& file : files) setModificationTime(file, platform::fromLocalTime(2001, 7, 3, 9, 15));

  destinations::copyAhead(named(files));
  EXPECT_EQ(copiesAhead().waiting(), 3u);
  EXPECT_TRUE(everythingInDestination().empty()) << "a copy made ahead has no name yet";

  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(Copy_Now(files[i])) << files[i];
    EXPECT_EQ(copiesAhead().waiting(), files.size() - i - 1);
    const std::string copy = dest + files[i];
    EXPECT_EQ(readFile(copy), readFile(files[i])) << copy;
    struct stat source {}, target {};
    ASSERT_EQ(::stat(files[i].c_str(), &source), 0);
    ASSERT_EQ(::stat(copy.c_str(), &target), 0);
    EXPECT_EQ(target.st_mode & 07777, source.st_mode & 0777) << copy;
    EXPECT_EQ(target.st_mtim.tv_sec, source.st_mtim.tv_sec) << copy;
    EXPECT_EQ(target.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << copy;
  }
  EXPECT_EQ(everythingInDestination(), (std::vector<std::string>{relative(empty), relative(script), relative(data)}));
  EXPECT_EQ(form->txtTotalFiles.Text(), "3");
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 0);
}

TEST_F(CopiesAhead, CopiesNotTakenLeaveNothingBehind) {
  const std::string first = sourceFile("docs/1.txt", "one");
  const std::string second = sourceFile("docs/2.txt", "two");
  const std::string third = sourceFile("docs/3.txt", "three");
  destinations::copyAhead(named({first, second, third}));
  ASSERT_EQ(copiesAhead().waiting(), 3u);

  // The walk passed over the first two (a filter, the backup type): their copies go.
  EXPECT_TRUE(Copy_Now(third));
  EXPECT_EQ(copiesAhead().waiting(), 0u);
  EXPECT_EQ(everythingInDestination(), std::vector<std::string>{relative(third)});

  // The run stopped: what waits is dropped.
  destinations::copyAhead(named({first, second}));
  ASSERT_EQ(copiesAhead().waiting(), 2u);
  destinations::forgetCopiesAhead();
  EXPECT_EQ(copiesAhead().waiting(), 0u);
  EXPECT_EQ(everythingInDestination(), std::vector<std::string>{relative(third)});
}

TEST_F(CopiesAhead, AnExistingCopyIsReplacedWholeWithoutLeftovers) {
  const std::string file = sourceFile("docs/letter.txt", "the new letter");
  writeFile(dest + file, "the old letter, longer than the new one");
  destinations::copyAhead(named({file}));
  ASSERT_EQ(copiesAhead().waiting(), 1u);
  EXPECT_EQ(readFile(dest + file), "the old letter, longer than the new one") << "replaced only when taken";
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_EQ(readFile(dest + file), "the new letter");
  EXPECT_EQ(everythingInDestination(), std::vector<std::string>{relative(file)});
}

// The identity that the archive bit's clear records is the one the walk read. A file changed
// before its copy was made is not copied ahead; one changed after it is copied afresh when the
// walk read it after the change, and otherwise keeps its archive bit, so the next run copies what
// it holds now.
TEST_F(CopiesAhead, AFileChangedAroundItsCopyIsNeverTakenForTheOneTheWalkRead) {
  const std::string before = sourceFile("docs/before.txt", "read by the walk");
  const std::string after = sourceFile("docs/after.txt", "read by the walk");
  const std::string readAgain = sourceFile("docs/read again.txt", "read by the walk");
  const std::string unchanged = sourceFile("docs/unchanged.txt", "read by the walk");
  const std::vector<engine::NamedCopy> asRead = named({before, after, readAgain, unchanged});
  struct stat afterAsRead {};
  ASSERT_EQ(::stat(after.c_str(), &afterAsRead), 0);

  writeFile(before, "changed before the copy ahead");
  setModificationTime(before, platform::fromLocalTime(2002, 1, 1, 1));
  destinations::copyAhead(asRead);
  EXPECT_EQ(copiesAhead().waiting(), 3u) << "the changed file is left to Copy_Now";
  for (const std::string& file : {after, readAgain}) {
    writeFile(file, "changed after the copy ahead");
    setModificationTime(file, platform::fromLocalTime(2002, 1, 1, 2));
  }

  EXPECT_TRUE(Copy_Now(before));
  EXPECT_EQ(readFile(dest + before), "changed before the copy ahead");
  engine::runState().handOverStatus(after, afterAsRead);  // the walk read it before the change
  EXPECT_TRUE(Copy_Now(after));
  EXPECT_EQ(readFile(dest + after), "read by the walk");
  EXPECT_TRUE(Copy_Now(readAgain));
  EXPECT_EQ(readFile(dest + readAgain), "changed after the copy ahead");
  EXPECT_TRUE(Copy_Now(unchanged));
  ASSERT_TRUE(destinations::settleCopiedFiles());

  EXPECT_FALSE(archiveStateStore().archiveBitSet(before));
  EXPECT_TRUE(archiveStateStore().archiveBitSet(after)) << "the copy holds what the walk read, not what is there now";
  EXPECT_FALSE(archiveStateStore().archiveBitSet(readAgain));
  EXPECT_FALSE(archiveStateStore().archiveBitSet(unchanged));
}

TEST_F(CopiesAhead, OnlySmallFilesAndABoundedAmountAreCopiedAhead) {
  constexpr off_t kMiB = 1048576;
  const std::string large = sparseFile("large.bin", static_cast<off_t>(destinations::CopiesAhead::kLargestFile) + 1);
  std::vector<std::string> files{large};
  for (int i = 0; i < 20; ++i) files.push_back(sparseFile("part" + std::to_string(i) + ".bin", 4 * kMiB));

  // 16 MiB at once, 64 MiB waiting: four files a call, sixteen in all.
  const std::vector<engine::NamedCopy> all = named(files);
  std::size_t next = 0;
  std::vector<std::size_t> waiting;
  for (int call = 0; call < 5; ++call) {
    const std::size_t before = copiesAhead().waiting();
    destinations::copyAhead(std::vector<engine::NamedCopy>(all.begin() + static_cast<std::ptrdiff_t>(next), all.end()));
    next += copiesAhead().waiting() - before + (call == 0 ? 1 : 0);
    waiting.push_back(copiesAhead().waiting());
  }
  EXPECT_EQ(waiting, (std::vector<std::size_t>{4, 8, 12, 16, 16}));

  // The large file is copied by Copy_Now itself; the copies named before it go.
  EXPECT_TRUE(Copy_Now(large));
  EXPECT_EQ(fs::file_size(dest + large), destinations::CopiesAhead::kLargestFile + 1);
  EXPECT_EQ(copiesAhead().waiting(), 16u) << "the large file was named first";
  EXPECT_TRUE(Copy_Now(files[16]));
  EXPECT_EQ(copiesAhead().waiting(), 0u);
}

TEST_F(CopiesAhead, NothingIsCopiedAheadWithoutPlentyOfRoomOrOutsideFileCopyIntoAFolder) {
  const std::string file = sourceFile("docs/letter.txt", "Dear Anna");
  struct Case {
    const char* what;
    double room;
    int mode;
    int recorder;
  } cases[] = {{"little room", 200.0 * 1048576, 1, 0}, {"ZIP mode", 30.0 * kGiB, 0, 0}, {"disc", 30.0 * kGiB, 1, 1}};
  for (const Case& c : cases) {
    engine::runState().g_MediaFreeSpace = c.room;
    form->optBuMode(c.mode).setValue(true);
    form->chkUseCDRecorder.setValue(c.recorder);
    destinations::copyAhead(named({file}));
    EXPECT_EQ(copiesAhead().waiting(), 0u) << c.what;
  }
}

// A fault that a test injects for the copy's reading or writing strikes when the copy made ahead
// is taken, as it would have struck the copy made then.
TEST_F(CopiesAhead, AFaultMeantForTheCopyStrikesWhenItIsTaken) {
  const std::string file = sourceFile("docs/letter.txt", "Dear Anna");
  const std::string next = sourceFile("docs/next.txt", "Dear Ben");
  destinations::copyAhead(named({file, next}));
  ASSERT_EQ(copiesAhead().waiting(), 2u);
  {
    FailingIo failing(fileio::Operation::Write, 1, ENOSPC);
    EXPECT_FALSE(Copy_Now(file));
  }
  EXPECT_FALSE(fs::exists(dest + file));
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 1);
  EXPECT_TRUE(Copy_Now(next));
  EXPECT_EQ(readFile(dest + next), "Dear Ben");
  ASSERT_TRUE(destinations::settleCopiedFiles());
  EXPECT_TRUE(archiveStateStore().archiveBitSet(file));
  EXPECT_FALSE(archiveStateStore().archiveBitSet(next));
}

// A level of the target's path that is a link to another file system: the copy made ahead cannot
// be named there, and the file is copied afresh.
TEST_F(CopiesAhead, ATargetOnAnotherFileSystemIsCopiedAfresh) {
  const fs::path other = fs::path("/dev/shm") / ("strovia-other-" + std::to_string(::getpid()));
  fs::create_directories(other);
  struct stat shm {}, disk {};
  if (::stat(other.c_str(), &shm) != 0 || ::stat(dest.c_str(), &disk) != 0 || shm.st_dev == disk.st_dev) {
    fs::remove_all(other);
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  }
  const std::string file = sourceFile("docs/letter.txt", "Dear Anna");
  const fs::path firstLevel = fs::path(dest) / *fs::path(file).relative_path().begin();
  fs::create_directory_symlink(other, firstLevel);
  destinations::copyAhead(named({file}));
  ASSERT_EQ(copiesAhead().waiting(), 1u);
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_EQ(readFile(dest + file), "Dear Anna");
  EXPECT_EQ(copiesAhead().waiting(), 0u);
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 0);
  fs::remove_all(other);
}

}  // namespace
