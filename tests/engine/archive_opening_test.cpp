/*
 * Tests Open_Zip, which chooses and opens the archive part a run writes into. It builds the name
 * from the profile, the chosen period and the clock's date. A new part is numbered past the
 * highest matching part at the destination and, when FTP is ticked, on the server. With append it
 * continues the latest part instead, decrypting it first when encryption is on, and Open_Zip(true)
 * delivers the current part and opens the next. Results are read from runState(), the form's
 * controls and the boxes the fixture's ui records and answers in order.
 */
#include "engine/archive_opening.h"
#include "support/fake_drive_probe.h"

#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "engine/archive_parts_fixture.h"
#include "platform/drives.h"
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace strovia;
using engine::Open_Zip;
using engine::runState;
using test::readFile;
using test::writeFile;
using platform::vbCancel;
using platform::vbOK;

class OpenZip : public test::ArchivePartsTest {
 protected:
  // Member count of the part Open_Zip opened; valid only after a successful call, since it reads
  // runState().Zip.
  long members() const { return runState().Zip->Files.Count(); }
  // The part is built under its plain .zip name in the temp folder, even when the delivered name
  // ends in .cry.
  std::string tempName() const { return fs::path(runState().g_ZipTempPath).filename().string(); }
  // A destination part encrypted with `password`, holding `files`.
  void makeEncryptedPart(const std::string& name, const std::vector<std::string>& files, const std::string& password) {
    // The plain archive is made outside the destination and removed after encryption, so only the
    // encrypted copy lies there. The key comes from archiveKey(password), so a form holding
    // another password gets a part it cannot decrypt.
    const fs::path plain = root / "plain.zip";
    makeArchive(plain, files);
    clsBlowfish cipher;
    ASSERT_TRUE(cipher.EncryptFile(plain.string(), destinationFile(name), true, crypto::archiveKey(password), false));
    fs::remove(plain);
  }
};

TEST_F(OpenZip, NewRunStartsTheNextNumberedPart) {
  // An empty destination gives part 1 of the day, built in temp, with its log beside it as the
  // temp path plus .log.
  ASSERT_TRUE(Open_Zip(false));
  const auto& run = runState();
  EXPECT_EQ(run.g_ZipFileName, "Standard_Strovia_d_20050215__1.zip");
  EXPECT_EQ(run.g_ZipTempPath, (temp / "Standard_Strovia_d_20050215__1.zip").string());
  EXPECT_EQ(run.g_ZipDestPath, destinationFile("Standard_Strovia_d_20050215__1.zip"));
  EXPECT_EQ(run.g_ZipLogPath, run.g_ZipTempPath + ".log");
  EXPECT_EQ(run.Zip->Comment(), engine::archiveComment());
  // An empty ZIP is its 22-byte end-of-central-directory record plus the comment, which is where
  // ZipSize starts.
  EXPECT_EQ(run.ZipSize, 22.0 + engine::archiveComment().size());
  EXPECT_EQ(form->txtZipArchive.Text(), run.g_ZipDestPath);
}

TEST_F(OpenZip, ADestinationWhoseMediumIsMissingIsNotCreated) {
  // A probe with nothing added reports no drive ready. Open_Zip's result is ignored; only the
  // folder's absence matters.
  platform::FakeDriveProbe drives;  // nothing is ready
  platform::ScopedDriveProbe installed(drives);
  fs::remove_all(destination);
  static_cast<void>(Open_Zip(false));
  EXPECT_FALSE(fs::exists(destination));
}

// Numbers are neither reused nor gap-filled: with parts 1 and 3 of the day the next is 4. Parts of
// another day or another profile do not count.
TEST_F(OpenZip, NextNumberFollowsTheHighestPartOfThePeriod) {
  makeArchive(destination / "Standard_Strovia_d_20050215__1.zip", {"a"});
  makeArchive(destination / "Standard_Strovia_d_20050215__3.zip", {"b"});
  makeArchive(destination / "Standard_Strovia_d_20050214__9.zip", {"c"});  // another day
  makeArchive(destination / "Other_Strovia_d_20050215__7.zip", {"d"});     // another profile
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__4.zip");
  EXPECT_EQ(members(), 0);
}

TEST_F(OpenZip, ProfileNamesWithPatternCharactersKeepTheirNumbering) {
  // Brackets, # and ? match only themselves, and a double underscore in the profile does not end
  // the name. The my_ part 5 belongs to another profile.
  form->cmbProfiles.setText("my__box[1]#?");
  makeArchive(destination / "my__box[1]#?_Strovia_d_20050215__2.zip", {"a"});
  makeArchive(destination / "my_Strovia_d_20050215__5.zip", {"b"});
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "my__box[1]#?_Strovia_d_20050215__3.zip");
  // And the part after it, numbered from what was opened, not from a "__" in the name.
  ASSERT_TRUE(Open_Zip(true));
  EXPECT_EQ(tempName(), "my__box[1]#?_Strovia_d_20050215__4.zip");
  // Opening the next part first delivered part 3 to the destination.
  EXPECT_TRUE(fs::exists(destination / "my__box[1]#?_Strovia_d_20050215__3.zip"));
}

TEST_F(OpenZip, WeeklyAndMonthlyNames) {
  // optArchive(1) chooses weekly and optArchive(2) monthly; 31 December 2000 falls in week 54.
  form->optArchive(1).setValue(true);
  clock.setWall(platform::fromLocalTime(2000, 12, 31, 9));
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_w_200054__1.zip");
  form->optArchive(2).setValue(true);
  clock.setWall(platform::fromLocalTime(2005, 3, 31, 9));
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_m_200503__1.zip");
}

TEST_F(OpenZip, EncryptedNames) {
  // With encryption on only .cry parts count, so the plain part 5 is ignored and the next is 3.
  // The delivered name carries .cry and the log ends .cry.log. g_ZipDestPath lacks .cry, as the
  // text box adding it shows.
  form->chkEncrypt.setValue(1);
  makeEncryptedPart("Standard_Strovia_d_20050215__2.zip.cry", {"a"}, "pw");
  makeArchive(destination / "Standard_Strovia_d_20050215__5.zip", {"b"});  // a plain part: not this kind
  ASSERT_TRUE(Open_Zip(false));
  const auto& run = runState();
  EXPECT_EQ(run.g_ZipFileName, "Standard_Strovia_d_20050215__3.zip.cry");
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__3.zip");
  EXPECT_EQ(run.g_ZipLogPath, run.g_ZipTempPath + ".cry.log");
  EXPECT_EQ(form->txtZipArchive.Text(), run.g_ZipDestPath + ".cry");
}

TEST_F(OpenZip, AppendWithNothingThereCreatesTheUnnumberedPart) {
  // With append and no part there, the unnumbered part is created; delivered lists the parts
  // handed over, in order.
  form->chkAppendArchive.setValue(1);
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215.zip");
  EXPECT_EQ(members(), 0);
  // When it is full the parts go on with 1 and 2.
  ASSERT_TRUE(Open_Zip(true));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__1.zip");
  ASSERT_TRUE(Open_Zip(true));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__2.zip");
  EXPECT_EQ(delivered, (std::vector<std::string>{"Standard_Strovia_d_20050215.zip", "Standard_Strovia_d_20050215__1.zip"}));
}

TEST_F(OpenZip, AppendContinuesTheUnnumberedPartWithItsLog) {
  // The existing part and its log are brought to temp. New log lines follow the old ones, each
  // prefixed with the fixture clock's date and time, and ZipSize starts at the part's current
  // size.
  form->chkAppendArchive.setValue(1);
  form->chkWriteLog.setValue(1);
  makeArchive(destination / "Standard_Strovia_d_20050215.zip", {"a", "b"});
  writeFile(destination / "Standard_Strovia_d_20050215.zip.log", "14.02.2005 23:00:00 earlier\r\n");
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215.zip");
  EXPECT_EQ(members(), 2);
  EXPECT_EQ(runState().ZipSize, static_cast<double>(fs::file_size(destination / "Standard_Strovia_d_20050215.zip")));
  runState().LogFileNo.writeLine("next");
  runState().LogFileNo.close();
  EXPECT_EQ(readFile(runState().g_ZipLogPath), "14.02.2005 23:00:00 earlier\r\n15.02.2005 10:30:00 next\r\n");
}

TEST_F(OpenZip, AppendContinuesTheHighestNumberedPart) {
  // Append takes the highest numbered part, 2 over 1 and over the unnumbered one, and opens it
  // with its three members without asking anything.
  form->chkAppendArchive.setValue(1);
  makeArchive(destination / "Standard_Strovia_d_20050215.zip", {"a"});
  makeArchive(destination / "Standard_Strovia_d_20050215__1.zip", {"b"});
  makeArchive(destination / "Standard_Strovia_d_20050215__2.zip", {"c", "d", "e"});
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__2.zip");
  EXPECT_EQ(members(), 3);
  EXPECT_EQ(ui.boxes().size(), 0u);
}

TEST_F(OpenZip, AppendDecryptsTheEncryptedPart) {
  form->chkAppendArchive.setValue(1);
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("right one");
  makeEncryptedPart("Standard_Strovia_d_20050215__2.zip.cry", {"a", "b"}, "right one");
  // The bar is reset to 0, so reading 100 afterwards shows the decryption reported its progress.
  // No .cry copy is left in temp, while g_ZipFileName keeps the .cry name.
  form->ProgressBar3.setValue(0);
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__2.zip");
  EXPECT_EQ(runState().g_ZipFileName, "Standard_Strovia_d_20050215__2.zip.cry");
  EXPECT_EQ(members(), 2);
  EXPECT_FALSE(fs::exists(runState().g_ZipTempPath + ".cry"));
  EXPECT_EQ(form->ProgressBar3.Value(), 100.0f);
}

TEST_F(OpenZip, AppendUnencryptedUnnumberedPartEncryptedDoesNotTakeThePlainOne) {
  form->chkAppendArchive.setValue(1);
  form->chkEncrypt.setValue(1);
  makeEncryptedPart("Standard_Strovia_d_20050215.zip.cry", {"a"}, "");
  // The unnumbered .cry part is continued; its single member shows it was decrypted.
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215.zip");
  EXPECT_EQ(members(), 1);
}

TEST_F(OpenZip, WrongPasswordKeepsThePartAndGoesOnInTheNextOne) {
  form->chkAppendArchive.setValue(1);
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("wrong");
  makeEncryptedPart("Standard_Strovia_d_20050215__2.zip.cry", {"a", "b"}, "right");
  // The stored bytes are kept to show the part is left exactly as it was.
  const std::string stored = readFile(destination / "Standard_Strovia_d_20050215__2.zip.cry");
  // The wrong-password box is answered OK. The part stays unchanged, no decrypted copy remains in
  // temp, and the run goes on in part 3 with no members.
  ui.answerNextBox(vbOK);
  ASSERT_TRUE(Open_Zip(false));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 302");
  EXPECT_EQ(ui.boxes()[0].title, "text 16");
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__3.zip");
  EXPECT_EQ(members(), 0);
  EXPECT_EQ(readFile(destination / "Standard_Strovia_d_20050215__2.zip.cry"), stored);
  EXPECT_FALSE(fs::exists(temp / "Standard_Strovia_d_20050215__2.zip"));
}

// A part that the right password cannot decrypt whole says what failed, instead of asking for the
// password; it stays at the destination as it was, and the run goes on in the next part.
TEST_F(OpenZip, AnEncryptedPartCutShortSaysSoAndGoesOnInTheNextOne) {
  form->chkAppendArchive.setValue(1);
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("right");
  makeEncryptedPart("Standard_Strovia_d_20050215__2.zip.cry", {"a", "b"}, "right");
  const fs::path part = destination / "Standard_Strovia_d_20050215__2.zip.cry";
  // Cutting 64 bytes from the end leaves the encrypted part incomplete while the password stays
  // right.
  fs::resize_file(part, fs::file_size(part) - 64);
  const std::string stored = readFile(part);
  ui.answerNextBox(vbOK);
  ASSERT_TRUE(Open_Zip(false));
  ASSERT_EQ(ui.boxes().size(), 1u);
  // rfind from position 0 is a starts-with check, since the message ends with a detail in
  // parentheses.
  EXPECT_EQ(ui.boxes()[0].prompt.rfind("The latest archive part could not be decrypted: the encrypted archive "
                                       "Standard_Strovia_d_20050215__2.zip.cry is cut short (",
                                       0),
            0u)
      << ui.boxes()[0].prompt;
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__3.zip");
  EXPECT_EQ(members(), 0);
  EXPECT_EQ(readFile(part), stored);
  EXPECT_FALSE(fs::exists(temp / "Standard_Strovia_d_20050215__2.zip"));
}

TEST_F(OpenZip, PartThatCannotBeOpenedIsNeverReplaced) {
  form->chkAppendArchive.setValue(1);
  // A file with the part's name that is no archive brings box 343 and is passed over for part 1.
  // It is neither overwritten nor copied to temp.
  writeFile(destination / "Standard_Strovia_d_20050215.zip", "this is no archive");
  ui.answerNextBox(vbOK);
  ASSERT_TRUE(Open_Zip(false));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 343");
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__1.zip");
  EXPECT_EQ(readFile(destination / "Standard_Strovia_d_20050215.zip"), "this is no archive");
  EXPECT_FALSE(fs::exists(temp / "Standard_Strovia_d_20050215.zip"));
}

TEST_F(OpenZip, PartNumberPastTheLimitIsAnErrorWithAMessage) {
  // 40000 lies above the last usable number 32767. The result is one box, one reported error, and
  // no archive left open.
  makeArchive(destination / "Standard_Strovia_d_20050215__40000.zip", {"a"});
  ui.answerNextBox(vbOK);
  static_cast<void>(Open_Zip(false));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 344");
  EXPECT_EQ(reportsOf("Open_Zip of Formular frmMain_Strovia"), 1);
  EXPECT_FALSE(runState().Zip && runState().Zip->isOpen());
}

TEST_F(OpenZip, NoPartAfterTheLastNumber) {
  // The last number is taken, so no part 32768 is started.
  makeArchive(destination / "Standard_Strovia_d_20050215__32767.zip", {"a"});
  ui.answerNextBox(vbOK);
  static_cast<void>(Open_Zip(false));
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(temp / "Standard_Strovia_d_20050215__32768.zip"));
  // Said once per run.
  EXPECT_FALSE(Open_Zip(true));
  EXPECT_EQ(ui.boxes().size(), 1u);
  // The second attempt fails without a new box and sets g_StopRequested, so the run stops.
  EXPECT_TRUE(runState().g_StopRequested);
}

TEST_F(OpenZip, NoPeriodChosenIsReported) {
  // With the daily option cleared no period is chosen, and one error is reported.
  form->optArchive(0).setValue(false);
  static_cast<void>(Open_Zip(false));
  EXPECT_EQ(reportsOf("Open_Zip of Formular frmMain_Strovia"), 1);
}

// Each failure is logged with the number of the step it happened in; these numbers are what the
// error logs of earlier versions hold, so they never change.
TEST_F(OpenZip, AFailureIsLoggedWithTheNumberOfItsStep) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    long step;
  };
  const std::string periodsPart = "Standard_Strovia_d_20050215.zip";
  const Case cases[] = {
      {"no period chosen", [this] { form->optArchive(0).setValue(false); }, 2},
      {"a part number past the limit",
       [this] { makeArchive(destination / "Standard_Strovia_d_20050215__40000.zip", {"a"}); }, 9},
      {"a part brought over that cannot be opened",
       [&] {
         form->chkAppendArchive.setValue(1);
         writeFile(destination / periodsPart, "this is no archive");
       },
       11},
      {"a part that cannot be brought over",
       [&] {
         form->chkAppendArchive.setValue(1);
         makeArchive(destination / periodsPart, {"a"});
         // A folder at the copy's place in temp blocks bringing the part over.
         writeFile(temp / periodsPart / "x", "a folder in the copy's place");
       },
       81},
  };
  // Each case starts from empty folders, the daily period and no append. partNumbersUsedUp is
  // cleared too, since it stays set in runState across Open_Zip calls. Only the last reported step
  // is compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(destination);
    fs::remove_all(temp);
    fs::create_directories(destination);
    form->optArchive(0).setValue(true);
    form->chkAppendArchive.setValue(0);
    runState().partNumbersUsedUp = false;
    c.arrange();
    ui.answerNextBox(vbOK);
    static_cast<void>(Open_Zip(false));
    const std::vector<long> steps = reportedSteps("Open_Zip of Formular frmMain_Strovia");
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), c.step);
  }
}

TEST_F(OpenZip, FtpOnlyListingFailsWithTwoMessages) {
  // With only FTP ticked the listing fails. Two boxes follow, the second joining two texts with
  // CRLF, and the news box shows the first message.
  form->chkFTP.setValue(1);
  form->chkDrive.setValue(0);
  ui.answerNextBox(vbOK);
  ui.answerNextBox(vbOK);
  static_cast<void>(Open_Zip(false));
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 141");
  EXPECT_EQ(ui.boxes()[0].title, "text 109");
  EXPECT_EQ(ui.boxes()[1].prompt, "text 249\r\ntext 174");
  EXPECT_EQ(ui.boxes()[1].title, "text 23");
  EXPECT_EQ(form->RtbNews1.Text(), "text 141");
}

TEST_F(OpenZip, FtpOnlyContinuesThePartFromTheServer) {
  form->chkFTP.setValue(1);
  form->chkDrive.setValue(0);
  form->chkAppendArchive.setValue(1);
  form->txtFTPdir.setText("backup");
  const fs::path server = root / "server";
  fs::create_directories(server);
  makeArchive(server / "Standard_Strovia_d_20050215__4.zip", {"a", "b"});
  // The stub fills lstServerFiles with two parts and an unrelated file, which is not taken as a
  // part.
  engine::destinationCalls().FTPListDirectory = [this](const std::string&, bool) {
    form->lstServerFiles.Clear();
    form->lstServerFiles.AddItem("Standard_Strovia_d_20050215__2.zip");
    form->lstServerFiles.AddItem("Standard_Strovia_d_20050215__4.zip");
    form->lstServerFiles.AddItem("notes.txt");
    return true;
  };
  std::vector<std::string> fetched;
  // Only the highest part, __4, is fetched, into temp under its local name. A name missing on the
  // server reports success without writing a file.
  engine::destinationCalls().FTPretrieve_files = [&](const std::string&, const std::string& name, const std::string& folder,
                                  const std::string& localName) {
    fetched.push_back(name);
    if (!fs::exists(server / name)) return true;
    fs::copy_file(server / name, fs::path(folder) / localName);
    return true;
  };
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__4.zip");
  EXPECT_EQ(members(), 2);
  EXPECT_EQ(fetched, (std::vector<std::string>{"Standard_Strovia_d_20050215__4.zip"}));
  // The text box shows the server folder and part name after an ellipsis instead of a local path.
  EXPECT_EQ(form->txtZipArchive.Text(), "... backup/Standard_Strovia_d_20050215__4.zip");
}

TEST_F(OpenZip, FtpOnlyAppendWithNothingOnTheServerBeginsTheUnnumberedPart) {
  form->chkFTP.setValue(1);
  form->chkDrive.setValue(0);
  form->chkAppendArchive.setValue(1);
  engine::destinationCalls().FTPListDirectory = [](const std::string&, bool) { return true; };
  // Retrieval succeeds but writes nothing, so the part counts as absent and the unnumbered part
  // begins empty.
  engine::destinationCalls().FTPretrieve_files = [](const std::string&, const std::string&, const std::string&, const std::string&) {
    return true;  // connected and listed, but no such file
  };
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215.zip");
  EXPECT_EQ(members(), 0);
}

TEST_F(OpenZip, ClosingTheRunFilesFinishesThePart) {
  ASSERT_TRUE(Open_Zip(false));
  writeFile(sources / "a.txt", "a");
  runState().Zip->Files.AddFileByName((sources / "a.txt").string(), 6, true, false);
  // closeRunFiles writes the open part to its temp path, so reopening it shows the added member.
  engine::closeRunFiles();
  platform::ZipArchive check;
  check.Open(runState().g_ZipTempPath);
  EXPECT_EQ(check.Files.Count(), 1);
  engine::closeRunFiles();  // harmless when nothing is open
}

TEST_F(OpenZip, NewMediumOkOpensTheNextPart) {
  // The probe reports the root drive ready with 1 GiB free. Answering OK opens part 2 and takes
  // the free space from the probe.
  platform::FakeDriveProbe probe;
  platform::VolumeInfo disk;
  disk.ready = true;
  disk.availableBytes = 1u << 30;
  probe.add("/", disk);
  platform::ScopedDriveProbe installed(probe);
  ASSERT_TRUE(Open_Zip(false));
  ui.answerNextBox(vbOK);
  EXPECT_TRUE(engine::Insert_new_media(true));
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The prompt joins six texts with CRLF and offers OK and Cancel.
  EXPECT_EQ(ui.boxes()[0].prompt, "text 124\r\ntext 292\r\ntext 293\r\ntext 294\r\ntext 125\r\ntext 126");
  EXPECT_EQ(ui.boxes()[0].title, "qvz Strovia XP");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbOKCancel);
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__2.zip");
  EXPECT_DOUBLE_EQ(runState().g_MediaFreeSpace, static_cast<double>(1u << 30));
}

TEST_F(OpenZip, NewMediumCancelStopsTheRunAndEndsTheProgram) {
  bool ended = false;
  form->endProgram = [&] { ended = true; };
  // Cancel on the medium prompt brings an information box, answered OK. The run is asked to stop
  // and the program ends.
  ui.answerNextBox(vbCancel);
  ui.answerNextBox(vbOK);
  EXPECT_FALSE(engine::Insert_new_media(true));
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].prompt, "text 127\r\ntext 128\r\ntext 129");
  EXPECT_EQ(ui.boxes()[1].style, platform::vbInformation);
  EXPECT_TRUE(runState().g_StopRequested);
  EXPECT_TRUE(ended);
}

TEST_F(OpenZip, NewMediumDuringARunEndsTheProgramAfterTheRun) {
  bool ended = false, stopAsked = false, stillRunningAfterPrompt = false;
  form->endProgram = [&] { ended = true; };
  form->cmdCancelBackUp_Click = [&] { stopAsked = true; };
  // Here the prompt comes from inside a run. Cancel asks the run to stop through
  // cmdCancelBackUp_Click, and the program ends only after runBackup returns.
  form->runBackup = [&] {
    ui.answerNextBox(vbCancel);
    ui.answerNextBox(vbOK);
    static_cast<void>(engine::Insert_new_media(true));
    stillRunningAfterPrompt = !ended;
  };
  form->cmdBackUpNow();
  EXPECT_TRUE(stopAsked);
  EXPECT_TRUE(stillRunningAfterPrompt);  // the run cleans up first
  EXPECT_TRUE(ended);
}

TEST_F(OpenZip, UnattendedRunAnswersCancelWithoutABox) {
  // With g_RunMode set no box is shown; the prompt counts as Cancel and one error is reported.
  g_RunMode = true;
  form->endProgram = [] {};
  EXPECT_FALSE(engine::Insert_new_media(true));
  EXPECT_EQ(ui.boxes().size(), 0u);
  EXPECT_TRUE(runState().g_StopRequested);
  EXPECT_EQ(reportsOf("Insert_new_media of Formular frmMain_Strovia"), 1);
}

TEST_F(OpenZip, CipherProgressIsCappedAt100) {
  // Values above 100 are capped; a negative value leaves the bar where it was.
  engine::cypher_Progress(150);
  EXPECT_EQ(form->ProgressBar3.Value(), 100.0f);
  engine::cypher_Progress(0);
  EXPECT_EQ(form->ProgressBar3.Value(), 0.0f);
  engine::cypher_Progress(-5);  // ignored
  EXPECT_EQ(form->ProgressBar3.Value(), 0.0f);
}


// ---- The drive and the FTP server ticked together ----

class OpenZipDriveAndServer : public OpenZip {
 protected:
  void SetUp() override {
    OpenZip::SetUp();
    // FTP is ticked here as well, so numbering and continuing depend on both places.
    form->chkFTP.setValue(1);
  }
  // The server lists `names`, each with its size where one is given.
  void serverHolds(std::vector<std::pair<std::string, std::optional<std::uint64_t>>> files) {
    // The three stubs answer from one list: the listing gives the names, the listed size is
    // nullopt when missing or not given, and a query by name reports Present with the size and a
    // modified time of 1, or Absent.
    engine::destinationCalls().FTPListDirectory = [this, files](const std::string&, bool) {
      form->lstServerFiles.Clear();
      for (const auto& file : files) form->lstServerFiles.AddItem(file.first);
      return true;
    };
    engine::destinationCalls().FTPListedSize = [files](const std::string& name) -> std::optional<std::uint64_t> {
      for (const auto& file : files) {
        if (file.first == name) return file.second;
      }
      return std::nullopt;
    };
    // Asked by name, the server answers for the same files.
    engine::destinationCalls().FTPask_file = [files](const std::string& name) {
      platform::RemoteFile answer;
      answer.presence = platform::RemoteFile::Presence::Absent;
      for (const auto& file : files) {
        if (file.first != name) continue;
        answer.presence = platform::RemoteFile::Presence::Present;
        answer.size = file.second;
        answer.modified = 1;
      }
      return answer;
    };
  }
  std::uint64_t sizeOf(const std::string& name) const { return fs::file_size(destination / name); }
};

TEST_F(OpenZipDriveAndServer, ANewPartIsNumberedBeyondTheHighestPartOnTheServerToo) {
  // The local folder is empty, the server holds part 1 of the day: it must not be replaced.
  serverHolds({{"Standard_Strovia_d_20050215__1.zip", 100}});
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__2.zip");
  // The listing worked and nothing was continued.
  EXPECT_FALSE(runState().serverNotListed);
  EXPECT_FALSE(runState().partContinued);
}

TEST_F(OpenZipDriveAndServer, AFailedListingNumbersFromTheDriveAndGoesOn) {
  makeArchive(destination / "Standard_Strovia_d_20050215__3.zip", {"a"});
  // A failed listing numbers from the drive alone, 3 to 4. It is reported without a box and
  // recorded in serverNotListed.
  engine::destinationCalls().FTPListDirectory = [](const std::string&, bool) { return false; };
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__4.zip");
  EXPECT_TRUE(runState().serverNotListed);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(reportsOf("Open_Zip of Formular frmMain_Strovia"), 1);
}

TEST_F(OpenZipDriveAndServer, AppendContinuesOnlyAPartThatIsTheHighestEverywhereAndOfTheSameSize) {
  form->chkAppendArchive.setValue(1);
  const std::string part2 = "Standard_Strovia_d_20050215__2.zip";
  makeArchive(destination / part2, {"a", "b"});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::optional<std::uint64_t>>> server;  // the sizes: 0 = the drive's
    const char* opened;
    bool continued;
  };
  // A part is continued only when the drive's part is also the highest on the server, with a
  // listed size equal to the drive's; an unknown size counts as different. Otherwise a new part
  // follows the highest number found anywhere, here 3 or 6.
  const std::vector<Case> cases = {
      {"nothing on the server", {}, "__2", true},
      {"the same part, the same size", {{part2, 0}}, "__2", true},
      {"the same part, another size", {{part2, 1}}, "__3", false},
      {"the same part, no size listed", {{part2, std::nullopt}}, "__3", false},
      {"a later part on the server", {{"Standard_Strovia_d_20050215__5.zip", 10}}, "__6", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::optional<std::uint64_t>>> server = c.server;
    for (auto& file : server) {
      if (file.second == std::uint64_t{0}) file.second = sizeOf(part2);
    }
    serverHolds(server);
    // The folders are set again after resetRunState, and the Zip is closed at the end of each case
    // so the next can open the part.
    engine::resetRunState();
    runState().DestDir = destination.string();
    runState().TempDir = temp.string();
    ASSERT_TRUE(Open_Zip(false));
    EXPECT_EQ(tempName(), std::string("Standard_Strovia_d_20050215") + c.opened + ".zip");
    EXPECT_EQ(runState().partContinued, c.continued);
    EXPECT_EQ(members(), c.continued ? 2 : 0);
    runState().Zip->Close();
  }
}

TEST_F(OpenZip, APartThatAnotherRunHoldsLockedIsNotContinued) {
  form->chkAppendArchive.setValue(1);
  makeArchive(destination / "Standard_Strovia_d_20050215__2.zip", {"a", "b"});
  {
    // Another run continues part 2 and holds its lock.
    platform::InstanceLock other(destinationFile("Standard_Strovia_d_20050215__2.zip"), true);
    // With the part's destination path locked by another holder, Open_Zip passes it over: new part
    // 3, not continued, no lock taken.
    ASSERT_EQ(other.state(), platform::InstanceLock::State::Acquired);
    ASSERT_TRUE(Open_Zip(false));
    EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__3.zip");
    EXPECT_EQ(members(), 0);
    EXPECT_FALSE(runState().partContinued);
    EXPECT_FALSE(runState().partLock);
  }
  // Once it is free, the next run continues it and holds it locked until its delivery.
  runState().Zip->Close();
  engine::resetRunState();
  runState().DestDir = destination.string();
  runState().TempDir = temp.string();
  ASSERT_TRUE(Open_Zip(false));
  EXPECT_EQ(tempName(), "Standard_Strovia_d_20050215__2.zip");
  EXPECT_TRUE(runState().partContinued);
  // A second lock on the same path now reports HeldElsewhere, which shows Open_Zip holds the lock.
  platform::InstanceLock second(destinationFile("Standard_Strovia_d_20050215__2.zip"), true);
  EXPECT_EQ(second.state(), platform::InstanceLock::State::HeldElsewhere);
}

}  // namespace
