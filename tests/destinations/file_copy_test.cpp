#include "destinations/file_copy.h"

#include "common/file_attributes.h"
#include "common/staged_leftovers.h"
#include "destinations/archive_delivery.h"
#include "destinations/disc_image.h"

#include "destinations/delivery_fixture.h"
#include "engine/backup_types.h"
#include "engine/display_path.h"
#include "engine/files_not_backed_up.h"
#include "support/changing_source.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <filesystem>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::test;
using destinations::Copy_Now;
using destinations::copyTarget;
using engine::archiveStateStore;
using engine::runState;
namespace fs = std::filesystem;

constexpr const char* kPartName = "Standard_Strovia_d_20000315__1.zip";

class FileCopy : public FileCopyModeTest {
 protected:
  void SetUp() override {
    FileCopyModeTest::SetUp();
    file = sourceFile("docs/letter.txt", "Dear Anna");
    setModificationTime(file, platform::fromLocalTime(1999, 12, 24, 18));
  }

  // Where the file lands with the folder structure kept.
  std::string structuredTarget() const { return dest + file; }
  bool bitCleared() { return !archiveStateStore().archiveBitSet(file); }

  std::string file;
};

TEST_F(FileCopy, NothingHappensOutsideFileCopyModeOrWithoutTheDriveDestination) {
  struct Case {
    int mode;
    int drive;
  } cases[] = {{0, 1}, {2, 1}, {1, 0}};
  form->chkFTP.setValue(1);  // the drive can be left out only while another destination is chosen
  for (const Case& c : cases) {
    form->optBuMode(c.mode).setValue(true);
    form->chkDrive.setValue(c.drive);
    EXPECT_TRUE(Copy_Now(file)) << c.mode << c.drive;
  }
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  EXPECT_FALSE(bitCleared());
}

TEST_F(FileCopy, WithTheFolderStructureTheFileKeepsItsPathBelowTheDestination) {
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_EQ(readFile(structuredTarget()), "Dear Anna");
  EXPECT_EQ(fs::last_write_time(structuredTarget()), fs::last_write_time(file));
  EXPECT_EQ(namesIn(fs::path(structuredTarget()).parent_path().string()), std::vector<std::string>{"letter.txt"});
  EXPECT_EQ(form->txtTotalFiles.Text(), "1");
  EXPECT_EQ(form->txtTotalSize.Text(), "0.00");
  EXPECT_EQ(form->txtNews.Text(), "text 123");
  EXPECT_EQ(form->txtRemainSpace.Text(), "30720.0");
  const std::string newsLine = engine::shorten_path(file, 71) + "\r\n";
  EXPECT_EQ(form->RtbNews1.Text().substr(0, newsLine.size()), newsLine);
  EXPECT_DOUBLE_EQ(runState().TotalUncompressed, 9.0);
  EXPECT_FALSE(bitCleared()) << "not before the copy is synced to the disk";
  EXPECT_TRUE(destinations::settleCopiedFiles());
  EXPECT_TRUE(bitCleared());
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(FileCopy, TheCopiesOfARunAreSettledTogetherAndOnlyOnTheirOwnMedium) {
  const std::string second = sourceFile("docs/second.txt", "Dear Ben");
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_TRUE(Copy_Now(second));
  EXPECT_EQ(archiveStateStore().pendingCount("file copy@" + std::to_string(runState().runStartTime.time_since_epoch().count())), 2);
  EXPECT_TRUE(destinations::settleCopiedFiles());
  EXPECT_TRUE(bitCleared());
  EXPECT_FALSE(archiveStateStore().archiveBitSet(second));
  EXPECT_TRUE(destinations::settleCopiedFiles()) << "nothing left to settle";

  // The medium that holds the copies is gone before they were settled: nothing is committed, and
  // the failure is reported.
  writeFile(file, "Dear Anna, changed");
  EXPECT_TRUE(Copy_Now(file));
  fs::remove_all(dest);
  EXPECT_FALSE(destinations::settleCopiedFiles());
  EXPECT_FALSE(bitCleared());
  EXPECT_EQ(reportsOf("settleCopiedFiles of Formular frmMain_Strovia"), 2) << "the cause, and how many";
  EXPECT_NE(form->RtbNews1.Text().find("1 copied file could not be made safe on the disk"), std::string::npos);
  EXPECT_TRUE(runState().deliveryFailed);
}

TEST_F(FileCopy, ACopyKeepsTheSourcesPermissionBitsWhileTheProgramsOwnFilesStayPrivate) {
  const std::string script = sourceFile("bin/tool.sh", "#!/bin/sh\necho hi\n");
  struct Case {
    fs::perms source;
    fs::perms copy;
  } cases[] = {
      {fs::perms(0755), fs::perms(0755)},
      {fs::perms(0644), fs::perms(0644)},
      {fs::perms(04750), fs::perms(0750)},  // set-user-ID is masked off
  };
  for (const Case& c : cases) {
    fs::permissions(script, c.source);
    ASSERT_TRUE(Copy_Now(script));
    EXPECT_EQ(fs::status(dest + script).permissions(), c.copy) << std::oct << static_cast<int>(c.source);
  }
  makePart(kPartName, file);
  ASSERT_TRUE(destinations::Zip_Copy(true, true));
  EXPECT_EQ(fs::status(dest + "/" + kPartName).permissions(), fs::perms(0600)) << "an archive stays 0600";
}

// The copy takes the file's status that the walk handed over, once and only for that file:
// a file changed after the walk read it is copied, but keeps its archive bit for the next run.
TEST_F(FileCopy, AFileChangedAfterTheWalkReadItKeepsItsArchiveBit) {
  // As the walk does: the attributes' status is handed over with the file.
  const auto walk = [](const std::string& path) {
    std::optional<struct stat> status;
    A_Strovia_Sub::GetAttributes(path, &status);
    engine::runState().handOverStatus(path, status);
  };
  walk(file);
  writeFile(file, "Dear Anna, with a postscript");
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_TRUE(destinations::settleCopiedFiles());
  EXPECT_EQ(readFile(structuredTarget()), "Dear Anna, with a postscript");
  EXPECT_FALSE(bitCleared()) << "the walk's status no longer matches the file";
  EXPECT_FALSE(engine::runState().takeWalkedStatus(file)) << "handed over once";

  // Another file's look-up is not taken for this one; without a look-up the file is read now.
  const std::string other = sourceFile("docs/other.txt", "Dear Ben");
  walk(other);
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_TRUE(destinations::settleCopiedFiles());
  EXPECT_TRUE(bitCleared());
  EXPECT_TRUE(engine::runState().takeWalkedStatus(other));
}

// The missing levels of a target folder are made, however deep; a level that is a file fails the
// copy with a report, and nothing is written.
TEST_F(FileCopy, MissingLevelsOfTheTargetFolderAreMadeAndALevelThatIsAFileFailsTheCopy) {
  const std::string deep = sourceFile("docs/a/b/c/deep.txt", "Dear Dora");
  const std::string blocked = sourceFile("docs/x/y/blocked.txt", "Dear Emil");
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_TRUE(Copy_Now(deep)) << "three levels below the last made folder";
  EXPECT_EQ(readFile(dest + deep), "Dear Dora");
  writeFile(dest + fs::path(blocked).parent_path().parent_path().string(), "a file where a folder belongs");
  EXPECT_FALSE(Copy_Now(blocked));
  EXPECT_FALSE(fs::exists(dest + blocked));
  EXPECT_GE(reportsOf("Copy_Now of Formular frmMain_Strovia"), 1);
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");
}

// A folder that the copy makes for a source folder gives group and others no more than the source
// folder does (the owner always has full rights in it); a folder the run copies into that gives
// them more is narrowed, one that gives them less stays so, and the destination folder itself is
// never changed.
TEST_F(FileCopy, TheCopysFoldersGiveOtherUsersNoMoreThanTheirSourceFolders) {
  struct Case {
    const char* folder;
    unsigned source;
    std::optional<unsigned> existingCopy;  // the copy's folder before the run, if there was one
    unsigned copy;
  };
  const Case cases[] = {
      {"private", 0700, std::nullopt, 0700},
      {"shared", 0755, std::nullopt, 0755},
      {"team", 0770, std::nullopt, 0770},
      {"read only", 0555, std::nullopt, 0755},
      {"shared by all, sticky", 01777, std::nullopt, 01777},  // others may not remove each other's files
      {"widened earlier", 0750, 0777, 0750},
      {"narrower copy", 0755, 0700, 0700},
  };
  fs::permissions(dest, fs::perms(0777));
  for (const Case& c : cases) {
    const std::string copied = sourceFile(std::string("docs/") + c.folder + "/file.txt", c.folder);
    if (c.existingCopy) {
      fs::create_directories(dest + fs::path(copied).parent_path().string());
      fs::permissions(dest + fs::path(copied).parent_path().string(), fs::perms(*c.existingCopy));
    }
    fs::permissions(fs::path(copied).parent_path(), fs::perms(c.source));
    ASSERT_TRUE(Copy_Now(copied)) << c.folder;
    EXPECT_EQ(static_cast<unsigned>(fs::status(dest + fs::path(copied).parent_path().string()).permissions()), c.copy)
        << c.folder << std::oct << ": 0" << c.copy;
    EXPECT_EQ(readFile(dest + copied), c.folder);
    fs::permissions(fs::path(copied).parent_path(), fs::perms(0755));
  }
  EXPECT_EQ(fs::status(dest).permissions(), fs::perms(0777)) << "the destination folder is the user's choice";
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 0);
}

// The run makes a target folder once, for its first copy; one removed while the run goes on is
// made again for the next copy into it.
TEST_F(FileCopy, ATargetFolderRemovedDuringTheRunIsMadeAgain) {
  const std::string second = sourceFile("docs/second.txt", "Dear Ben");
  const std::string third = sourceFile("docs/third.txt", "Dear Cleo");
  EXPECT_TRUE(Copy_Now(file));
  fs::remove_all(dest + "/" + fs::path(file).relative_path().begin()->string());
  EXPECT_TRUE(Copy_Now(second));
  EXPECT_TRUE(Copy_Now(third));
  EXPECT_EQ(readFile(dest + second), "Dear Ben");
  EXPECT_EQ(readFile(dest + third), "Dear Cleo");
  EXPECT_EQ(form->txtTotalFiles.Text(), "3");
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 0);
}

// The destination's medium is unplugged between two copies into one folder: its mount point is
// an empty folder of another file system then, and the copy must not make its folders there.
// (The destination is a link to a folder on the memory file system, later pointed at a folder of
// the disk, which has another device.)
TEST_F(FileCopy, AfterTheMediumIsGoneTheTargetFolderIsNotMadeInItsEmptyMountPoint) {
  const fs::path medium = fs::path("/dev/shm") / ("strovia-medium-" + std::to_string(::getpid()));
  const fs::path emptyMountPoint = fs::path(dest).parent_path() / "empty-mount-point";
  struct stat shm {}, disk {};
  fs::create_directories(medium);
  fs::create_directories(emptyMountPoint);
  if (::stat(medium.c_str(), &shm) != 0 || ::stat(emptyMountPoint.c_str(), &disk) != 0 || shm.st_dev == disk.st_dev) {
    fs::remove_all(medium);
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  }
  fs::remove_all(dest);
  fs::create_directory_symlink(medium, dest);
  const std::string second = sourceFile("docs/second.txt", "Dear Ben");
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_EQ(readFile(dest + file), "Dear Anna");

  fs::remove(dest);
  fs::create_directory_symlink(emptyMountPoint, dest);
  EXPECT_FALSE(Copy_Now(second));
  EXPECT_TRUE(namesIn(emptyMountPoint.string()).empty()) << "nothing lands in the empty mount point";
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 1);
  EXPECT_EQ(form->txtTotalFiles.Text(), "1");
  fs::remove_all(medium);
}

// Without the folder structure every file lands in the destination folder under its name; a file
// of a name that the run's first file holds is not handed to the copy (engine/flat_names.h).
TEST_F(FileCopy, FlatEveryFileLandsInTheDestinationFolderAndANamesakeIsNotCopied) {
  form->chkInclSubDirStruct.setValue(0);
  form->cmbBackupTypes.setListIndex(3);
  form->Copy_Now = [](const std::string& copied) { return Copy_Now(copied); };
  runState().flatNames.start(true, nullptr);  // as the run's walk begins
  const std::string namesake = sourceFile("other/letter.txt", "Dear Ben");
  EXPECT_TRUE(engine::CopyByBackupType(file));
  EXPECT_FALSE(engine::CopyByBackupType(namesake));
  EXPECT_EQ(namesIn(dest), std::vector<std::string>{"letter.txt"});
  EXPECT_EQ(readFile(dest + "/letter.txt"), "Dear Anna");
  EXPECT_EQ(form->txtTotalFiles.Text(), "1");
  EXPECT_EQ(engine::filesNotBackedUp(), 1);
  EXPECT_NE(form->RtbNews1.Text().find("is held by " + file), std::string::npos) << form->RtbNews1.Text();
}

TEST_F(FileCopy, AnExistingCopyIsReplacedWithoutAQuestion) {
  writeFile(structuredTarget(), "an older letter that was longer");
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_EQ(readFile(structuredTarget()), "Dear Anna");
  EXPECT_TRUE(ui.boxes().empty());
}

// A copy that fails: the older copy stays, the file is not counted and keeps its archive bit.
TEST_F(FileCopy, AFailedCopyIsReportedNotCountedAndKeepsItsArchiveBit) {
  for (fileio::Operation operation : {fileio::Operation::Read, fileio::Operation::Write, fileio::Operation::Rename}) {
    SCOPED_TRACE(static_cast<int>(operation));
    writeFile(structuredTarget(), "an older letter");
    bool copied = true;
    {
      FailingIo failing(operation, 1);
      copied = Copy_Now(file);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(readFile(structuredTarget()), "an older letter");
    EXPECT_EQ(namesIn(fs::path(structuredTarget()).parent_path().string()), std::vector<std::string>{"letter.txt"});
    EXPECT_EQ(form->txtTotalFiles.Text(), "0");
    EXPECT_DOUBLE_EQ(runState().TotalUncompressed, 0.0);
    EXPECT_FALSE(bitCleared());
    EXPECT_NE(form->RtbNews1.Text().find("text 352"), std::string::npos);
  }
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 3);
}

// A file written while it is copied (a change forced between the copy's open of it and its end):
// one change is copied again, whole and with the new file's time; a file that changes during that
// copy too is named, not copied and not counted, and its older copy stays byte for byte; a file
// replaced by a rename is no change, as the copy of the file that was opened is whole.
TEST_F(FileCopy, ASourceChangedWhileItIsCopiedIsCopiedAgainOrNamedAndLeftAsItWas) {
  const std::string anew = "Dear Anna, this letter was written anew";
  struct Case {
    SourceChange change;
    bool copied;
    std::string copy;
  } cases[] = {
      {SourceChange::Once, true, anew},
      {SourceChange::EveryRead, false, "an older letter"},
      {SourceChange::ReplacedByRename, true, "Dear Anna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    writeFile(file, "Dear Anna");
    writeFile(structuredTarget(), "an older letter");
    const int countedBefore = std::stoi(form->txtTotalFiles.Text());
    form->RtbNews1.setText("");
    setModificationTime(file, platform::fromLocalTime(1999, 12, 24, 18));
    bool copied = false;
    {
      ChangingSource changing(file, c.change, anew);
      copied = Copy_Now(file);
      EXPECT_GE(changing.changes(), 1);
    }
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(readFile(structuredTarget()), c.copy);
    EXPECT_EQ(namesIn(fs::path(structuredTarget()).parent_path().string()), std::vector<std::string>{"letter.txt"});
    EXPECT_EQ(std::stoi(form->txtTotalFiles.Text()), countedBefore + (c.copied ? 1 : 0)) << "counted when copied";
    const bool named = form->RtbNews1.Text().find("changed while it was copied") != std::string::npos;
    EXPECT_EQ(named, !c.copied);
    if (c.copied) {
      const auto copiedFrom = c.change == SourceChange::Once ? changedTime(1) : platform::fromLocalTime(1999, 12, 24, 18);
      EXPECT_EQ(fs::last_write_time(structuredTarget()), fs::file_time_type::clock::from_sys(copiedFrom))
          << "the time of the file that was copied";
    }
  }
  const auto log = logLines();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [&](const std::string& line) {
                            return line.find("changed while it was copied: " + file) != std::string::npos;
                          }),
            1);
}

// A copy that replaces an older copy is flushed to the disk before its rename, so that a power cut
// cannot leave an empty file in place of a good one; a copy under a new name is not. Every flush
// fails here.
TEST_F(FileCopy, OnlyACopyThatReplacesAnOlderOneIsFlushedBeforeItsRename) {
  FailingIo flushes(fileio::Operation::FileSync, 0);
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_EQ(flushes.count(), 0);
  writeFile(file, "Dear Anna, changed");
  EXPECT_FALSE(Copy_Now(file));
  EXPECT_EQ(flushes.count(), 1);
  EXPECT_EQ(readFile(structuredTarget()), "Dear Anna");
}

TEST_F(FileCopy, WithoutResetArchiveBitTheBitStays) {
  engine::runState().resetArchiveBit = false;
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_FALSE(bitCleared());
  engine::runState().resetArchiveBit = true;
  engine::runState().ArchiveBitSet = false;  // not set: nothing to clear
  EXPECT_TRUE(Copy_Now(file));
  EXPECT_FALSE(bitCleared());
}

TEST_F(FileCopy, AFileLargerThanAnEmptyMediumIsSkippedWithoutAskingForMedia) {
  probe.add("/", disk(5, 5));  // a medium of 5 bytes
  runState().g_MediaFreeSpace = 5;
  EXPECT_FALSE(Copy_Now(file));
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  EXPECT_NE(form->RtbNews1.Text().find("text 353"), std::string::npos);
  EXPECT_EQ(reportsOf("Copy_Now of Formular frmMain_Strovia"), 1);
  EXPECT_FALSE(bitCleared());
}

TEST_F(FileCopy, TooLittleRoomAsksForANewMediumFirst) {
  runState().g_MediaFreeSpace = 3;  // what the last file left
  ui.answerNextBox(platform::vbOK);
  EXPECT_TRUE(Copy_Now(file));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "qvz Strovia XP");
  EXPECT_EQ(readFile(structuredTarget()), "Dear Anna");
}

TEST_F(FileCopy, IntoTheDiscImageUnderItsFolderTheBitClearedOnceTheDiscIsBurnt) {
  form->chkUseCDRecorder.setValue(1);
  FakeRecorder recorder;
  const std::string second = sourceFile("docs/second.txt", "Dear Ben");
  recorder.room = 1500;  // the disc holds one file
  ui.answerNextBox(platform::vbOK);  // the next disc

  EXPECT_TRUE(Copy_Now(file));
  EXPECT_FALSE(bitCleared());  // in the image, not on a disc yet
  EXPECT_TRUE(Copy_Now(second));

  const std::string folder = fs::path(file).parent_path().relative_path().string();
  ASSERT_EQ(recorder.discs.size(), 1u);
  EXPECT_EQ(recorder.discs[0], std::vector<std::string>{folder + "|letter.txt"});
  EXPECT_EQ(recorder.image, std::vector<std::string>{folder + "|second.txt"});
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 308"});
  EXPECT_EQ(recorder.discsOpened, 1);
  EXPECT_TRUE(bitCleared());
  EXPECT_TRUE(archiveStateStore().archiveBitSet(second));
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");

  EXPECT_TRUE(destinations::burnDisc());
  EXPECT_FALSE(archiveStateStore().archiveBitSet(second));
}

TEST_F(FileCopy, CancelAtAFullDiscLeavesTheFileUncopiedWithItsBit) {
  form->chkUseCDRecorder.setValue(1);
  form->chkInclSubDirStruct.setValue(0);
  FakeRecorder recorder;
  recorder.image = {"|earlier.txt"};
  recorder.room = 1500;
  ui.answerNextBox(platform::vbCancel);
  EXPECT_FALSE(Copy_Now(file));
  EXPECT_EQ(recorder.discs, std::vector<std::vector<std::string>>{{"|earlier.txt"}});
  EXPECT_TRUE(recorder.image.empty());
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  EXPECT_FALSE(bitCleared());
}

TEST_F(FileCopy, AFileLargerThanAnEmptyDiscIsSkippedAfterOneNewDisc) {
  form->chkUseCDRecorder.setValue(1);
  FakeRecorder recorder;
  recorder.room = 500;
  ui.answerNextBox(platform::vbOK);
  EXPECT_FALSE(Copy_Now(file));
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 308"});
  EXPECT_TRUE(recorder.discs.empty());
  EXPECT_NE(form->RtbNews1.Text().find("text 353"), std::string::npos);
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
}

TEST_F(FileCopy, CopyTargets) {
  struct Case {
    const char* file;
    bool keepStructure;
    bool recorder;
    const char* target;
  } cases[] = {
      {"/home/anna/a.txt", true, false, "/media/save/home/anna/a.txt"},
      {"/home/anna/a.txt", false, false, "/media/save/a.txt"},
      {"/mnt/nas/share/b.doc", true, false, "/media/save/mnt/nas/share/b.doc"},
      {"/home/anna/../ben/c.txt", true, false, "/media/save/home/ben/c.txt"},
      {"/home/anna/./c.txt", true, false, "/media/save/home/anna/c.txt"},
      {"/home//anna/c.txt", true, false, "/media/save/home/anna/c.txt"},
      {"/home/.anna/..c.txt", true, false, "/media/save/home/.anna/..c.txt"},
      {"/home/anna/../../../../etc/passwd", true, false, "/media/save/etc/passwd"},
      {"/home/anna/../ben/c.txt", true, true, "home/ben/c.txt"},
      {"/top.txt", true, false, "/media/save/top.txt"},
      {"/home/anna/a.txt", true, true, "home/anna/a.txt"},
      {"/home/anna/a.txt", false, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copyTarget(c.file, "/media/save", c.keepStructure, c.recorder), c.target) << c.file;
  }
  EXPECT_EQ(copyTarget("/home/anna/a.txt", "/media/save/", true, false), "/media/save/home/anna/a.txt");
  EXPECT_THROW(copyTarget("../outside.txt", "/media/save", true, false), Error);
}

// The first copy of a run into a folder removes there the staged copies that a killed run left:
// marked, older than the run's start and not locked. A copy still under way in another run (its
// lock held), the user's own hidden files, staged copies of the older unmarked form and folders
// the run does not copy into keep theirs.
TEST_F(FileCopy, TheFirstCopyIntoAFolderRemovesTheStagedCopiesAKilledRunLeft) {
  const fs::path folder = fs::path(structuredTarget()).parent_path();
  const auto put = [](const fs::path& path) { writeFile(path, "left: " + path.filename().string()); };
  for (const char* name : {".letter.txt.strovia-sync-Kill01", ".notes.doc.strovia-sync-Kill02",
                           ".live.txt.strovia-sync-Live01", ".letter.txt.abcdef", ".letter.txt.Q7wZ3k"}) {
    put(folder / name);
  }
  fs::create_directories(folder / ".album.strovia-sync-Dir001");
  put(fs::path(dest) / "elsewhere/.x.strovia-sync-Kill03");
  const int live = ::open((folder / ".live.txt.strovia-sync-Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
  runState().leftoverCutOff = leftoverCutOff();  // the run starts

  EXPECT_TRUE(Copy_Now(file));
  writeFile(file, "Dear Anna, once more");
  put(folder / ".letter.txt.strovia-sync-Kill04");  // left after the run's first copy there
  EXPECT_TRUE(Copy_Now(file));
  ::close(live);

  EXPECT_EQ(namesIn(folder.string()),
            (std::vector<std::string>{".album.strovia-sync-Dir001", ".letter.txt.Q7wZ3k", ".letter.txt.abcdef",
                                      ".letter.txt.strovia-sync-Kill04", ".live.txt.strovia-sync-Live01", "letter.txt"}));
  EXPECT_EQ(readFile(folder / ".letter.txt.abcdef"), "left: .letter.txt.abcdef");
  EXPECT_EQ(readFile(structuredTarget()), "Dear Anna, once more");
  EXPECT_TRUE(fs::exists(fs::path(dest) / "elsewhere/.x.strovia-sync-Kill03"));
  EXPECT_EQ(runState().filesNotBackedUp, 0);
}

// Every way a copy can fail counts the file as not backed up with its reason (the run then fails,
// saying how many and why), leaves no staged copy and keeps the older copy and the archive bit. A
// file that went away, or is no regular file any more, since the walk found it is only reported,
// as in ZIP mode: nothing of the user's was there to copy.
struct NotCopiedCase {
  const char* name;
  // Makes the copy fail; what it returns lives while Copy_Now runs.
  std::function<std::shared_ptr<void>(const std::string& file, const std::string& target)> fail;
  bool counted;
  const char* reason;
};

class AFileNotCopied : public FileCopy, public ::testing::WithParamInterface<NotCopiedCase> {};

TEST_P(AFileNotCopied, IsCountedWithItsReasonUnlessItsSourceIsGone) {
  const NotCopiedCase& c = GetParam();
  writeFile(structuredTarget(), "an older letter");
  bool copied = false;
  {
    const std::shared_ptr<void> failing = c.fail(file, structuredTarget());
    copied = Copy_Now(file);
  }
  EXPECT_EQ(copied, !c.counted);
  EXPECT_EQ(runState().filesNotBackedUp, c.counted ? 1 : 0);
  if (c.counted) {
    EXPECT_EQ(runState().firstNotBackedUp.rfind(file + ": ", 0), 0u) << runState().firstNotBackedUp;
    EXPECT_NE(runState().firstNotBackedUp.find(c.reason), std::string::npos) << runState().firstNotBackedUp;
    EXPECT_FALSE(bitCleared());
  }
  EXPECT_EQ(readFile(structuredTarget()), "an older letter");
  EXPECT_EQ(namesIn(fs::path(structuredTarget()).parent_path().string()), std::vector<std::string>{"letter.txt"});
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  const auto log = logLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(file) != std::string::npos; }))
      << "the error log names the file";
}

std::shared_ptr<void> failing(fileio::Operation operation, int error) {
  return std::make_shared<FailingIo>(operation, 1, error);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, AFileNotCopied,
    ::testing::Values(
        NotCopiedCase{"Unreadable", [](const std::string&, const std::string&) { return failing(fileio::Operation::Read, EIO); },
                      true, "Input/output error"},
        NotCopiedCase{"DestinationFull",
                      [](const std::string&, const std::string&) { return failing(fileio::Operation::Write, ENOSPC); }, true,
                      "No space left on device"},
        NotCopiedCase{"RenameRefused",
                      [](const std::string&, const std::string&) { return failing(fileio::Operation::Rename, EACCES); }, true,
                      "Permission denied"},
        NotCopiedCase{"ChangedDuringEachCopy",
                      [](const std::string& file, const std::string&) {
                        return std::make_shared<ChangingSource>(file, SourceChange::EveryRead, "Dear Anna, written anew");
                      },
                      true, "changed while it was copied"},
        NotCopiedCase{"TargetFolderNotWritable",
                      [](const std::string&, const std::string& target) {
                        // The target's folder is a file: nothing can be written there.
                        const fs::path folder = fs::path(target).parent_path();
                        fs::remove_all(folder);
                        writeFile(folder, "a file where the folder should be");
                        return std::shared_ptr<void>(nullptr, [folder](void*) {
                          fs::remove(folder);
                          writeFile(folder / "letter.txt", "an older letter");
                        });
                      },
                      true, "text 352"},
        NotCopiedCase{"Vanished",
                      [](const std::string& file, const std::string&) {
                        fs::remove(file);
                        return std::shared_ptr<void>();
                      },
                      false, ""},
        NotCopiedCase{"NowAFifo",
                      [](const std::string& file, const std::string&) {
                        fs::remove(file);
                        ::mkfifo(file.c_str(), 0600);
                        return std::shared_ptr<void>();
                      },
                      false, ""}),
    [](const ::testing::TestParamInfo<NotCopiedCase>& info) { return std::string(info.param.name); });

TEST_F(FileCopy, TheStopButtonRaisesTheStopFlag) {
  runState().g_StopRequested = false;
  destinations::cmdCancelBackUp_Click();
  EXPECT_TRUE(runState().g_StopRequested);
}

}  // namespace
