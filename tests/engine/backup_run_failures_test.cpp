// A run in which a chosen file was not backed up ends as failed, says how many and why, keeps the
// file's archive bit and its reference date, and the next run takes exactly that file again; a run
// whose files the filters all leave out says so. Real files, the real ZIP component and
// archive-state store; the fault injected where it happens.

#include "engine/backup_run_fixture.h"

#include "common/date_text.h"
#include "common/ini_file.h"
#include "destinations/archive_delivery.h"
#include "destinations/file_copy.h"
#include "engine/files_not_backed_up.h"
#include "engine/run_end.h"
#include "engine/run_log.h"
#include "platform/zip/compressed_ahead.h"
#include "platform/zip/compression_workers.h"
#include "profiles/mask_tables.h"
#include "support/compression_threads.h"
#include "support/failing_io.h"
#include "support/too_long_path.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::runState;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BackupRunFailures : public TwoFileRunTest {
 protected:
  // `fault` runs just before `second` is added (the second add of the run), and the object it
  // returns lives until the writer puts that file's line on top of the news box.
  void faultOnSecond(std::function<std::shared_ptr<void>()> fault) {
    faultWatch_ = beforeEachAdd([this, fault](int adds) {
      if (adds == 2) activeFault_ = fault();
    });
    lineWatch_ = form->RtbNews1.watch([this](const controls::Change& change) {
      if (change.prop == controls::Prop::Text && activeFault_) {
        activeFault_.reset();
        faultWatch_.reset();
        lineWatch_.reset();
      }
    });
  }

  controls::Observable::Subscription faultWatch_;
  controls::Observable::Subscription lineWatch_;
  std::shared_ptr<void> activeFault_;

  bool logNames(const std::string& text) const {
    for (const auto& line : logLines())
      if (contains(line, text)) return true;
    return false;
  }
};

struct AddFault {
  const char* name;
  std::function<std::shared_ptr<void>(const fs::path& file)> inject;
  bool counted;
  const char* reason;
  // The second file is larger than what the workers compress ahead, so none of them reads it
  // before the fault: a fault to the file's name (deleted, made a folder) then meets the add,
  // every time. A file deleted after it was read ahead has its own case below.
  bool notReadAhead = false;
};

class AFileThatCouldNotBeAdded : public BackupRunFailures, public ::testing::WithParamInterface<AddFault> {};

// Counted only when the file was there to be read: the archive or the read failed.
TEST_P(AFileThatCouldNotBeAdded, IsLoggedWithItsReasonAndFailsTheRunWhenCounted) {
  const AddFault& fault = GetParam();
  if (fault.notReadAhead) writeFile(second, std::string(platform::zip::CompressedAhead::kLargestFile + 1, 'b'));
  faultOnSecond([&] { return fault.inject(second); });
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_TRUE(logNames(second.string() + ": ")) << "an error-log line names the file";
  EXPECT_TRUE(logNames(fault.reason)) << "and the operating system's reason";
  EXPECT_TRUE(contains(readFile(destination / (std::string(kPart1) + ".log")), engine::lockedFileLine(second.string())));
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(first.string())) << "the delivered file keeps its clear";
  if (!fault.counted) {
    EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
    return;
  }
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(statistic("lblLastBackupDate"), "") << "the reference date stays";
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(second.string()));
  EXPECT_TRUE(logNames("1 chosen file was not backed up (the first: " + second.string() + ": "))
      << "the run's count and first reason";

  // The next run takes exactly the file that was not backed up.
  ASSERT_FALSE(activeFault_);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart2), std::vector<std::string>{memberName(second)});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AFileThatCouldNotBeAdded,
    ::testing::Values(
        AddFault{"TemporaryDiskFull",
                 [](const fs::path&) { return std::make_shared<FailingIo>(fileio::Operation::Write, 1, ENOSPC); },
                 true, "No space left on device"},
        AddFault{"SourceUnreadable",
                 [](const fs::path&) { return std::make_shared<FailingIo>(fileio::Operation::Read, 1, EIO); }, true,
                 "Input/output error"},
        AddFault{"SourceVanished",
                 [](const fs::path& file) {
                   fs::remove(file);
                   return std::shared_ptr<void>();
                 },
                 false, "File not found", true},
        // Cut short by another program after the add opened it, at each of its reads: each of the
        // add's two reads of the file finds it shorter.
        AddFault{"SourceBecameShorterWhileRead",
                 [](const fs::path& file) {
                   // Larger than what is compressed ahead: the add reads it itself.
                   writeFile(file, std::string(3 << 20, 'b'));
                   auto cuts = std::make_shared<int>(0);
                   fileio::setFaultHook([file, cuts](fileio::Operation operation) {
                     if (operation == fileio::Operation::Read) {
                       ++*cuts;
                       fs::resize_file(file, fs::file_size(file) / 2);
                     }
                     return 0;
                   });
                   return std::shared_ptr<void>(cuts.get(), [cuts](void*) { fileio::setFaultHook(nullptr); });
                 },
                 true, "The file changed while it was read, and again when it was read once more"},
        AddFault{"SourceBecameAFolder",
                 [](const fs::path& file) {
                   fs::remove(file);
                   fs::create_directory(file);
                   return std::shared_ptr<void>();
                 },
                 false, "Not a regular file", true}),
    [](const ::testing::TestParamInfo<AddFault>& info) { return std::string(info.param.name); });

// A file deleted after the workers read it ahead and before its add: its data is not taken, as its
// name no longer names what was read; the add then finds no file and leaves it out as one deleted
// before its add (logged, not counted), the run complete.
TEST_F(BackupRunFailures, AFileDeletedAfterItWasReadAheadIsLeftOutAsOneDeletedBeforeItsAdd) {
  const CompressionThreads threads;  // also on one processor, which compresses nothing ahead
  bool readAhead = false;
  const auto deleting = beforeEachAdd([&](int adds) {
    // Both files were named to the workers before the first add.
    if (adds == 1) readAhead = engine::runState().Zip->Files.WaitUntilCompressedAhead(2);
    if (adds == 2) fs::remove(second);
  });
  tick(docs);
  form->cmdBackUpNow();

  ASSERT_TRUE(readAhead) << "the workers read both files ahead";
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart1), std::vector<std::string>{memberName(first)});
  EXPECT_TRUE(logNames(second.string() + ": File not found"));
}

// "Current archive" names the part being written while the run goes on; once a stopped or failed
// run has ended, it names the last part the run delivered, or nothing when it delivered none.
enum class PartEnd { Stopped, NotDelivered };

struct CurrentArchiveCase {
  const char* name;
  int filesPerPart;
  int storedWhen;  // the part ends this way once this many files are stored
  PartEnd end;
  const char* lastDelivered;  // "" for none
};

class TheCurrentArchiveAfterTheRun : public BackupRunFailures,
                                     public ::testing::WithParamInterface<CurrentArchiveCase> {};

TEST_P(TheCurrentArchiveAfterTheRun, NamesTheLastPartTheRunDelivered) {
  const CurrentArchiveCase& c = GetParam();
  g_RunMode = false;
  form->txtMaxFiles.setText(std::to_string(c.filesPerPart));
  std::optional<FailingIo> renames;  // every rename fails: no copy is put under its name
  form->Zip_Copy = [&](bool cleanTemp, bool burnNow) {
    const bool delivered = destinations::Zip_Copy(cleanTemp, burnNow);
    renames.reset();
    return delivered;
  };
  std::string whileWritten;
  // The run's count of files stored reaches `storedWhen`.
  const auto ending = form->txtTotalFiles.watch([&](const controls::Change& change) {
    if (change.prop != controls::Prop::Text || form->txtTotalFiles.Text() != std::to_string(c.storedWhen)) return;
    whileWritten = form->txtZipArchive.Text();
    if (c.end == PartEnd::Stopped) {
      form->tbTools_ButtonClick(form->tbTools.Buttons("Stop"));
    } else {
      renames.emplace(fileio::Operation::Rename, 0);
    }
  });
  tick(docs);
  form->cmdBackUpNow();

  const fs::path ended = destination / (c.storedWhen == 1 ? kPart1 : kPart2);
  EXPECT_EQ(whileWritten, ended.string()) << "while it is written";
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_EQ(form->txtNews.Text().rfind(c.end == PartEnd::Stopped ? "text 120" : "text 362", 0), 0u) << form->txtNews.Text();
  const std::string last = *c.lastDelivered == '\0' ? "" : (destination / c.lastDelivered).string();
  EXPECT_EQ(form->txtZipArchive.Text(), last);
  if (!last.empty()) {
    EXPECT_TRUE(fs::is_regular_file(last));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TheCurrentArchiveAfterTheRun,
    ::testing::Values(CurrentArchiveCase{"StoppedInTheSecondPart", 1, 2, PartEnd::Stopped, kPart1},
                      CurrentArchiveCase{"StoppedInTheFirstPart", 10000, 1, PartEnd::Stopped, ""},
                      CurrentArchiveCase{"SecondPartNotDelivered", 1, 2, PartEnd::NotDelivered, kPart1},
                      CurrentArchiveCase{"OnlyPartNotDelivered", 10000, 1, PartEnd::NotDelivered, ""}),
    [](const ::testing::TestParamInfo<CurrentArchiveCase>& info) { return std::string(info.param.name); });

// The destination folder cannot be flushed after the part and its run log were renamed into it:
// the run fails naming the folder and the reason, keeps its reference date, and the next run
// takes the part's files again.
TEST_F(BackupRunFailures, APartWhoseFolderCouldNotBeFlushedLeavesItsFilesToTheNextRun) {
  form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  tick(docs);
  {
    FailingIo flush(fileio::Operation::FolderSync, 1, EIO);
    form->cmdBackUpNow();
  }
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
  EXPECT_TRUE(logNames("the folder " + destination.string() + " could not be flushed to the disk"));
  EXPECT_TRUE(logNames("Input/output error"));
  EXPECT_EQ(statistic("lblLastBackupDate"), "") << "the reference date stays";
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(first.string()));
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(second.string()));

  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart2), (std::vector<std::string>{memberName(first), memberName(second)}));
}

// SQLite's writes fail as on a full file system while it lives: the unix file system layer's write
// calls are replaced through SQLite's own seam for them (a name it does not use is left alone).
class SQLiteFileSystemFull {
 public:
  SQLiteFileSystemFull() : vfs_(sqlite3_vfs_find(nullptr)) {
    set("write", reinterpret_cast<sqlite3_syscall_ptr>(&full));
    set("pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&fullAt));
    set("pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&fullAt64));
  }
  ~SQLiteFileSystemFull() {
    // Back to the C library's calls.
    for (const char* name : {"write", "pwrite", "pwrite64"}) set(name, nullptr);
  }
  SQLiteFileSystemFull(const SQLiteFileSystemFull&) = delete;
  SQLiteFileSystemFull& operator=(const SQLiteFileSystemFull&) = delete;

 private:
  void set(const char* name, sqlite3_syscall_ptr call) { static_cast<void>(vfs_->xSetSystemCall(vfs_, name, call)); }
  static ssize_t full(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
  }
  static ssize_t fullAt(int, const void*, size_t, off_t) { return full(0, nullptr, 0); }
  static ssize_t fullAt64(int, const void*, size_t, off64_t) { return full(0, nullptr, 0); }
  sqlite3_vfs* vfs_;
};

// The file system under the record of backed-up files is full for the whole run: every file is
// delivered and the run completes, and the window's run news says in one line that the record was
// not updated, and why. (A record locked by another program is shown through the program binary,
// where each run opens the record afresh.)
TEST_F(BackupRunFailures, ARecordThatCannotBeWrittenIsSaidInTheWindowsRunNewsOfACompleteRun) {
  g_RunMode = false;
  form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  tick(docs);
  {
    SQLiteFileSystemFull full;
    form->cmdBackUpNow();
  }
  EXPECT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
  EXPECT_EQ(form->txtNews.Text().rfind("text 121 - ", 0), 0u) << form->txtNews.Text();
  const std::string line =
      "the record of backed-up files could not be updated: the next run takes these files again (" +
      engine::archiveStateFile() + ": database or disk is full)\r\n";
  EXPECT_TRUE(contains(form->txtNews.Text(), line)) << form->txtNews.Text();
  EXPECT_TRUE(contains(form->RtbNews1.Text(), line)) << form->RtbNews1.Text();
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(first.string())) << "the next run takes the file again";
}

TEST_F(BackupRunFailures, AFileTooLargeForAPartWhileSplittingIsOffFailsTheRunInTheWindowToo) {
  g_RunMode = false;
  const std::string before = form->lblLastBackupDate.Caption();
  form->txtMaxZIPsize.setText("0.05");
  writeFile(second, std::string(100000, 'x'));
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(form->txtNews.Text().rfind("text 362 - ", 0), 0u) << form->txtNews.Text();
  EXPECT_TRUE(contains(form->txtNews.Text(), "1 chosen file was not backed up (the first: " + second.string() +
                                                 ": too large for an archive part, and splitting is off)"))
      << form->txtNews.Text();
  EXPECT_EQ(form->lblLastBackupDate.Caption(), before);
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(second.string()));
}

// What the walk put on top of the news box decides whether the run delivers: a walk whose every
// file failed has their lines there and delivers its (empty) last part as any other walk does; a
// walk that put no line (a ticked file that is missing) shows the texts 116 to 119 and delivers
// nothing. Both runs fail and say how many files were not backed up.
struct OnlyFailedFiles {
  const char* name;
  bool unreadable;  // each file fails as it is read; otherwise the ticked file is missing
  bool added;
};

class AWalkOfOnlyFailedFiles : public BackupRunFailures, public ::testing::WithParamInterface<OnlyFailedFiles> {};

TEST_P(AWalkOfOnlyFailedFiles, DeliversExactlyWhenItPutALineOnTheNewsBox) {
  const OnlyFailedFiles& walk = GetParam();
  g_RunMode = false;
  std::vector<std::pair<bool, bool>> deliveries;
  form->Zip_Copy = [&](bool cleanTemp, bool lastPart) {
    deliveries.emplace_back(cleanTemp, lastPart);
    deliver();
    return true;
  };
  std::vector<std::string> newsTexts;
  const auto watching = form->RtbNews1.watch([&](const controls::Change& change) {
    if (change.prop == controls::Prop::Text) newsTexts.push_back(form->RtbNews1.Text());
  });
  // Every file fails as it is read: each read of the run fails.
  std::optional<FailingIo> unreadable;
  if (walk.unreadable) {
    unreadable.emplace(fileio::Operation::Read, 0, EIO);
    tick(docs);
  } else {
    tick(first);
    fs::remove(first);
  }
  form->cmdBackUpNow();

  EXPECT_EQ(runState().anythingAdded, walk.added);
  const bool noFilesNotice = std::any_of(newsTexts.begin(), newsTexts.end(), [](const std::string& text) {
    return text.rfind("text 116\r\n\r\ntext 117", 0) == 0;
  });
  EXPECT_EQ(noFilesNotice, !walk.added);
  if (walk.added) {
    EXPECT_EQ(deliveries, (std::vector<std::pair<bool, bool>>{{true, true}})) << "the last part is delivered";
  } else {
    EXPECT_TRUE(deliveries.empty());
  }
  EXPECT_EQ(runState().TotalFiles, 0);
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  const std::string notBackedUp = walk.unreadable ? "2 chosen files were not backed up" : "1 chosen file was not backed up";
  EXPECT_EQ(form->txtNews.Text().rfind("text 362 - ", 0), 0u) << form->txtNews.Text();
  EXPECT_TRUE(contains(form->txtNews.Text(), notBackedUp)) << form->txtNews.Text();
}

INSTANTIATE_TEST_SUITE_P(Walks, AWalkOfOnlyFailedFiles,
                         ::testing::Values(OnlyFailedFiles{"UnreadableFiles", true, true},
                                           OnlyFailedFiles{"AMissingTickedFile", false, false}),
                         [](const ::testing::TestParamInfo<OnlyFailedFiles>& info) { return std::string(info.param.name); });

TEST_F(BackupRunFailures, TheTemporaryFolderRemovedBetweenTwoFilesFailsTheRun) {
  form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  faultOnSecond([this] {
    fs::remove_all(temp);
    return std::shared_ptr<void>();
  });
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_FALSE(fs::exists(destination / kPart1)) << "the part went with the folder";
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(first.string()));
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(second.string()));
  int said = 0;
  for (const auto& line : logLines()) said += contains(line, "is missing from the temporary folder") ? 1 : 0;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(statistic("lblLastBackupDate"), "");
}

// A machine that will not start another thread (a process or memory limit): the run compresses
// on its own thread, backs up every file and says so once in the error log.
TEST_F(BackupRunFailures, ARunThatGetsNoCompressionThreadCompressesOnItsOwnAndSaysSoOnce) {
  const CompressionThreads threads;  // also on one processor, which asks for none
  platform::zip::setThreadStarter([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  tick(docs);
  form->cmdBackUpNow();
  platform::zip::setThreadStarter(nullptr);

  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  std::vector<std::string> stored = members(destination / kPart1);
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{memberName(first), memberName(second)}));
  int said = 0;
  for (const auto& line : logLines()) said += contains(line, "compression threads could be started") ? 1 : 0;
  EXPECT_EQ(said, 1);
}

// A File copy run counts each file it could not copy, with its reason, as a ZIP run counts what it
// could not store: one unreadable file of two is one file not backed up, two are two; the run fails
// with that line and keeps its reference date.
TEST_F(BackupRunFailures, AFileCopyRunCountsEachFileItCouldNotCopy) {
  form->optBuMode(forms::kModeFileCopy).setValue(true);
  form->chkInclSubDirStruct.setValue(1);
  form->Copy_Now = [](const std::string& file) { return destinations::Copy_Now(file); };
  const std::string before = form->lblLastBackupDate.Caption();
  // Every read first: both files keep their archive bits for the second run.
  for (const int failingReads : {2, 1}) {
    SCOPED_TRACE(failingReads);
    fs::remove_all(destination);
    fs::create_directories(destination);
    {
      // The first read, or every read, of a copy fails.
      FailingIo unreadable(fileio::Operation::Read, failingReads == 1 ? 1 : 0, EIO);
      tick(docs);
      form->cmdBackUpNow();
    }
    EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
    EXPECT_EQ(runState().filesNotBackedUp, failingReads);
    const std::string line = failingReads == 1 ? "1 chosen file was not backed up (the first: "
                                               : "2 chosen files were not backed up (the first: ";
    EXPECT_EQ(engine::notBackedUpText().rfind(line, 0), 0u) << engine::notBackedUpText();
    EXPECT_TRUE(contains(engine::notBackedUpText(), "Input/output error")) << engine::notBackedUpText();
    EXPECT_TRUE(logNames(line));
    EXPECT_EQ(form->lblLastBackupDate.Caption(), before);
    const int copies = static_cast<int>(fs::exists(destination / first.relative_path())) +
                       static_cast<int>(fs::exists(destination / second.relative_path()));
    EXPECT_EQ(copies, 2 - failingReads);
  }
}

TEST_F(BackupRunFailures, AZipRunWithNoDestinationTickedDoesNotStart) {
  // A stored profile can hold both boxes unticked; the window's own handlers would tick the
  // drive again, so they are taken off to reach the run with both unticked.
  form->chkDrive.Click = nullptr;
  form->chkFTP.Click = nullptr;
  form->chkDrive.setValue(0);
  form->chkFTP.setValue(0);
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(delivered.empty());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 287");
  EXPECT_FALSE(fs::exists(temp)) << "nothing was prepared";
  EXPECT_TRUE(logNames("text 287"));
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(first.string()));
  EXPECT_TRUE(programs.started().empty());
}

TEST_F(BackupRunFailures, ADestinationAboveATickedSourceArchivesTheSource) {
  destination = sources;  // holds docs
  form->txtPathBackUp.setText(destination.string());
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
}

TEST_F(BackupRunFailures, ATickedDestinationIsWalkedWithoutTheProgramsOwnFiles) {
  destination = docs;
  form->txtPathBackUp.setText(destination.string());
  for (const char* own : {"Standard_Strovia_d_20050214__1.zip", "Standard_Strovia_d_20050214__1.zip.log",
                          "Other_Strovia_w_20057.zip.cry", "Other_Strovia_m_200502.zip.cry.log",
                          ".Standard_Strovia_d_20050214__2.zip.Ab12Cd"})
    writeFile(docs / own, "the program's own");
  writeFile(docs / "sub" / "Standard_Strovia_d_20050214__1.zip", "a user's copy in a folder of its own");
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart1),
            (std::vector<std::string>{memberName(first), memberName(second),
                                      memberName(docs / "sub" / "Standard_Strovia_d_20050214__1.zip")}));
}

TEST_F(BackupRunFailures, FileCopyModeRefusesATickedFolderThatHoldsTheDestination) {
  form->optBuMode(forms::kModeFileCopy).setValue(true);
  destination = docs / "copies";
  form->txtPathBackUp.setText(destination.string());
  std::vector<std::string> copied;
  form->Copy_Now = [&](const std::string& file) {
    copied.push_back(file);
    return true;
  };
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(copied.empty());
  EXPECT_TRUE(logNames("The ticked folder " + docs.string() + " is the destination folder or holds it"));
}

// Ticks kept in the profile, as the tree stores them when the user ticks a node.
class StoredTicks : public BackupRunFailures {
 protected:
  void store(const fs::path& path) {
    clsINI ini;
    ini.INIFile(programFolder() + "/profiles/TESTER/Standard.pfl");
    ini.CreateKeyValue("SourceFoldersFiles", path.string(), "2");
  }
};

TEST_F(StoredTicks, AHiddenFolderAndAHiddenFileAreBackedUpWhateverTheTreeShows) {
  form->chkHiddenFolders.setValue(0);
  const fs::path app = sources / ".config" / "app";
  writeFile(app / "settings.ini", "[x]");
  writeFile(app / ".state", "hidden inside: the box decides");
  writeFile(docs / ".profile", "a ticked hidden file");
  store(app);
  store(docs / ".profile");
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart1),
            (std::vector<std::string>{memberName(app / "settings.ini"), memberName(docs / ".profile")}));
}

TEST_F(StoredTicks, ATickThatCannotBeReachedFailsTheRunNamingThePath) {
  fs::create_directories(root / "real");
  writeFile(root / "real" / "kept.txt", "behind a link");
  fs::create_directory_symlink(root / "real", sources / "link");
  const fs::path unplugged = sources / "unplugged disk" / "photos";
  store(unplugged);
  store(sources / "link" / "kept.txt");
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(logNames(unplugged.string() + ": the ticked path does not exist"));
  EXPECT_TRUE(logNames((sources / "link" / "kept.txt").string() + ": the ticked path is reached through the symbolic link"));
  EXPECT_TRUE(logNames("2 chosen files were not backed up"));
  EXPECT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}))
      << "the reachable ticks are backed up all the same";
}

// The tree still shows the ticked folder and the profile holds its tick: a folder that went since
// is one chosen path that was not backed up, not two.
TEST_F(StoredTicks, ATickedFolderThatWentCountsOnce) {
  const fs::path gone = sources / "gone";
  writeFile(gone / "a.txt", "soon gone");
  tick(gone);
  store(gone);
  tick(docs);
  fs::remove_all(gone);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(logNames("1 chosen file was not backed up"));
  EXPECT_FALSE(logNames("2 chosen files were not backed up"));
}

TEST_F(BackupRunFailures, AFolderThatHoldsTheTemporaryFolderCanBeTickedAndItsPartIsLeftOut) {
  tick(root);  // holds the sources, the temporary folder and the destination
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(members(destination / kPart1), (std::vector<std::string>{memberName(first), memberName(second)}));
}

TEST_F(BackupRunFailures, ADestinationThatCannotBeCreatedFailsTheRunWithTheSystemsReason) {
  writeFile(root / "plain file", "not a folder");
  const fs::path impossible = root / "plain file" / "backup";
  form->txtPathBackUp.setText(impossible.string());
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(logNames("The backup destination folder " + impossible.string() + " cannot be created: Not a directory"));
  for (const auto& box : ui.boxes()) EXPECT_EQ(box.prompt.find("text 124"), std::string::npos) << "no new-medium question";
  EXPECT_FALSE(g_RunOutcome == RunOutcome::Stopped);
}

// The file filters in runs from the window, in ZIP and File copy mode: a file the filters cannot
// test is not backed up and fails the run, naming it with the reason; a run whose files the
// filters all leave out says how many they left out.
class FilteredRun : public TwoFileRunTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    TwoFileRunTest::SetUp();
    g_RunMode = false;  // from the window
    form->optBuMode(GetParam()).setValue(true);
    form->chkInclSubDirStruct.setValue(1);
    form->Copy_Now = [](const std::string& file) { return destinations::Copy_Now(file); };
    form->chkUsingFilters.setValue(1);
    form->chkExclOldFiles.setValue(0);
    form->chkExclYoungFiles.setValue(0);
    form->chkExclYoungDayFiles.setValue(0);
  }
  void TearDown() override {
    g_Exclusions = {};
    TwoFileRunTest::TearDown();
  }

  bool fileCopy() const { return GetParam() == forms::kModeFileCopy; }

  // Whether the run backed `file` up: a member of the part, or a copy in the destination.
  bool backedUp(const fs::path& file) const {
    if (fileCopy()) return fs::exists(destination / file.relative_path());
    if (!fs::exists(destination / kPart1)) return false;
    const std::vector<std::string> stored = members(destination / kPart1);
    return std::find(stored.begin(), stored.end(), memberName(file)) != stored.end();
  }

  // The last line of the outcome in txtNews.
  std::string lastOutcomeLine() const {
    std::string text = form->txtNews.Text();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto end = text.rfind('\n');
    return end == std::string::npos ? text : text.substr(end + 1);
  }
};

// A file whose date the date filter cannot read (its path is longer than the system takes): the
// run backs up the others, fails, and names it with the reason.
TEST_P(FilteredRun, AFileTheFiltersCannotTestFailsTheRunNamingIt) {
  const TooLongPathFile deep(docs, "deep");
  form->chkExclOldFiles.setValue(1);
  form->DTPicker1.setValue(std::chrono::year{1990} / 1 / 1);
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_TRUE(backedUp(first));
  EXPECT_TRUE(backedUp(second));
  EXPECT_EQ(form->txtNews.Text().rfind("text 362 - ", 0), 0u) << form->txtNews.Text();
  EXPECT_NE(form->txtNews.Text().find("1 chosen file was not backed up (the first: " + deep.path().string() +
                                      ": the file filters could not test it: File name too long)"),
            std::string::npos)
      << form->txtNews.Text();
}

// A run whose every file the filters leave out (two by a mask, one as a hidden file) says so in the
// news box where it would say that no file was new or changed, and in the last line of its outcome.
TEST_P(FilteredRun, ARunWhoseFilesTheFiltersAllLeaveOutSaysHowMany) {
  writeFile(docs / ".hidden notes", "hidden");
  form->chkHiddenFolders.setValue(0);
  g_Exclusions.count = 1;
  g_Exclusions.mask[1] = "*.TXT";
  std::vector<std::string> newsTexts;
  const auto watching = form->RtbNews1.watch([&](const controls::Change& change) {
    if (change.prop == controls::Prop::Text) newsTexts.push_back(form->RtbNews1.Text());
  });
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_FALSE(backedUp(first));
  EXPECT_EQ(form->txtNews.Text().rfind("text 121 - ", 0), 0u) << form->txtNews.Text();
  EXPECT_EQ(lastOutcomeLine(), "The filters left out 3 files.") << form->txtNews.Text();
  const std::string notice = "text 116\r\n\r\nThe filters left out 3 files.\r\ntext 119";
  EXPECT_NE(std::find(newsTexts.begin(), newsTexts.end(), notice), newsTexts.end()) << joinedLines(newsTexts);
  EXPECT_EQ(form->RtbNews1.Text(), engine::runSummary());
}

INSTANTIATE_TEST_SUITE_P(Modes, FilteredRun, ::testing::Values(forms::kModeZip, forms::kModeFileCopy),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == forms::kModeZip ? "Zip" : "FileCopy");
                         });

}  // namespace
}  // namespace strovia::test
