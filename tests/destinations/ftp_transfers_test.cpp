// The FTP module against a real FTP server on 127.0.0.1 (pyftpdlib): the folder walk, upload,
// listing, retrieval by mask, deletion, the connection test, the read-only user, a hostile
// listing, and that the password shows up nowhere.

#include "support/fake_drive_probe.h"
#include "destinations/ftp_fixture.h"
#include "destinations/ftp_setup.h"
#include "destinations/inet_ftp.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

using A_Strovia_InetFTP::FTPcopy_files;
using A_Strovia_InetFTP::FTPdelete_files;
using A_Strovia_InetFTP::FTPListDirectory;
using A_Strovia_InetFTP::FTPretrieve_files;

// Each case sets the folder field and uploads with creation on. The expected paths put "/a/b" and
// "x/y" at the same relative place below the server's root, so a leading slash does not change
// where the file lands.
TEST_F(FtpTest, UploadWithCreationWalksAndMakesEveryLevelOfTheFolder) {
  struct Case {
    std::string folder;
    std::string expectedPath;  // below the server's root
  };
  // The three folders share no level, so after the loop the server holds exactly three files,
  // which the final file-list check expects.
  const std::vector<Case> cases = {{"/a/b", "a/b/part.zip"}, {"x/y", "x/y/part.zip"}, {"plain", "plain/part.zip"}};
  // The content is compared byte for byte after each upload, so any change to the bytes in transit
  // fails the case.
  const std::string bytes = "PK\x03\x04 some archive bytes";
  const std::string file = localFile("part.zip", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    form->txtFTPdir.setText(c.folder);
    // ASSERT stops at the first failed upload, so a broken folder walk does not also produce a
    // misleading content failure.
    ASSERT_TRUE(FTPcopy_files(true, file, "part.zip"));
    EXPECT_EQ(readFile(server->root() / c.expectedPath), bytes);
    EXPECT_EQ(form->lblFTPstatus.Caption(), "text 38") << "the session is closed at the end";
  }
  // The second upload into an existing folder: MKDIR is refused (it exists), the CD decides.
  form->txtFTPdir.setText("/a/b");
  // The folder "/a/b" already exists from the first case, and the upload must still succeed even
  // though making its first level is refused.
  EXPECT_TRUE(FTPcopy_files(true, file, "part.zip"));
  // The news box holds the command log, and the walk issues one command per level: MKDIR for "a",
  // then a CD into "b".
  EXPECT_NE(form->RtbNews1.Text().find("COMMAND : MKDIR a"), std::string::npos);
  EXPECT_NE(form->RtbNews1.Text().find("COMMAND : CD b"), std::string::npos);
  // The whole tree below the root is compared, so a stray file at any depth fails this check.
  EXPECT_EQ(server->files(), (std::vector<std::string>{"a/b/part.zip", "plain/part.zip", "x/y/part.zip"}))
      << "no temporary upload is left behind";
}

// Three malformed folders are tried: "p//q" has an empty level between its slashes, "" is empty,
// and "   " holds only blanks. Each must fail, leave the status label at the closed-session text,
// and put "text 28" in the news box.
TEST_F(FtpTest, AnEmptyLevelOrAMissingFolderFailsTheConnection) {
  const std::string file = localFile("part.zip", "bytes");
  for (const std::string folder : {"p//q", "", "   "}) {
    SCOPED_TRACE(folder);
    form->txtFTPdir.setText(folder);
    EXPECT_FALSE(FTPcopy_files(true, file, "part.zip"));
    EXPECT_EQ(form->lblFTPstatus.Caption(), "text 38");
    EXPECT_NE(form->RtbNews1.Text().find("text 28"), std::string::npos);
  }
  // Without creation a folder that is not there is not entered.
  form->txtFTPdir.setText("missing");
  // With creation off, the module only tries to enter the folder. The checks that follow show it
  // did not make the folder either.
  EXPECT_FALSE(FTPcopy_files(false, file, "part.zip"));
  EXPECT_FALSE(fs::exists(server->root() / "missing"));
  EXPECT_TRUE(server->files().size() <= 1u);
}

// Sets up the configured "backup" folder with two matching parts, a non-archive text file and a
// folder whose name also fits the mask. The second part is 300000 bytes and is compared whole
// after retrieval.
TEST_F(FtpTest, ListingRetrievalByMaskAndDeletion) {
  fs::create_directories(server->root() / "backup/old_Strovia_folder.cry");
  writeFile(server->root() / "backup/Std_Strovia_d_20050215__1.zip.cry", "first part");
  writeFile(server->root() / "backup/Std_Strovia_d_20050215__2.zip.cry", std::string(300000, 'x'));
  writeFile(server->root() / "backup/notes.txt", "not an archive");

  // An empty folder argument lists the configured folder, as the expected entries from "backup"
  // show.
  ASSERT_TRUE(FTPListDirectory("", false));
  // Folders come back with a trailing slash. The list is sorted because the order the server
  // returns entries in is not fixed.
  std::vector<std::string> entries = listed();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Std_Strovia_d_20050215__1.zip.cry", "Std_Strovia_d_20050215__2.zip.cry",
                                               "notes.txt", "old_Strovia_folder.cry/"}));

  // The mask also fits "old_Strovia_folder.cry", but only files are fetched.
  ASSERT_TRUE(FTPretrieve_files("", "*_Strovia_*.cry", restore.string(), ""));
  EXPECT_EQ(namesIn(restore),
            (std::vector<std::string>{"Std_Strovia_d_20050215__1.zip.cry", "Std_Strovia_d_20050215__2.zip.cry"}))
      << "the two archives match, the text file and the folder are not fetched";
  EXPECT_EQ(readFile(restore / "Std_Strovia_d_20050215__2.zip.cry"), std::string(300000, 'x'));
  // After a retrieval the server-file list box is left empty.
  EXPECT_EQ(form->lstServerFiles.ListCount(), 0);

  // A mask that matches nothing: text 25, nothing fetched, and still a success.
  ASSERT_TRUE(FTPretrieve_files("", "*.nothing", (local / "none").string(), ""));
  // A mask that matches nothing still returns true and only adds "text 25" to the news box.
  EXPECT_NE(form->RtbNews1.Text().find("text 25"), std::string::npos);
  EXPECT_TRUE(namesIn(local / "none").empty());

  // With a local name only the entry equal to the mask is fetched, under that name.
  ASSERT_TRUE(FTPretrieve_files("", "notes.txt", (local / "one").string(), "renamed.txt"));
  // Given a local name, the mask is compared as a plain name: "notes.txt" equals one entry, which
  // is saved as "renamed.txt".
  EXPECT_EQ(namesIn(local / "one"), std::vector<std::string>{"renamed.txt"});
  // The same local name with a wildcard mask fetches nothing, because "*.txt" equals no entry
  // literally.
  ASSERT_TRUE(FTPretrieve_files("", "*.txt", (local / "two").string(), "renamed.txt"));
  EXPECT_TRUE(namesIn(local / "two").empty()) << "a mask with wildcards equals no entry";

  ASSERT_TRUE(FTPdelete_files(false, "notes.txt"));
  EXPECT_FALSE(fs::exists(server->root() / "backup/notes.txt"));
  // The log line has two spaces after DELETE. The search text must match it exactly, or this check
  // fails.
  EXPECT_NE(form->RtbNews1.Text().find("COMMAND : DELETE  notes.txt"), std::string::npos);
  // Deleting what is not there is a refusal, and a failure.
  EXPECT_FALSE(FTPdelete_files(false, "notes.txt"));
  // A second deletion of the same name fails, and "text 297" appears in the news box.
  EXPECT_NE(form->RtbNews1.Text().find("text 297"), std::string::npos);
}

// Every FTP command is followed by a one-second pause (and a deletion is preceded by one), as the
// program runs; the test suite's shortened waits make each second 10 ms.
TEST_F(FtpTest, EachCommandIsFollowedByAPauseOfASecond) {
  // The same deletion runs twice: first with real waits switched on by ScopedRealWaits, then with
  // the suite's shortened waits. The optional holds the guard, so real waits end with their
  // iteration.
  for (const bool realWaits : {true, false}) {
    std::optional<ScopedRealWaits> real;
    if (realWaits) real.emplace();
    // The file is recreated each round because the round before deleted it.
    writeFile(server->root() / "backup/notes.txt", "x");
    const auto before = clock.monotonicNow();
    ASSERT_TRUE(FTPdelete_files(false, "notes.txt"));
    const auto paused = clock.monotonicNow() - before;
    // Two seconds is the lower bound: one pause before the deletion and one after its command.
    if (realWaits) EXPECT_GE(paused, std::chrono::seconds(2));
    else EXPECT_LT(paused, std::chrono::seconds(1));
  }
}

// The login folder holds a part but "backup" is empty. The listing must come from "backup" alone
// and not fall back to where the login starts.
TEST_F(FtpTest, AnEmptyFolderListsNothingNotTheLoginFolder) {
  writeFile(server->root() / "Std_Strovia_d_20050215__7.zip", "in the login folder");
  fs::create_directories(server->root() / "backup");
  ASSERT_TRUE(FTPListDirectory("", true));
  EXPECT_TRUE(listed().empty());
  // Even the mask "*" fetches nothing, since the empty listing just made is the only source.
  ASSERT_TRUE(FTPretrieve_files("", "*", restore.string(), ""));
  EXPECT_TRUE(namesIn(restore).empty()) << "only the listing just made is fetched";
}

// A stale temporary upload for profile "Standard" sits beside the server's old copy. Afterwards
// only the new, complete "part.zip" may remain.
TEST_F(FtpTest, AnUploadReplacesTheServersCopyWholeAndRemovesStaleTemporaryUploads) {
  form->cmbProfiles.setText("Standard");
  writeFile(server->root() / "backup/part.zip", "old copy");
  const fs::path stale = server->root() / "backup/.strovia-upload-Standard_Strovia_d_20050215__1.zip.part";
  writeFile(stale, "left by a broken upload");
  // Aged two hours, so it is old enough for the clean-up that runs with an upload to remove it.
  setModificationTime(stale.string(), std::chrono::system_clock::now() - std::chrono::hours(2));
  const std::string file = localFile("part.zip", std::string(200000, 'n'));
  ASSERT_TRUE(FTPcopy_files(false, file, "part.zip"));
  EXPECT_EQ(readFile(server->root() / "backup/part.zip"), std::string(200000, 'n'));
  EXPECT_EQ(server->files(), std::vector<std::string>{"backup/part.zip"});
}

TEST_F(FtpTest, TheReadOnlyUserCannotUploadAndTheUploadFails) {
  fs::create_directories(server->root() / "backup");
  writeFile(server->root() / "backup/part.zip", "earlier copy");
  // Switches the session to the read-only user, whose upload and deletion the server refuses.
  useReader();
  const std::string file = localFile("part.zip", "new bytes");
  EXPECT_FALSE(FTPcopy_files(false, file, "part.zip"));
  EXPECT_EQ(readFile(server->root() / "backup/part.zip"), "earlier copy");
  EXPECT_EQ(server->files(), std::vector<std::string>{"backup/part.zip"});
  EXPECT_NE(form->RtbNews1.Text().find("text 26"), std::string::npos);
  // Only "55" is searched, so any reply from 550 to 559 satisfies this check.
  EXPECT_NE(form->RtbNews1.Text().find("55"), std::string::npos) << "the server's refusal is shown";
  // The read-only user's deletion fails as well, and the earlier copy stays.
  EXPECT_FALSE(FTPdelete_files(false, "part.zip"));
  EXPECT_TRUE(fs::exists(server->root() / "backup/part.zip"));
}

TEST_F(FtpTest, AWrongPasswordFailsAndNoPasswordIsShownOrLogged) {
  form->txtFTPpassword.setText("wrong-Secret-42");
  EXPECT_FALSE(FTPListDirectory("", false));
  EXPECT_NE(form->RtbNews1.Text().find("text 103"), std::string::npos);
  form->txtFTPpassword.setText("w-secret");
  // Port 70000 lies outside 1 to 65535. The listing fails, and exactly one error-log entry names
  // the settings step.
  form->txtFTPport.setText("70000");
  EXPECT_FALSE(FTPListDirectory("", false));
  EXPECT_EQ(reportsOf("FTP_ini of Modul QVZ_InetFTP"), 1) << "the port outside 1 to 65535 is logged";
  // Restoring the port and running a full upload puts a complete session's commands into the texts
  // searched below.
  form->txtFTPport.setText(std::to_string(server->port()));
  EXPECT_TRUE(FTPcopy_files(true, localFile("a.zip", "a"), "a.zip"));

  // Gathers the news box, the status label and every error-log line, so a password in any of them
  // fails the check.
  std::string everything = form->RtbNews1.Text() + form->lblFTPstatus.Caption();
  for (const auto& line : logLines()) everything += line;
  for (const std::string secret : {"w-secret", "wrong-Secret-42"}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }
}

// Each case breaks one setting and runs a transfer that must fail. It expects exactly one
// error-log entry at the named place, holding both the step and part of the server's reply.
// "onnect" fits "Connect" and "connect" alike.
TEST_F(FtpTest, ATransferTheServerRefusesLogsTheStepAndTheReplyButNeverThePassword) {
  struct Case {
    std::string what;
    std::function<bool()> transfer;
    std::string place;
    std::vector<std::string> logged;  // all in one line of the error log
  };
  writeFile(server->root() / "backup/part.zip", "earlier copy");
  const std::string file = localFile("part.zip", "new bytes");
  const std::vector<Case> cases = {
      {"a wrong password",
       [&] {
         form->txtFTPpassword.setText("wrong-Secret-42");
         return FTPListDirectory("", false);
       },
       "FTPListDirectory of Modul QVZ_InetFTP",
       {"logging in", "530"}},
      {"no server there",
       [&] {
         form->txtFTPport.setText(std::to_string(closedPort()));
         return FTPListDirectory("", false);
       },
       "FTPListDirectory of Modul QVZ_InetFTP",
       {"connecting to the server", "onnect"}},
      {"a folder that is not there",
       [&] {
         form->txtFTPdir.setText("missing");
         return FTPcopy_files(false, file, "part.zip");
       },
       "FTPcopy_files of Modul QVZ_InetFTP",
       {"entering the folder missing", "550"}},
      {"an upload refused",
       [&] {
         useReader();
         return FTPcopy_files(false, file, "part.zip");
       },
       "FTPcopy_files of Modul QVZ_InetFTP",
       {"uploading part.zip", "550"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The error log is removed before each case, so reportsOf counts only that case's entries.
    std::filesystem::remove_all(errorlog::logFile());
    // Earlier cases change the port, folder, user and password, so all four are reset before each
    // transfer.
    form->txtFTPport.setText(std::to_string(server->port()));
    form->txtFTPdir.setText("backup");
    form->txtFTPuser.setText("writer");
    form->txtFTPpassword.setText("w-secret");
    EXPECT_FALSE(c.transfer());
    // ASSERT stops the case here, because the per-line checks below mean nothing without its
    // entry.
    ASSERT_EQ(reportsOf(c.place), 1);
    for (const std::string& line : logLines()) {
      if (line.find(c.place) == std::string::npos) continue;
      for (const std::string& text : c.logged) EXPECT_NE(line.find(text), std::string::npos) << line;
    }
    // Every log line is checked for all three passwords, not only the line at the expected place.
    for (const std::string& line : logLines()) {
      for (const std::string secret : {"w-secret", "wrong-Secret-42", "r-secret"}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
      }
    }
  }
}

// The local test server is named as the proxy, and the real server as "origin.example", a reserved
// name that does not resolve. The upload only succeeds if the module connects to the proxy and
// names the origin in the login.
TEST_F(FtpTest, ThroughAProxyTheProxyIsConnectedAndToldTheServerInTheLogin) {
  // This server plays the FTP proxy: it is connected, and the login names the real server.
  form->chkProxy.setValue(1);
  form->txtFTPProxy.setText("127.0.0.1");
  form->txtFTPserver.setText("origin.example");
  ASSERT_TRUE(FTPcopy_files(true, localFile("a.zip", "through the proxy"), "a.zip"));
  EXPECT_EQ(readFile(server->root() / "backup/a.zip"), "through the proxy");
  // Without the proxy the same settings name a server that is not there.
  form->chkProxy.setValue(0);
  // With the proxy off, the module tries "origin.example" directly, and the listing fails.
  EXPECT_FALSE(FTPListDirectory("", false));
}

// With nothing listening on the port, both "text 28" and "text 103" appear, and the server-file
// list box stays empty.
TEST_F(FtpTest, AServerThatIsNotThereFailsTheConnection) {
  form->txtFTPport.setText(std::to_string(closedPort()));
  EXPECT_FALSE(FTPListDirectory("", false));
  EXPECT_NE(form->RtbNews1.Text().find("text 28"), std::string::npos);
  EXPECT_NE(form->RtbNews1.Text().find("text 103"), std::string::npos);
  EXPECT_EQ(form->lstServerFiles.ListCount(), 0);
}

// The state handler is called directly. Known states set the label and add it to the news box
// followed by CR LF. States 0, 13 and -1 change neither, and state 12 shows the same text as state
// 4.
TEST_F(FtpTest, EachStateOfTheControlIsShownAndUnknownOnesChangeNothing) {
  struct Case {
    int state;
    std::string label;  // lblFTPstatus afterwards
    bool newsLine;
  };
  const std::vector<Case> cases = {{1, "text 29", true}, {4, "text 32", true},  {9, "text 37", true},
                                   {10, "text 38", true}, {0, "", false},        {13, "", false},
                                   {-1, "", false},       {12, "text 32", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Label and news box are cleared first, so each case's output stands alone.
    form->lblFTPstatus.setCaption("");
    form->RtbNews1.setText("");
    destinations::Inet2_StateChanged(c.state);
    EXPECT_EQ(form->lblFTPstatus.Caption(), c.label);
    EXPECT_EQ(form->RtbNews1.Text(), c.newsLine ? c.label + "\r\n" : "");
  }
  // No state, known or unknown, writes to the error log.
  EXPECT_TRUE(logLines().empty());
}

// In FTP a CR LF ends a command, so this folder text carries a second command after the break. The
// file "x" staying shows no deletion reached the server.
TEST_F(FtpTest, ANameWithALineBreakIsRefusedBeforeAnythingIsSent) {
  form->txtFTPdir.setText("backup\r\nDELE x");
  writeFile(server->root() / "x", "must stay");
  EXPECT_FALSE(FTPcopy_files(true, localFile("a.zip", "a"), "a.zip"));
  EXPECT_TRUE(fs::exists(server->root() / "x"));
  form->txtFTPdir.setText("backup");
  // A line break in the remote file name is refused too, and nothing is uploaded.
  EXPECT_FALSE(FTPcopy_files(true, localFile("a.zip", "a"), "a\nb.zip"));
  EXPECT_EQ(server->files(), std::vector<std::string>{"x"});
}

// The event pump runs while the outer listing waits. Its first call starts a nested listing, which
// must be refused while the outer one still completes with its own result.
TEST_F(FtpTest, ASecondTransferWhileOneRunsIsRefusedAsBusy) {
  writeFile(server->root() / "backup/a.zip", "a");
  int nested = 0;
  bool nestedResult = true;
  platform::setEventPumpBackend([&] {
    if (nested++ == 0) nestedResult = FTPListDirectory("", false);
  });
  const bool outer = FTPListDirectory("", false);
  // The hook captures this test's locals by reference, so it is removed before the test returns.
  platform::setEventPumpBackend(nullptr);
  EXPECT_TRUE(outer);
  EXPECT_GT(nested, 0);
  EXPECT_FALSE(nestedResult);
  EXPECT_EQ(listed(), std::vector<std::string>{"a.zip"}) << "the running transfer was not disturbed";
}

// TMPDIR points at a fresh folder, which temp_directory_path honours on POSIX, so the local
// probe's folder can be checked empty afterwards.
TEST_F(FtpTest, TheConnectionTestLeavesNoProbeAnywhere) {
  const ScopedEnvironmentVariable tmp("TMPDIR", makeTempDir("tmp").string());
  destinations::cmdTestFTPconnection_Click();
  EXPECT_EQ(form->lblFTPstatus.Caption(), "text 196");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(server->files().empty()) << "the probe is deleted on the server";
  EXPECT_TRUE(fs::is_directory(server->root() / "backup")) << "the folder was created";
  EXPECT_TRUE(namesIn(restore).empty());
  EXPECT_TRUE(namesIn(fs::temp_directory_path()).empty()) << "the local probe is gone";
  EXPECT_TRUE(form->cmdTestFTPconnection.Enabled());
  // The SEND line shows the probe was written inside the fresh temporary folder.
  EXPECT_NE(form->RtbNews1.Text().find("COMMAND : SEND " + fs::temp_directory_path().string() + "/"), std::string::npos)
      << "the probe was written in the private temporary folder";
  EXPECT_NE(form->RtbNews1.Text().find(" testFTP.qvz"), std::string::npos);
}

// With the read-only user the probe upload is refused. One message box appears, and the local
// probe is still removed.
TEST_F(FtpTest, AFailedConnectionTestSaysSoAndStillRemovesItsProbe) {
  useReader();
  const ScopedEnvironmentVariable tmp("TMPDIR", makeTempDir("tmp").string());
  destinations::cmdTestFTPconnection_Click();
  EXPECT_EQ(form->lblFTPstatus.Caption(), "text 197");
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 198");
  EXPECT_EQ(ui.boxes()[0].title, "text 199");
  EXPECT_TRUE(namesIn(fs::temp_directory_path()).empty()) << "the local probe is gone";
  EXPECT_TRUE(server->files().empty());
}

TEST_F(FtpTest, TheRetrieveButtonFetchesByTheMaskIntoTheRestoreFolder) {
  // The retrieve mask field starts with this default, which the button uses.
  EXPECT_EQ(form->txtRetrieveMask.Text(), "*_Strovia_*.cry");
  writeFile(server->root() / "backup/Std_Strovia_m_200502.zip.cry", "m");
  // The ".log" file does not fit the mask because of its ending, so only the archive part is
  // fetched.
  writeFile(server->root() / "backup/Std_Strovia_m_200502.zip.cry.log", "log");
  destinations::cmdFTPretrieve_Click();
  EXPECT_EQ(namesIn(restore), std::vector<std::string>{"Std_Strovia_m_200502.zip.cry"});
  // The button is enabled again and the mouse pointer is reset to 0 after the retrieval.
  EXPECT_TRUE(form->cmdFTPretrieve.Enabled());
  EXPECT_EQ(form->MousePointer(), 0);
}

TEST_F(FtpTest, TheRestoreFolderPickerAddsTempAndRefusesNoLocalFolder) {
  const fs::path chosen = makeTempDir("picked");
  ui.answerNextDialog(chosen.string());
  destinations::cmdSelectPathFTPrestore_Click();
  // The picker appends "temp" to the chosen folder and creates it.
  EXPECT_EQ(form->txtFTPrestoreDir.Text(), (chosen / "temp").string());
  EXPECT_TRUE(fs::is_directory(chosen / "temp"));
  // An empty answer stands for Cancel.
  ui.answerNextDialog("");
  destinations::cmdSelectPathFTPrestore_Click();
  EXPECT_EQ(form->txtFTPrestoreDir.Text(), (chosen / "temp").string()) << "Cancel changes nothing";
  EXPECT_TRUE(ui.boxes().empty());

  // A folder on a network file system: the warning, and the home folder instead.
  const fs::path share = makeTempDir("share");
  // The fake probe marks the share as a network drive, and ScopedDriveProbe installs it for the
  // rest of the test.
  platform::FakeDriveProbe probe;
  platform::VolumeInfo network;
  network.ready = true;
  network.kind = platform::DriveKind::Network;
  probe.add(share.string(), network);
  platform::ScopedDriveProbe installed(probe);
  // HOME points at a fresh folder, so the fallback "temp" folder is created there.
  const ScopedEnvironmentVariable home("HOME", makeTempDir("home").string());
  ui.answerNextDialog(share.string());
  destinations::cmdSelectPathFTPrestore_Click();
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The warning joins two texts with CR LF, and the field falls back to HOME/temp.
  EXPECT_EQ(ui.boxes()[0].prompt, "text 190\r\ntext 174");
  EXPECT_EQ(form->txtFTPrestoreDir.Text(), (fs::path(std::getenv("HOME")) / "temp").string());
  EXPECT_TRUE(fs::is_directory(fs::path(std::getenv("HOME")) / "temp"));
  EXPECT_FALSE(fs::exists(share / "temp"));
}

using FtpWithoutMlsdTest = FtpServerVariantTest<&FtpServerOptions::noMlsd>;
using FtpNoReplaceTest = FtpServerVariantTest<&FtpServerOptions::noReplace>;
using FtpCraftedListingTest = FtpServerVariantTest<&FtpServerOptions::craftedListing>;

// A server without MLSD is listed with LIST. Names with doubled blanks and a folder with a space
// must come through intact, with the folder marked by a slash.
TEST_F(FtpWithoutMlsdTest, AListingIsParsedWhereTheServerKnowsNoMlsd) {
  fs::create_directories(server->root() / "backup/sub folder");
  writeFile(server->root() / "backup/name with  blanks_Strovia_.cry", "b");
  ASSERT_TRUE(FTPListDirectory("", false));
  std::vector<std::string> entries = listed();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"name with  blanks_Strovia_.cry", "sub folder/"}));
  ASSERT_TRUE(FTPretrieve_files("", "*_Strovia_*.cry", restore.string(), ""));
  EXPECT_EQ(readFile(restore / "name with  blanks_Strovia_.cry"), "b");
}


// This server will not rename onto an existing name, so the old copy is moved aside before the
// rename. Afterwards neither the aside copy nor the temporary upload remains.
TEST_F(FtpNoReplaceTest, AServerThatRenamesOntoNoFileGetsTheOldOneMovedAsideFirst) {
  writeFile(server->root() / "backup/part.zip", "old copy");
  ASSERT_TRUE(FTPcopy_files(false, localFile("part.zip", "new copy"), "part.zip"));
  EXPECT_EQ(readFile(server->root() / "backup/part.zip"), "new copy");
  EXPECT_EQ(server->files(), std::vector<std::string>{"backup/part.zip"});
}


// The crafted listing names an entry outside "backup", beside the real file. It must not be
// listed, and retrieving "*" must write only "good.cry" into the restore folder.
TEST_F(FtpCraftedListingTest, AListedNameThatLeavesTheFolderIsNeverFetched) {
  writeFile(server->root() / "evil", "outside");
  writeFile(server->root() / "backup/good.cry", "inside");
  ASSERT_TRUE(FTPListDirectory("", false));
  EXPECT_EQ(listed(), std::vector<std::string>{"good.cry"}) << "the crafted entry is not listed";
  ASSERT_TRUE(FTPretrieve_files("", "*", restore.string(), ""));
  EXPECT_EQ(namesIn(restore), std::vector<std::string>{"good.cry"});
  EXPECT_EQ(namesIn(local), std::vector<std::string>{"restore"}) << "nothing written beside the folder";
}

// An upload that must not replace (an archive part that this run did not continue): the folder is
// listed once the upload is whole, just before the rename; a file of its name there (another
// run's part) stays as it was, the temporary upload goes, and the error log names the clash.
TEST_F(FtpTest, AnUploadThatMustNotReplaceNeverTakesTheNameOfAFileOnTheServer) { uploadThatMustNotReplace(); }

// The same scenario runs against a server that lists only with LIST, through the fixture's shared
// helper.
TEST_F(FtpWithoutMlsdTest, AnUploadThatMustNotReplaceNeverTakesTheNameOfAFileOnTheServer) {
  uploadThatMustNotReplace();
}

}  // namespace
}  // namespace strovia::test
