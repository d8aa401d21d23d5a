#include "destinations/archive_delivery.h"

#include "crypto/archive_key.h"
#include "destinations/age_cleanup.h"
#include "crypto/cls_blowfish.h"
#include "destinations/ftp_upload.h"
#include "destinations/delivery_fixture.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::test;
using destinations::Zip_Copy;
using engine::archiveStateStore;
using engine::runState;
namespace fs = std::filesystem;

constexpr const char* kPart = "Standard_Strovia_d_20000315__1.zip";

bool exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

class ArchiveDelivery : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    source = sourceFile("data.txt", std::string(5000, 'x') + "the data to keep");
    form->chkWriteLog.setValue(1);
  }
  void TearDown() override {
    destinations::ftpServer().FTPcopy_files = nullptr;
    DeliveryTest::TearDown();
  }

  bool bitCleared() { return !archiveStateStore().archiveBitSet(source); }
  // The part delivered as a run's last one, with the run's age clean-up planned before it.
  bool deliverWithAgeCleanUp() {
    const engine::AgeCleanUpPlan plan = destinations::planAgeCleanUp("Zip_Copy");
    const bool delivered = Zip_Copy(true, true);
    if (delivered) destinations::runAgeCleanUp(plan, "Zip_Copy");
    return delivered;
  }
  int pending() { return archiveStateStore().pendingCount(runState().partId); }

  std::string source;
};

TEST_F(ArchiveDelivery, ToAFolderTheVerifiedArchiveAndItsRunLogArriveUnderTheirNames) {
  const std::string archive = makePart(kPart, source);
  // The run log's lines are written in blocks while it is open; the delivery closes it (again).
  runState().LogFileNo.close();
  const std::string log = readFile(runState().g_ZipLogPath);
  ASSERT_NE(log.find("data.txt  stored\r\n"), std::string::npos) << log;

  EXPECT_TRUE(Zip_Copy(true, true));

  EXPECT_EQ(namesIn(dest), (std::vector<std::string>{kPart, std::string(kPart) + ".log"}));  // no temporary name left
  EXPECT_EQ(readFile(dest + "/" + kPart), archive);
  EXPECT_EQ(runProgram({"unzip", "-tq", dest + "/" + kPart}), 0);
  EXPECT_EQ(readFile(dest + "/" + kPart + ".log"), log);
  EXPECT_EQ(archiveStateStore().latestCopy(source), dest + "/" + kPart) << "the store knows where the file went";
  EXPECT_TRUE(namesIn(temp).empty());  // the part's temporary files are gone
  EXPECT_TRUE(bitCleared());
  EXPECT_EQ(pending(), 0);
  EXPECT_FALSE(runState().deliveryFailed);
  EXPECT_FALSE(runState().LogFileNo.isOpen());
  EXPECT_EQ(form->txtZipArchive.Text(), dest + "/" + kPart);
  EXPECT_EQ(form->txtRemainSpace.Text(), "30720.0");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(logLines().empty());
}

// The Stop button pressed while the part is encrypted: the encryption ends, nothing is copied, and
// the part is neither delivered nor failed. Its files keep their archive bits, nothing is said,
// and the plain part waits in the temporary folder for the run's clean-up.
TEST_F(ArchiveDelivery, AStopDuringTheEncryptionEndsItAndCopiesNothing) {
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("secret");
  makePart(kPart, source);
  const auto stopping = form->ProgressBar3.watch([](const controls::Change& change) {
    if (change.prop == controls::Prop::Value) runState().g_StopRequested = true;
  });

  EXPECT_FALSE(Zip_Copy(true, true));

  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_EQ(namesIn(temp), (std::vector<std::string>{kPart, std::string(kPart) + ".log"}))
      << "no encrypted file is left";
  EXPECT_FALSE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared());
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(runState().lastDeliveredPart, "");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ArchiveDelivery, WithoutCleanTempThePartStaysInTheTemporaryFolder) {
  makePart(kPart, source);
  EXPECT_TRUE(Zip_Copy(false, true));
  EXPECT_TRUE(exists(temp + "/" + kPart));
  EXPECT_TRUE(exists(dest + "/" + kPart));
}

TEST_F(ArchiveDelivery, EncryptedTheCryFileDecryptsToTheArchive) {
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("s3cret pass");
  const std::string archive = makePart(kPart, source, true);

  EXPECT_TRUE(Zip_Copy(true, true));

  const std::string cry = dest + "/" + kPart + ".cry";
  EXPECT_EQ(namesIn(dest), (std::vector<std::string>{std::string(kPart) + ".cry", std::string(kPart) + ".cry.log"}));
  EXPECT_EQ(runState().g_ZipDestPath, cry);
  EXPECT_EQ(form->txtZipArchive.Text(), cry) << "the file written, not the plain name";
  const std::string decrypted = (root / "decrypted.zip").string();
  clsBlowfish cipher;
  ASSERT_TRUE(cipher.DecryptFile(cry, decrypted, true, crypto::archiveKey("s3cret pass"), false));
  EXPECT_EQ(readFile(decrypted), archive);
  EXPECT_TRUE(namesIn(temp).empty());
  EXPECT_TRUE(bitCleared());
}

// A password box emptied while the run went on: the part is not encrypted with an empty key but
// kept in the temporary folder, and the delivery fails.
TEST_F(ArchiveDelivery, EncryptionWithAnEmptyPasswordDeliversNothing) {
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("");
  const std::string archive = makePart(kPart, source, true);

  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_EQ(readFile(temp + "/" + kPart), archive) << "the part stays in the temporary folder";
  EXPECT_FALSE(exists(temp + "/" + kPart + ".cry"));
  EXPECT_FALSE(bitCleared());
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_NE(logLines()[0].find("the password box is empty"), std::string::npos) << logLines()[0];
}

TEST_F(ArchiveDelivery, NoArchiveInTheTemporaryFolderDoesNothing) {
  runState().g_ZipTempPath = temp + "/" + kPart;
  runState().partId = "nothing";
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_FALSE(runState().deliveryFailed);
}

TEST_F(ArchiveDelivery, APartOfThisRunMissingFromTheTemporaryFolderIsAFailedDeliverySaidOnce) {
  makePart(kPart, source);
  runState().Zip->Close();
  fs::remove_all(temp);  // the temporary folder went while the run was writing

  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared()) << "the part's clears are discarded";
  EXPECT_EQ(pending(), 0);
  EXPECT_TRUE(namesIn(dest).empty());
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_NE(prompts()[0].find("is missing from the temporary folder"), std::string::npos) << prompts()[0];
  ASSERT_EQ(logLines().size(), 1u);

  static_cast<void>(Zip_Copy(true, true));  // the run's end tries the same part again
  EXPECT_EQ(prompts().size(), 1u) << "said once";
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(ArchiveDelivery, APartWithNeitherDriveNorFtpTickedIsNeverReportedAsDelivered) {
  // A stored profile can hold both boxes unticked; the window's own handlers would tick the
  // drive again, so they are taken off to reach the run with both unticked.
  form->chkDrive.Click = nullptr;
  form->chkFTP.Click = nullptr;
  form->chkDrive.setValue(0);
  form->chkFTP.setValue(0);
  makePart(kPart, source);

  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared());
  EXPECT_TRUE(exists(temp + "/" + kPart)) << "the part stays in the temporary folder";
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0], "text 287\r\ntext 138");
}

TEST_F(ArchiveDelivery, ARunThatAddedNoFilesDeliversNothingAndCleansUp) {
  makePart(kPart, source);
  runState().anythingAdded = false;
  g_LangText[116] = "No files to save.";
  form->RtbNews1.setText("No files to save.\r\n\r\ntext 117");
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_EQ(form->txtZipArchive.Text(), "") << "no archive was written: none is named";
  EXPECT_TRUE(namesIn(temp).empty());
  EXPECT_FALSE(bitCleared());
  EXPECT_FALSE(runState().deliveryFailed);
}

// Whether there is anything to deliver is what the run added, never what the news box happens to
// begin with: in another language the no-files text may be longer or shorter than 17 characters,
// or begin as another line does.
TEST_F(ArchiveDelivery, NothingToDeliverFollowsWhatTheRunAddedNotTheNewsBox) {
  struct Case {
    const char* name;
    bool added;             // the run put a line on top of the news box since its walk began
    const char* noFiles;    // the language's text 116
    const char* newsBox;    // what the news box shows when the part is delivered
  } cases[] = {
      {"a file stored, its line begins as the no-files text", true, "/home/user/notes/", "/home/user/notes/todo.txt\r\n"},
      {"a file stored, a line that begins as the no-files text", true, "Nichts gesichert.",
       "Nichts gesichert.. noch: der Ordner wird gelesen\r\n"},
      {"nothing added, a no-files text of another length", false, "Keine Dateien zu sichern.",
       "Keine Dateien zu sichern.\r\n\r\ntext 117"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    fs::create_directories(dest);
    const std::string file = sourceFile(std::string(c.noFiles).substr(0, 3) + ".txt", c.name);
    makePart(kPart, file);
    runState().anythingAdded = c.added;
    g_LangText[116] = c.noFiles;
    form->RtbNews1.setText(c.newsBox);

    EXPECT_TRUE(Zip_Copy(true, true));

    EXPECT_EQ(exists(dest + "/" + kPart), c.added);
    EXPECT_EQ(!archiveStateStore().archiveBitSet(file), c.added);
    EXPECT_TRUE(namesIn(temp).empty());
    EXPECT_FALSE(runState().deliveryFailed);
  }
}

TEST_F(ArchiveDelivery, AnArchiveThatCannotBeOpenedAgainIsNotDelivered) {
  makePart(kPart, source);
  runState().Zip.reset();
  writeFile(runState().g_ZipTempPath, "this is no ZIP archive");

  EXPECT_FALSE(Zip_Copy(true, true));

  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_TRUE(exists(temp + "/" + kPart));
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0], "text 107\r\ntext 142\r\ntext 143\r\ntext 276");
  EXPECT_EQ(ui.boxes()[0].title, "text 109");
  EXPECT_EQ(reportsOf("Zip_Copy error_zip"), 1);
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared());
  EXPECT_EQ(pending(), 0);
}

// One step of the delivery made to fail: the temporary archive stays, the destination keeps what it
// had, the message is shown, the part's clears are discarded and the run learns of the failure.
TEST_F(ArchiveDelivery, AFailingStepKeepsTheTemporaryArchiveAndReportsTheFailure) {
  struct Case {
    const char* what;
    bool encrypt;
    fileio::Operation operation;
    int nth;  // 0: the read of the comparison
    const char* message;
    int error = EIO;
  } cases[] = {
      {"the copy's write", false, fileio::Operation::Write, 1, "text 137\r\ntext 138\r\ntext 139"},
      {"a copy that reaches the medium changed", false, fileio::Operation::Write, 1, "text 137\r\ntext 138\r\ntext 139",
       fileio::kChangedWrite},
      {"the rename into place", false, fileio::Operation::Rename, 1, "text 137\r\ntext 138\r\ntext 139"},
      {"the comparison", false, fileio::Operation::Read, 0, "text 137\r\ntext 138\r\ntext 139"},
      {"the encryption", true, fileio::Operation::Write, 1, "text 350\r\ntext 138\r\ntext 139"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->chkEncrypt.setValue(c.encrypt ? 1 : 0);
    form->chkWriteLog.setValue(0);
    form->chkDeleteArchive.setValue(0);
    int nth = c.nth;
    if (nth == 0) {
      // The comparison reads the copy back after each block, the last read of the delivery: a
      // delivery of a part of the same size counts the reads, and that read is made to fail.
      makePart(kPart, sourceFile("probe.txt", readFile(source)));
      FailingIo count(c.operation, 1000000);
      ASSERT_TRUE(Zip_Copy(false, true));
      nth = count.count();
    }
    for (const auto& entry : fs::directory_iterator(dest)) fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(temp)) fs::remove_all(entry.path());
    ui.clear();
    runState().deliveryFailed = false;
    // An older copy of the part at the destination and an aged archive that is due for deletion.
    writeFile(dest + "/" + kPart, "the older copy");
    const std::string aged = dest + "/Standard_Strovia_d_20000101__1.zip";
    writeFile(aged, "aged");
    setModificationTime(aged, platform::fromLocalTime(2000, 1, 1, 12));
    form->chkDeleteArchive.setValue(1);
    form->txtDeleteArchive.setText("30");

    const std::string archive = makePart(kPart, source, c.encrypt);
    bool delivered = true;
    {
      FailingIo failing(c.operation, nth, c.error);
      delivered = Zip_Copy(true, true);
    }
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(runState().deliveryFailed);
    EXPECT_EQ(readFile(temp + "/" + kPart), archive);
    EXPECT_EQ(readFile(dest + "/" + kPart), "the older copy");
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"Standard_Strovia_d_20000101__1.zip", kPart}));
    EXPECT_EQ(prompts(), std::vector<std::string>{c.message});
    EXPECT_EQ(ui.boxes().at(0).title, "text 16");
    EXPECT_FALSE(bitCleared());
    EXPECT_EQ(pending(), 0);
  }
}

TEST_F(ArchiveDelivery, AFullMediumAsksForANewOneAndDeliversThere) {
  makePart(kPart, source);
  ui.answerNextBox(platform::vbOK);
  {
    FailingIo full(fileio::Operation::Write, 1, ENOSPC);
    EXPECT_TRUE(Zip_Copy(true, true));
  }
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "qvz Strovia XP");
  EXPECT_TRUE(exists(dest + "/" + kPart));
  EXPECT_TRUE(bitCleared());
}

TEST_F(ArchiveDelivery, CancelAtTheNewMediumPromptStopsTheRunWithoutDelivery) {
  makePart(kPart, source);
  ui.answerNextBox(platform::vbCancel);  // the prompt
  ui.answerNextBox(platform::vbOK);      // the notice that the run stops
  bool delivered = true;
  form->runBackup = [&] {
    FailingIo full(fileio::Operation::Write, 1, ENOSPC);
    delivered = Zip_Copy(true, true);
  };
  form->cmdBackUpNow();
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(runState().g_StopRequested);
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_TRUE(exists(temp + "/" + kPart));
  EXPECT_FALSE(bitCleared());
}

TEST_F(ArchiveDelivery, TooLittleRoomAsksForANewMediumUntilThereIsRoom) {
  makePart(kPart, source);
  probe.add("/", disk(100 * kGiB, 100));  // 100 bytes free
  ui.answerNextBox(platform::vbCancel);
  ui.answerNextBox(platform::vbOK);
  form->runBackup = [&] { EXPECT_FALSE(Zip_Copy(true, true)); };
  form->cmdBackUpNow();
  EXPECT_EQ(ui.boxes().at(0).title, "qvz Strovia XP");
  EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ArchiveDelivery, AnArchiveLargerThanAnEmptyMediumIsRefusedWithoutAskingForMedia) {
  makePart(kPart, source);
  probe.add("/", disk(100, 50));  // a medium of 100 bytes
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 351\r\ntext 138\r\ntext 139"});
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_TRUE(exists(temp + "/" + kPart));
  EXPECT_TRUE(runState().deliveryFailed);
}

TEST_F(ArchiveDelivery, ToTheFtpServerOnlyArchiveAndRunLogAreUploaded) {
  form->chkFTP.setValue(1);
  form->chkDrive.setValue(0);
  form->txtFTPdir.setText("backup");
  makePart(kPart, source);
  std::vector<std::string> uploads;
  destinations::ftpServer().FTPcopy_files = [&](bool createFolders, const std::string& local, const std::string& remote,
                                    bool replaceExisting, const auto&) {
    EXPECT_FALSE(createFolders);
    EXPECT_FALSE(replaceExisting);  // a new part never takes the place of a file on the server
    uploads.push_back(remote + " <- " + readFile(local).substr(0, 2));
    return true;
  };
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_EQ(uploads, (std::vector<std::string>{std::string(kPart) + " <- PK", std::string(kPart) + ".log <- 15"}));
  EXPECT_EQ(form->txtZipArchive.Text(), std::string("... backup/") + kPart);
  EXPECT_TRUE(namesIn(dest).empty());
  EXPECT_TRUE(namesIn(temp).empty());
  EXPECT_TRUE(bitCleared());
}

TEST_F(ArchiveDelivery, AFailedUploadIsReportedAndKeepsTheArchive) {
  form->chkFTP.setValue(1);
  makePart(kPart, source);
  destinations::ftpServer().FTPcopy_files = [](bool, const std::string&, const std::string&, bool, const auto&) { return false; };
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 141\r\ntext 142\r\ntext 143"});
  EXPECT_EQ(ui.boxes()[0].title, "text 109");
  EXPECT_EQ(reportsOf("Zip_Copy error_ftp"), 1);
  EXPECT_TRUE(exists(temp + "/" + kPart));
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared());
}

TEST_F(ArchiveDelivery, WithoutTheFtpModuleAnUploadFails) {
  form->chkFTP.setValue(1);
  makePart(kPart, source);
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_EQ(reportsOf("Zip_Copy error_ftp"), 1);
}

// The age clean-up on a fixed day, 15 March 2000, with a limit of 10 days: the day boundary is 5 March.
TEST_F(ArchiveDelivery, AgeCleanUpDeletesOnlyThisProfilesAgedArchivesOfThePeriod) {
  using platform::fromLocalTime;
  form->chkDeleteArchive.setValue(1);
  form->txtDeleteArchive.setText("10");
  struct Entry {
    const char* name;
    std::chrono::system_clock::time_point modified;
    bool deleted;
  } entries[] = {
      {"Standard_Strovia_d_20000305__1.zip", fromLocalTime(2000, 3, 5, 23, 59, 59), true},   // on the boundary day
      {"Standard_Strovia_d_20000305__1.zip.log", fromLocalTime(2000, 3, 5, 0, 0, 0), true},
      {"Standard_Strovia_d_20000301.zip.cry", fromLocalTime(2000, 3, 1), true},
      {"Standard_Strovia_d_20000301.zip.cry.log", fromLocalTime(2000, 3, 1), true},
      {"Standard_Strovia_d_20000306__2.zip", fromLocalTime(2000, 3, 6, 0, 0, 1), false},  // a day too young
      {"Standard_Strovia_w_200010.zip", fromLocalTime(2000, 1, 1), false},                // another period
      {"Other_Strovia_d_20000101__1.zip", fromLocalTime(2000, 1, 1), false},              // another profile
      {"MyStandard_Strovia_d_20000101__1.zip", fromLocalTime(2000, 1, 1), false},
      {"Standard_Strovia_d_notes.zip", fromLocalTime(2000, 1, 1), false},                 // only looks alike
      {"Standard_Strovia_d_20000101__01.zip", fromLocalTime(2000, 1, 1), false},
      {"Standard_Strovia_d_20000101__1.zip.bak", fromLocalTime(2000, 1, 1), false},
      {"holiday.jpg", fromLocalTime(2000, 1, 1), false},
  };
  for (const Entry& e : entries) {
    writeFile(dest + "/" + e.name, "old");
    setModificationTime(dest + "/" + e.name, e.modified);
  }
  // A link with an archive's name is never followed nor deleted.
  const std::string link = dest + "/Standard_Strovia_d_20000101__7.zip";
  fs::create_symlink(source, link);
  struct timespec old[2] = {{946728000, 0}, {946728000, 0}};  // 1 January 2000
  ASSERT_EQ(utimensat(AT_FDCWD, link.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  makePart(kPart, source);

  EXPECT_TRUE(deliverWithAgeCleanUp());

  for (const Entry& e : entries) EXPECT_EQ(exists(dest + "/" + e.name), !e.deleted) << e.name;
  EXPECT_TRUE(exists(link));
  EXPECT_TRUE(exists(source));
  EXPECT_TRUE(exists(dest + "/" + kPart));
}

TEST_F(ArchiveDelivery, AgeLimitZeroKeepsThePartsOfThisRun) {
  form->chkDeleteArchive.setValue(1);
  form->txtDeleteArchive.setText("0");
  const std::string yesterday = dest + "/Standard_Strovia_d_20000314__1.zip";
  writeFile(yesterday, "old");
  setModificationTime(yesterday, platform::fromLocalTime(2000, 3, 14, 20));
  // The run's first part, delivered earlier today: written after the run began.
  const std::string firstPart = dest + "/Standard_Strovia_d_20000315__1.zip";
  makePart("Standard_Strovia_d_20000315__2.zip", source);
  writeFile(firstPart, "part one");
  setModificationTime(firstPart, clock.wallNow() + std::chrono::minutes(5));

  EXPECT_TRUE(deliverWithAgeCleanUp());

  EXPECT_FALSE(exists(yesterday));
  EXPECT_TRUE(exists(firstPart));
  EXPECT_TRUE(exists(dest + "/Standard_Strovia_d_20000315__2.zip"));
}

TEST_F(ArchiveDelivery, NoAgeCleanUpOnACdDrive) {
  form->chkDeleteArchive.setValue(1);
  form->txtDeleteArchive.setText("0");
  form->lblDriveInfo(1).setCaption("CD-ROM drive");
  const std::string aged = dest + "/Standard_Strovia_d_20000101__1.zip";
  writeFile(aged, "old");
  setModificationTime(aged, platform::fromLocalTime(2000, 1, 1));
  makePart(kPart, source);
  EXPECT_TRUE(deliverWithAgeCleanUp());
  EXPECT_TRUE(exists(aged));
}

TEST_F(ArchiveDelivery, AnAgeLimitThatIsNoNumberLeavesTheDeliveredPartDelivered) {
  form->chkDeleteArchive.setValue(1);
  form->txtDeleteArchive.setText("ten");
  makePart(kPart, source);
  EXPECT_TRUE(deliverWithAgeCleanUp());
  EXPECT_EQ(reportsOf("Zip_Copy"), 1);
  EXPECT_TRUE(bitCleared());
  EXPECT_FALSE(runState().deliveryFailed);
}

TEST_F(ArchiveDelivery, ATemporaryFolderThatIsTheDestinationLosesNoDeliveredArchive) {
  form->txtPathTemp.setText(dest);
  temp = dest;
  const std::string archive = makePart(kPart, source);
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_EQ(readFile(dest + "/" + kPart), archive);
  EXPECT_EQ(reportsOf("Zip_Copy"), 1);  // the refused clean-up
}

class DiscDelivery : public ArchiveDelivery {
 protected:
  void SetUp() override {
    ArchiveDelivery::SetUp();
    form->chkUseCDRecorder.setValue(1);
  }
  FakeRecorder recorder;
  std::vector<std::string>& image = recorder.image;
  std::vector<std::vector<std::string>>& discs = recorder.discs;
  double& room = recorder.room;
};

TEST_F(DiscDelivery, ThePartAndItsRunLogGoIntoTheImageAndTheLastPartIsBurnt) {
  makePart(kPart, source);
  EXPECT_TRUE(Zip_Copy(true, false));
  EXPECT_EQ(image, (std::vector<std::string>{std::string("|") + kPart, std::string("|") + kPart + ".log"}));
  EXPECT_TRUE(discs.empty());
  EXPECT_EQ(runState().lastDeliveredPart, "") << "on no disc yet: not the run's last delivered part";
  EXPECT_TRUE(exists(temp + "/" + kPart));  // the image refers to it
  EXPECT_FALSE(bitCleared());              // not on a disc yet
  EXPECT_EQ(pending(), 1);

  EXPECT_TRUE(destinations::burnDisc());
  EXPECT_EQ(discs.size(), 1u);
  EXPECT_TRUE(bitCleared());
}

TEST_F(DiscDelivery, AfterAStopNoDiscIsBurnt) {
  makePart(kPart, source);
  runState().g_StopRequested = true;
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_TRUE(image.empty());
  EXPECT_TRUE(discs.empty());
  EXPECT_FALSE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared());
}

TEST_F(DiscDelivery, AFullDiscIsBurntAndCancelLeavesThePartOffEveryDisc) {
  image = {"|earlier.zip"};
  room = 2500;  // room for the earlier file and one more
  makePart(kPart, source);
  ui.answerNextBox(platform::vbCancel);
  EXPECT_FALSE(Zip_Copy(true, true));
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0], std::vector<std::string>{"|earlier.zip"});
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 308"});
  EXPECT_TRUE(image.empty());
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_FALSE(bitCleared());
}

TEST_F(DiscDelivery, APartLargerThanAnEmptyDiscFailsAfterOneNewDisc) {
  room = 500;  // less than the part alone needs
  makePart(kPart, source);
  ui.answerNextBox(platform::vbOK);  // the disc is full: a new one
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_EQ(prompts(), (std::vector<std::string>{"text 308", "text 351\r\ntext 138\r\ntext 139"}));
  EXPECT_TRUE(discs.empty());  // an empty image is never burnt
  EXPECT_EQ(recorder.discsOpened, 1);
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_TRUE(exists(temp + "/" + kPart));
}

TEST_F(DiscDelivery, APartLargerThanABlankDiscIsRefusedWithoutAskingForAnother) {
  room = 500;
  destinations::discRecorder().discIsBlank = [] { return true; };
  makePart(kPart, source);
  EXPECT_FALSE(Zip_Copy(true, true));
  destinations::discRecorder().discIsBlank = nullptr;
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 351\r\ntext 138\r\ntext 139"});
  EXPECT_EQ(recorder.discsOpened, 0);
  EXPECT_TRUE(exists(temp + "/" + kPart));
}

TEST_F(DiscDelivery, AnUnattendedRunAnswersAFullDiscWithCancelAndKeepsThePart) {
  image = {"|earlier.zip"};
  room = 1500;
  g_RunMode = true;
  makePart(kPart, source);
  EXPECT_FALSE(Zip_Copy(true, true));
  g_RunMode = false;
  EXPECT_TRUE(prompts().empty()) << "no box waits for an answer";
  EXPECT_EQ(discs.size(), 1u) << "what the disc held before is burnt";
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_TRUE(exists(temp + "/" + kPart));
}

TEST_F(DiscDelivery, AFailedBurnOfTheEarlierImageFailsTheRun) {
  image = {"|earlier.zip"};
  room = 1500;
  destinations::discRecorder().BurnCD = [] { return false; };
  makePart(kPart, source);
  ui.answerNextBox(platform::vbCancel);
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_TRUE(runState().deliveryFailed);
}

// A part in the disc image counts as backed up once its disc is burnt: a failed burn, or a run that
// ends before the burn, takes its files out of the run's totals.
TEST_F(DiscDelivery, APartCountsInTheTotalsOnlyOnceItsDiscIsBurnt) {
  makePart(kPart, source);
  ASSERT_TRUE(Zip_Copy(true, false));
  EXPECT_EQ(form->txtTotalFiles.Text(), "1") << "the boxes follow the run";
  ASSERT_TRUE(destinations::burnDisc());

  makePart("Standard_Strovia_d_20000315__2.zip", source);
  ASSERT_TRUE(Zip_Copy(true, false));
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");
  destinations::discRecorder().BurnCD = [] { return false; };
  EXPECT_FALSE(destinations::burnDisc());
  EXPECT_EQ(form->txtTotalFiles.Text(), "1") << "the part whose burn failed";

  makePart("Standard_Strovia_d_20000315__3.zip", source);
  ASSERT_TRUE(Zip_Copy(true, false));
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");
  engine::takeUndeliveredOutOfTotals();  // the run ends before the image is burnt
  EXPECT_EQ(form->txtTotalFiles.Text(), "1");
  EXPECT_EQ(runState().TotalFiles, 1);
}

TEST_F(DiscDelivery, NoAgeCleanUpWithTheRecorder) {
  form->chkDeleteArchive.setValue(1);
  form->txtDeleteArchive.setText("0");
  form->lblDriveInfo(1).setCaption("text 10");
  const std::string aged = dest + "/Standard_Strovia_d_20000101__1.zip";
  writeFile(aged, "old");
  setModificationTime(aged, platform::fromLocalTime(2000, 1, 1));
  makePart(kPart, source);
  EXPECT_TRUE(deliverWithAgeCleanUp());
  EXPECT_TRUE(exists(aged)) << "the hidden folder box names no destination of this run";
}

TEST_F(DiscDelivery, WithoutTheRecordersModuleTheDeliveryFails) {
  destinations::discRecorder().BurnCD = nullptr;
  makePart(kPart, source);
  EXPECT_FALSE(Zip_Copy(true, true));
  EXPECT_EQ(prompts(), std::vector<std::string>{"text 354\r\ntext 138"});
  EXPECT_TRUE(runState().deliveryFailed);
}


// ---- Two runs delivering into one folder ----

class DeliveryBesideAnotherRun : public ArchiveDelivery {
 protected:
  static constexpr const char* kBase = "Standard_Strovia_d_20000315";
  // This run's part 1, opened while the folder held no part 1.
  std::string makePartOne() {
    const std::string bytes = makePart(kPart, source);
    runState().partBaseName = kBase;
    runState().partNumber = 1;
    return bytes;
  }
  static std::string part(int number, const char* ending = "") {
    return std::string(kBase) + "__" + std::to_string(number) + ".zip" + ending;
  }
};

// The final name is taken between the opening and the delivery: another run delivered its part 1
// (and its log), and its part 2's log is there too. This run's part becomes part 3, with its log,
// on the drive and on the server; the other run's files are untouched.
TEST_F(DeliveryBesideAnotherRun, APartWhoseNameWasTakenMeanwhileTakesTheNextFreeNumber) {
  form->chkFTP.setValue(1);
  std::vector<std::string> uploads;
  destinations::ftpServer().FTPcopy_files = [&](bool, const std::string&, const std::string& remote, bool replace, const auto&) {
    uploads.push_back(remote + (replace ? " (replacing)" : ""));
    return true;
  };
  const std::string archive = makePartOne();
  writeFile(dest + "/" + part(1), "the other run's part 1");
  writeFile(dest + "/" + part(1, ".log"), "the other run's log 1");
  writeFile(dest + "/" + part(2, ".log"), "the other run's log 2");

  EXPECT_TRUE(Zip_Copy(true, true));

  EXPECT_EQ(readFile(dest + "/" + part(1)), "the other run's part 1");
  EXPECT_EQ(readFile(dest + "/" + part(1, ".log")), "the other run's log 1");
  EXPECT_EQ(readFile(dest + "/" + part(2, ".log")), "the other run's log 2");
  EXPECT_EQ(readFile(dest + "/" + part(3)), archive);
  EXPECT_EQ(runProgram({"unzip", "-tq", dest + "/" + part(3)}), 0);
  EXPECT_NE(readFile(dest + "/" + part(3, ".log")).find("data.txt  stored"), std::string::npos);
  EXPECT_EQ(namesIn(dest).size(), 5u);  // no temporary name left
  EXPECT_EQ(runState().partNumber, 3);
  EXPECT_EQ(runState().g_ZipFileName, part(3));
  EXPECT_EQ(runState().g_ZipDestPath, dest + "/" + part(3));
  EXPECT_EQ(runState().deliveredFiles,
            (std::vector<std::string>{dest + "/" + part(3), dest + "/" + part(3, ".log")}));
  EXPECT_EQ(uploads, (std::vector<std::string>{part(3), part(3, ".log")}));
  EXPECT_TRUE(bitCleared());
  EXPECT_EQ(reportsOf("Zip_Copy"), 1);  // the new number is said
}

TEST_F(DeliveryBesideAnotherRun, AnEncryptedPartIsRenumberedWithItsCryName) {
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("pw");
  makePart(kPart, source, true);
  runState().partBaseName = kBase;
  runState().partNumber = 1;
  writeFile(dest + "/" + part(1, ".cry"), "the other run's part 1");
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_EQ(readFile(dest + "/" + part(1, ".cry")), "the other run's part 1");
  EXPECT_TRUE(exists(dest + "/" + part(2, ".cry")));
  EXPECT_TRUE(exists(dest + "/" + part(2, ".cry.log")));
  EXPECT_EQ(runState().g_ZipFileName, part(2, ".cry"));
}

TEST_F(DeliveryBesideAnotherRun, APartThisRunContinuedReplacesItsEarlierCopy) {
  makePartOne();
  runState().partContinued = true;
  writeFile(dest + "/" + part(1), "the part as it was before this run");
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_EQ(namesIn(dest), (std::vector<std::string>{part(1), part(1, ".log")}));
  EXPECT_EQ(runProgram({"unzip", "-tq", dest + "/" + part(1)}), 0);
}

// The run log could not be copied after the archive was copied and verified: the log line says so.
TEST_F(DeliveryBesideAnotherRun, ARunLogThatCannotBeCopiedIsSaidBesideTheDeliveredArchive) {
  makePartOne();
  bool delivered = true;
  {
    FailingIo failing(fileio::Operation::Rename, 2);  // the archive's rename passes, the log's fails
    delivered = Zip_Copy(true, true);
  }
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(exists(dest + "/" + part(1)));
  EXPECT_FALSE(exists(dest + "/" + part(1, ".log")));
  const std::vector<std::string> lines = logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("was copied and verified, but its run log could not be copied"), std::string::npos)
      << lines.back();
}

TEST_F(DeliveryBesideAnotherRun, ARunLogThatCouldNotBeWrittenWholeIsNotDelivered) {
  form->chkFTP.setValue(1);
  std::vector<std::string> uploads;
  destinations::ftpServer().FTPcopy_files = [&](bool, const std::string&, const std::string& remote, bool, const auto&) {
    uploads.push_back(remote);
    return true;
  };
  makePartOne();
  // A line of the log is lost: the disk took no more.
  engine::RunLog& log = runState().LogFileNo;
  log.close();
  log.open("/dev/full");
  log.writeLine("a line that is lost");
  log.close();
  ASSERT_FALSE(log.whole());
  EXPECT_TRUE(Zip_Copy(true, true));
  EXPECT_EQ(namesIn(dest), std::vector<std::string>{part(1)});
  EXPECT_EQ(uploads, std::vector<std::string>{part(1)});
  bool said = false;
  for (const std::string& line : logLines()) said = said || line.find("could not be written whole") != std::string::npos;
  EXPECT_TRUE(said);
}

// A new, a continued and a renumbered part: once the part and its run log are renamed into the
// destination folder, the folder is flushed once, and only then are the part's files recorded as
// backed up.
TEST_F(DeliveryBesideAnotherRun, TheFolderIsFlushedAfterThePartAndItsLogAreInPlaceAndBeforeItsFilesAreRecorded) {
  enum class Part { New, Continued, Renumbered };
  for (const Part kind : {Part::New, Part::Continued, Part::Renumbered}) {
    SCOPED_TRACE(static_cast<int>(kind));
    fs::remove_all(dest);
    fs::create_directories(dest);
    makePartOne();
    runState().partContinued = kind == Part::Continued;
    if (kind == Part::Continued) {
      writeFile(dest + "/" + part(1), "the part as it was before this run");
    }
    if (kind == Part::Renumbered) writeFile(dest + "/" + part(1), "another run's part 1");
    const std::string delivered = dest + "/" + part(kind == Part::Renumbered ? 2 : 1);
    std::vector<std::string> steps;
    fileio::setFaultHook([&](fileio::Operation operation) {
      if (operation == fileio::Operation::Rename) steps.push_back("rename");
      if (operation == fileio::Operation::FolderSync) {
        const bool inPlace = runProgram({"unzip", "-tq", delivered}) == 0 && exists(delivered + ".log");
        steps.push_back(std::string("flush") + (inPlace ? ", part and log in place" : "") +
                        (pending() == 1 ? ", files not recorded yet" : ""));
      }
      return 0;
    });
    const bool ok = Zip_Copy(true, true);
    fileio::setFaultHook(nullptr);
    EXPECT_TRUE(ok);
    // A renumbered part tried its first name in vain.
    std::vector<std::string> expected(kind == Part::Renumbered ? 3 : 2, "rename");
    expected.push_back("flush, part and log in place, files not recorded yet");
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(bitCleared());
    EXPECT_EQ(archiveStateStore().latestCopy(source), delivered);
  }
}

// The destination folder cannot be flushed: the part and its log stay, but its files are not
// recorded as backed up, and the failure names the folder and the reason.
TEST_F(DeliveryBesideAnotherRun, AFolderThatCannotBeFlushedLeavesThePartButItsFilesUnrecorded) {
  makePartOne();
  bool delivered = true;
  {
    FailingIo failing(fileio::Operation::FolderSync, 1, EIO);
    delivered = Zip_Copy(true, true);
  }
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(runState().deliveryFailed);
  EXPECT_EQ(runProgram({"unzip", "-tq", dest + "/" + part(1)}), 0);
  EXPECT_TRUE(exists(dest + "/" + part(1, ".log")));
  EXPECT_FALSE(bitCleared());
  EXPECT_EQ(pending(), 0) << "the clears are discarded";
  EXPECT_FALSE(archiveStateStore().latestCopy(source).has_value());
  const std::vector<std::string> lines = logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("the folder " + dest + " could not be flushed to the disk"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("Input/output error"), std::string::npos) << lines.back();
}

// A log whose close fails (a write error the file system gave only then) may lack lines: it is not
// delivered, and the error log says so.
TEST_F(DeliveryBesideAnotherRun, ARunLogWhoseCloseFailedIsNotDelivered) {
  makePartOne();
  bool delivered = false;
  {
    FailingIo failing(fileio::Operation::Close, 1, EIO);
    delivered = Zip_Copy(true, true);
  }
  EXPECT_TRUE(delivered);
  EXPECT_FALSE(runState().LogFileNo.whole());
  EXPECT_EQ(namesIn(dest), std::vector<std::string>{part(1)});
  bool said = false;
  for (const std::string& line : logLines()) said = said || line.find("could not be written whole") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(DeliveryBesideAnotherRun, APartWithoutMembersIsNotDeliveredAndStartsNoCleanUp) {
  engine::RunState& run = runState();
  makePartOne();
  run.Zip->Close();
  fs::remove(run.g_ZipTempPath);
  platform::ZipArchive empty;
  empty.Create(run.g_ZipTempPath);
  empty.Close();
  form->chkDeleteArchive.setValue(1);
  form->txtDeleteArchive.setText("10");
  const std::string aged = dest + "/Standard_Strovia_d_20000101__1.zip";
  writeFile(aged, "aged");
  setModificationTime(aged, platform::fromLocalTime(2000, 1, 1, 12));

  EXPECT_TRUE(Zip_Copy(true, true));

  EXPECT_EQ(namesIn(dest), std::vector<std::string>{"Standard_Strovia_d_20000101__1.zip"});
  EXPECT_TRUE(run.deliveredFiles.empty());
  EXPECT_FALSE(run.deliveryFailed);
  EXPECT_EQ(form->txtZipArchive.Text(), "") << "no archive was written: none is named";
}

// The temporary archive went while the delivery copied it (another run emptied the folder): the
// message does not say that it stays in the temporary folder.
TEST_F(DeliveryBesideAnotherRun, TheMessageSaysThePartStaysInTheTemporaryFolderOnlyWhenItIsThere) {
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "there");
    for (const auto& entry : fs::directory_iterator(temp)) fs::remove_all(entry.path());
    ui.clear();
    makePartOne();
    fileio::setFaultHook([&](fileio::Operation operation) {
      if (operation != fileio::Operation::Rename) return 0;
      if (gone) fs::remove(runState().g_ZipTempPath);
      return EIO;
    });
    EXPECT_FALSE(Zip_Copy(true, true));
    fileio::setFaultHook(nullptr);
    EXPECT_EQ(prompts(), std::vector<std::string>{gone ? "text 137\r\ntext 139" : "text 137\r\ntext 138\r\ntext 139"});
  }
}

}  // namespace
