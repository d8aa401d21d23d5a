// "File copy" runs whose walk has the next files copied ahead: every chosen file lands whole, with
// its permissions and time, a Stop leaves no copy past the file the walk reached, a file that
// changes after its copy was made keeps its archive bit, and without the sub-folder structure no
// file is copied ahead into a name that another file holds.

#include "engine/backup_run_fixture.h"

#include "destinations/copies_ahead.h"
#include "destinations/file_copy.h"
#include "destinations/run_calls.h"
#include "engine/archive_state_store.h"
#include "engine/destination_calls.h"
#include "engine/run_state.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using destinations::copiesAhead;

class CopyAheadRun : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    form->optBuMode(forms::kModeFileCopy).setValue(true);
    form->chkInclSubDirStruct.setValue(1);
    g_RunMode = true;  // unattended: the run's outcome is kept
    // Copy_Now as the program wires it, noting how many copies were waiting when each was asked.
    form->Copy_Now = [this](const std::string& file) {
      waitingAtEachCopy.push_back(copiesAhead().waiting());
      const bool copied = destinations::Copy_Now(file);
      if (afterCopy) afterCopy(static_cast<int>(waitingAtEachCopy.size()));
      return copied;
    };
    // Folders of files of many sizes; some are scripts.
    folder = sources / "tree";
    std::mt19937 random(11);
    for (int f = 0; f < 6; ++f) {
      for (int i = 0; i < 40; ++i) {
        const fs::path file = folder / ("folder " + std::to_string(f)) / ("file" + std::to_string(100 + i));
        std::string bytes(random() % (i == 7 ? 300000 : 5000), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        writeFile(file, bytes);
        if (i % 9 == 0) fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        setModificationTime(file.string(), platform::fromLocalTime(2004, 1 + f, 1 + i % 28, 8));
        files.push_back(file);
      }
    }
  }
  void TearDown() override {
    copiesAhead().forget();
    destinations::plugRunCalls(engine::destinationCalls());
    BackupRunTest::TearDown();
  }

  // From here on, the files the look-ahead names for copies ahead go into namedAhead.
  void noteNamedAhead() {
    engine::destinationCalls().copyAhead = [this](const std::vector<engine::NamedCopy>& named) {
      for (const engine::NamedCopy& copy : named) namedAhead.push_back(copy.path);
      destinations::copyAhead(named);
    };
  }

  fs::path copyOf(const fs::path& file) const { return destination / file.relative_path(); }

  // Every name below the destination, hidden ones included.
  std::vector<fs::path> everythingInDestination() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::recursive_directory_iterator(destination)) {
      if (!entry.is_directory()) names.push_back(entry.path());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void expectCopied(const fs::path& file) {
    const fs::path copy = copyOf(file);
    EXPECT_EQ(readFile(copy), readFile(file)) << copy;
    struct stat source {}, target {};
    ASSERT_EQ(::stat(file.c_str(), &source), 0);
    ASSERT_EQ(::stat(copy.c_str(), &target), 0) << copy;
    EXPECT_EQ(target.st_mode & 07777, source.st_mode & 0777) << copy;
    EXPECT_EQ(target.st_mtim.tv_sec, source.st_mtim.tv_sec) << copy;
    EXPECT_EQ(target.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << copy;
  }

  fs::path folder;
  std::vector<fs::path> files;
  std::vector<std::size_t> waitingAtEachCopy;
  std::vector<std::string> namedAhead;
  std::function<void(int copied)> afterCopy;
};

TEST_F(CopyAheadRun, EveryFileIsCopiedWholeAndAChangedOneIsReplacedByTheNextRun) {
  tick(folder);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  for (const fs::path& file : files) expectCopied(file);
  std::vector<fs::path> expected;
  for (const fs::path& file : files) expected.push_back(copyOf(file));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(everythingInDestination(), expected) << "no temporary file is left";
  ASSERT_EQ(waitingAtEachCopy.size(), files.size());
  EXPECT_GT(*std::max_element(waitingAtEachCopy.begin(), waitingAtEachCopy.end()), 0u)
      << "the copies were made ahead of the walk";
  EXPECT_EQ(copiesAhead().waiting(), 0u);
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(files[0].string()));

  // The next run takes the changed file alone and replaces its copy.
  writeFile(files[45], "changed since the first run");
  waitingAtEachCopy.clear();
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(waitingAtEachCopy.size(), 1u);
  expectCopied(files[45]);
  EXPECT_EQ(everythingInDestination(), expected);
}

TEST_F(CopyAheadRun, AStopLeavesNoCopyPastTheFileTheWalkReached) {
  afterCopy = [this](int copied) {
    if (copied == 5) form->tbTools_ButtonClick(form->tbTools.Buttons("Stop"));
  };
  tick(folder);
  form->cmdBackUpNow();
  ASSERT_EQ(waitingAtEachCopy.size(), 5u);
  EXPECT_GT(waitingAtEachCopy.back(), 0u);
  const std::vector<fs::path> expected{copyOf(files[0]), copyOf(files[1]), copyOf(files[2]), copyOf(files[3]),
                                       copyOf(files[4])};
  EXPECT_EQ(everythingInDestination(), expected);
  EXPECT_EQ(copiesAhead().waiting(), 0u) << "the copies made ahead went with the walk";
}

// The file is changed while the walk copies the files before it, after its copy was made ahead:
// the copy holds what the walk read, and its archive bit stays set, so the next run copies it
// again with what it holds now.
TEST_F(CopyAheadRun, AFileChangedAfterItsCopyWasMadeKeepsItsArchiveBit) {
  const fs::path changed = files[20];
  const std::string asRead = readFile(changed);
  afterCopy = [&](int copied) {
    if (copied != 1) return;
    writeFile(changed, "changed while the walk was at the first file");
    setModificationTime(changed.string(), platform::fromLocalTime(2005, 2, 15, 10, 31));
  };
  tick(folder);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_GT(waitingAtEachCopy[1], 0u);
  EXPECT_EQ(readFile(copyOf(changed)), asRead);
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(changed.string()));
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(files[21].string()));

  afterCopy = nullptr;
  waitingAtEachCopy.clear();
  form->cmdBackUpNow();
  EXPECT_EQ(waitingAtEachCopy.size(), 1u);
  expectCopied(changed);
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(changed.string()));
}

// Without the sub-folder structure the six folders' files share their names: only the first
// folder's files are copied, ahead of the walk or on it, and no file of another folder is copied
// ahead into their names; the others are counted as not backed up.
TEST_F(CopyAheadRun, OnlyTheFirstFileOfANameIsCopiedAheadWithoutTheFolderStructure) {
  form->chkInclSubDirStruct.setValue(0);
  noteNamedAhead();
  tick(folder);
  form->cmdBackUpNow();

  const fs::path firstFolder = folder / "folder 0";
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(engine::runState().filesNotBackedUp, 200);
  EXPECT_FALSE(namedAhead.empty());
  for (const std::string& path : namedAhead) EXPECT_EQ(fs::path(path).parent_path(), firstFolder) << path;
  EXPECT_EQ(waitingAtEachCopy.size(), 40u);
  EXPECT_GT(*std::max_element(waitingAtEachCopy.begin(), waitingAtEachCopy.end()), 0u);
  std::vector<fs::path> expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "file" + std::to_string(100 + i);
    expected.push_back(destination / name);
    EXPECT_EQ(readFile(destination / name), readFile(firstFolder / name)) << name;
  }
  EXPECT_EQ(everythingInDestination(), expected);
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet((folder / "folder 1/file100").string()));
}

// The first file of a name may lie where the look-ahead does not look before the walk gets there:
// in a folder it cannot list (away for a moment), or in a ticked file (the look-ahead looks only
// at folders' files). A later folder's file of that name is then never copied ahead.
TEST_F(CopyAheadRun, NoLaterFileOfANameIsCopiedAheadPastWhatTheLookAheadCannotSee) {
  form->chkInclSubDirStruct.setValue(0);
  noteNamedAhead();
  for (const bool tickedFile : {false, true}) {
    SCOPED_TRACE(tickedFile ? "a ticked file" : "a folder that cannot be listed");
    const fs::path flat = sources / (tickedFile ? "ticked" : "away for a moment");
    for (int i = 0; i < 5; ++i) writeFile(flat / "a" / ("a" + std::to_string(i) + ".txt"), "in a");
    const fs::path first = flat / "b/same.txt";
    writeFile(first, "the first file of the name");
    writeFile(flat / "c/same.txt", "the second file of the name");
    const fs::path away = sources / "away";
    // The folder b goes away once the list is built, before the walk begins, and is back after
    // the walk's first copy.
    const auto gone = form->txtNews.watch([&](const controls::Change& change) {
      if (!tickedFile && change.prop == controls::Prop::Text && form->txtNews.Text() == langText(kTextCollecting))
        fs::rename(flat / "b", away);
    });
    afterCopy = [&](int copied) {
      if (!tickedFile && copied == 1) fs::rename(away, flat / "b");
    };
    fs::remove_all(destination);
    fs::create_directories(destination);
    namedAhead.clear();
    waitingAtEachCopy.clear();
    const std::vector<fs::path> ticks =
        tickedFile ? std::vector<fs::path>{flat / "a", first, flat / "c"} : std::vector<fs::path>{flat};
    for (const fs::path& path : ticks) tick(path);
    form->cmdBackUpNow();
    form->fldrView.ClearChecks();

    EXPECT_FALSE(namedAhead.empty());
    EXPECT_TRUE(std::find(namedAhead.begin(), namedAhead.end(), (flat / "c/same.txt").string()) == namedAhead.end());
    EXPECT_EQ(readFile(destination / "same.txt"), "the first file of the name");
    EXPECT_EQ(engine::runState().filesNotBackedUp, 1);
    EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  }
}

}  // namespace
}  // namespace strovia::test
