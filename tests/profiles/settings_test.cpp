// The per-user settings file, loading the settings into the window, the profile list and switching
// between profiles.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/shared_folders.h"
#include "common/temp_folder_lock.h"
#include "platform/base/text.h"
#include "platform/instance_lock.h"
#include "profile_store_fixture.h"
#include "profiles/mask_tables.h"
#include "profiles/profile_list.h"
#include "profiles/program_settings.h"

namespace {

namespace fs = std::filesystem;
using strovia::test::ProfileStoreTest;
using namespace strovia::controls;

// Collects the list's entries in list order, from index 0 up to ListCount() - 1, so that a test
// can compare the whole list in one expectation; an empty list gives an empty vector.
std::vector<std::string> entries(const ComboBox& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.ListCount(); ++i) names.push_back(list.List(i));
  return names;
}

// Adds nothing to ProfileStoreTest; it only gives these tests their suite name.
class Settings : public ProfileStoreTest {};

TEST_F(Settings, SavingWritesEveryKeyInOrderThenTheCurrentProfile) {
  g_HasSound = true;  // without a sound output the sound switch keeps its stored value
  auto& f = *form;
  // These four numbers come back as MainLeft, MainTop, MainWidth and MainHeight in the expected
  // file below.
  f.setGeometry(120, 240, 9000, 7000);
  f.cmbProfiles.setText("Work");
  f.chkSystray.setValue(vbChecked);
  f.chkErrMsgBox.setValue(vbChecked);
  f.txtFTPserver.setText("ftp.internal");
  f.txtFTPuser.setText("me");
  f.txtFTPpassword.setText("ftp secret");
  f.txtFTPport.setText("2121");
  // The settings go to the per-user settings file, and the current profile's settings go to its
  // own file.
  A_Strovia_Sub::Save_Settings();

  // The keys are written in this fixed order with CRLF line ends. An unticked box is stored as 0
  // and an empty box as an empty value. chkSound=0 here because the box was never ticked, even
  // though sound output is present.
  EXPECT_EQ(strovia::test::readFile(settingsFile()),
            "[Settings]\r\nMainLeft=120\r\nMainTop=240\r\nMainWidth=9000\r\nMainHeight=7000\r\nProfileText=Work\r\n"
            "chkProfileStandard=0\r\nchkStartWithWindow=0\r\nchkSystray=1\r\nchkWinOnTop=0\r\nchkSound=0\r\n"
            "chkErrorLogEmail=0\r\nchkErrMsgBox=1\r\ntxtFTPserver=ftp.internal\r\ntxtFTPuser=me\r\n"
            "txtFTPpassword=ftp secret\r\ntxtFTPrestoreDir=\r\ntxtFTPProxy=\r\ntxtFTPport=2121\r\nchkProxy=0\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(settingsFile().c_str(), &st), 0);
  // Only the owner may read or write the file, which holds the FTP password in plain text.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Saving also created the file of the profile named in the list.
  EXPECT_TRUE(fs::exists(profilePath("Work")));
  EXPECT_EQ(f.INI.INIFile(), profilePath("Work").string());  // left on the profile
  // The profiles folder is the user's folder with a trailing slash.
  EXPECT_EQ(g_ProfilesDir, userFolder().string() + "/");

  // A minimized window keeps the placement stored before.
  f.setGeometry(0, 0, 100, 100);
  // While the window is minimized, its geometry is not written, so MainLeft stays 120 rather than
  // becoming 0.
  f.setWindowState(vbMinimized);
  A_Strovia_Sub::Save_Settings();
  EXPECT_EQ(storedValue(settingsFile(), "Settings", "MainLeft"), "120");
  EXPECT_EQ(storedValue(settingsFile(), "Settings", "MainWidth"), "9000");
}

TEST_F(Settings, LoadingFillsTheWindowWithTheSettingsAndTheirDefaults) {
  // Only four keys are stored; every other control must get its default from Load_Settings.
  writeSettings("txtFTPuser=me\r\ntxtFTPserver=\r\nchkWinOnTop=1\r\nchkSound=1\r\n");
  std::vector<std::string> spoken;
  // Records every text the window would speak, so the test can check when speech happens.
  form->speak = [&](const std::string& text) { spoken.push_back(text); };
  A_Strovia_Sub::Load_Settings();
  auto& f = *form;
  EXPECT_EQ(f.txtFTPserver.Text(), strovia::profiles::kFtpServerPlaceholder);  // emptied: the default
  EXPECT_EQ(f.txtFTPuser.Text(), "me");
  // With no txtFTPport key stored, the port falls back to 21.
  EXPECT_EQ(f.txtFTPport.Text(), "21");
  // The restore folder defaults to backup/temp under the user's home folder.
  EXPECT_EQ(f.txtFTPrestoreDir.Text(), std::string(std::getenv("HOME")) + "/backup/temp");
  EXPECT_EQ(f.chkWinOnTop.Value(), vbChecked);
  EXPECT_EQ(f.chkSound.Value(), vbUnchecked);  // no sound device
  // Without sound output, loading speaks nothing.
  EXPECT_TRUE(spoken.empty());
  // The window leaves its busy state.
  EXPECT_EQ(f.RtbNews1.Text(), "text 3");
  EXPECT_TRUE(f.SSTab1.Enabled());
  EXPECT_TRUE(f.tbTools.Enabled());
  EXPECT_EQ(f.SSTab1.Tab(), strovia::forms::kTabBackup);
  EXPECT_EQ(f.MousePointer(), vbDefault);
  EXPECT_FALSE(f.Animation1.Visible());
  EXPECT_TRUE(f.Frame7.Visible());
  // The label is filled from the backup statistics, so 0 shows they were read for an empty
  // profile.
  EXPECT_EQ(f.lblNumberOfBackups.Caption(), "0");  // the statistics were read
  EXPECT_TRUE(logLines().empty());

  // With sound output, the stored chkSound=1 is shown as ticked, and loading speaks exactly one
  // text.
  g_HasSound = true;
  A_Strovia_Sub::Load_Settings();
  EXPECT_EQ(f.chkSound.Value(), vbChecked);
  EXPECT_EQ(spoken, std::vector<std::string>{"text 2"});
}

TEST_F(Settings, AStartWithoutSoundOutputDoesNotSaveTheSoundSwitchAsOff) {
  writeSettings("chkSound=1\r\n");
  g_HasSound = false;
  A_Strovia_Sub::Load_Settings();
  // The box shows unticked because there is no sound output, although 1 is stored.
  EXPECT_EQ(form->chkSound.Value(), vbUnchecked);
  A_Strovia_Sub::Save_Settings();
  // Without sound output, saving leaves the stored value alone, so the user's 1 is not turned into
  // 0.
  EXPECT_EQ(storedValue(settingsFile(), "Settings", "chkSound"), "1");

  // With sound the user's choice is saved, off included.
  g_HasSound = true;
  A_Strovia_Sub::Load_Settings();
  EXPECT_EQ(form->chkSound.Value(), vbChecked);
  form->chkSound.setValue(vbUnchecked);
  A_Strovia_Sub::Save_Settings();
  EXPECT_EQ(storedValue(settingsFile(), "Settings", "chkSound"), "0");
  // Resets the global so that later tests do not run with sound output.
  g_HasSound = false;
}

TEST_F(Settings, TheLanguageListShowsTheInstalledLanguagesAndSelectsTheOneInUse) {
  const fs::path languages = strovia::languageFolder();
  // Starts from an empty language folder, so that only the three files below exist.
  fs::remove_all(languages);
  // readme.txt has no .lng extension and must not be listed.
  for (const char* file : {"english.lng", "Deutsch.lng", "readme.txt"}) strovia::test::writeFile(languages / file, "");
  g_LanguageName = "english";
  A_Strovia_Sub::Load_Settings();
  // Entries are shown without their extension.
  EXPECT_EQ(entries(form->cmbLanguage), (std::vector<std::string>{"Deutsch", "english"}));
  // Index 1 is "english", the language in use.
  EXPECT_EQ(form->cmbLanguage.ListIndex(), 1);

  g_LanguageName = "deutsch";  // case counts
  A_Strovia_Sub::Load_Settings();
  // The match with the language in use is case-sensitive, so "deutsch" selects nothing, and -1
  // means no entry is selected.
  EXPECT_EQ(form->cmbLanguage.ListIndex(), -1);
  // Restores the language for later tests.
  g_LanguageName = "english";
}

TEST_F(Settings, TheProfileListHoldsStandardFirstAndEachNameOnceIgnoringCase) {
  // The files cover these cases: names that differ only in case, a name that is only the
  // extension, a file that is not a profile, a second spelling of the standard profile, and an
  // upper-case extension. The expected list shows that Photo.PFL is not taken as a profile.
  for (const char* file : {"Work.pfl", "daily.pfl", "DAILY.pfl", "standard.pfl", ".pfl", "old.bak", "Photo.PFL"})
    strovia::test::writeFile(userFolder() / file, "");
  A_Strovia_Sub::Load_Settings();
  // ".pfl" leaves no name and is passed over; the listing goes on after it.
  EXPECT_EQ(entries(form->cmbProfiles), (std::vector<std::string>{"Standard", "DAILY", "Work"}));
  // Names already in the list are checked before adding, so a second load leaves the list
  // unchanged.
  A_Strovia_Sub::Load_Settings();  // loading again adds nothing
  EXPECT_EQ(entries(form->cmbProfiles), (std::vector<std::string>{"Standard", "DAILY", "Work"}));

  fs::remove(userFolder() / "Work.pfl");
  A_Strovia_Sub::Load_Settings();  // an entry whose file is gone stays
  // "Work" is still among the three entries.
  EXPECT_EQ(form->cmbProfiles.ListCount(), 3);
}

TEST_F(Settings, ChoosingAnotherProfileEmptiesTheCurrentArchive) {
  strovia::test::writeFile(userFolder() / "Work.pfl", "");
  A_Strovia_Sub::Load_Settings();
  form->txtZipArchive.setText("/backup/Standard_Strovia_d_20250101__1.zip");
  // Changing the list index raises the list's change handling, which is what empties the archive
  // box.
  form->cmbProfiles.setListIndex(form->cmbProfiles.findItem("Work"));
  EXPECT_EQ(form->cmbProfiles.Text(), "Work");
  EXPECT_EQ(form->txtZipArchive.Text(), "") << "the archive named was the previous profile's";
}

TEST_F(Settings, AddProfileAndClearProfile) {
  auto& list = form->cmbProfiles;
  struct Case {
    const char* name;
    bool added;
  };
  // "Standard" is added to the empty list. Blank and all-space names are refused. "STANDARD" and
  // "work" are refused as duplicates that ignore case. " Standard" is added, so the comparison
  // keeps the leading space.
  for (const Case& c : {Case{"Standard", true}, Case{"   ", false}, Case{"", false}, Case{"STANDARD", false},
                        Case{" Standard", true}, Case{"Work", true}, Case{"work", false}}) {
    const int before = list.ListCount();
    A_Strovia_Sub::add_profile(c.name, list.ListCount());
    EXPECT_EQ(list.ListCount(), before + (c.added ? 1 : 0)) << "'" << c.name << "'";
  }
  EXPECT_EQ(entries(list), (std::vector<std::string>{"Standard", " Standard", "Work"}));

  list.setText("Work");
  form->List1.AddItem("/home/me/*.*");
  // Clearing empties the profile text and the source list (List1) but removes no entry from the
  // profile list.
  A_Strovia_Sub::cmdClearProfile_Click();
  EXPECT_EQ(list.Text(), "");
  EXPECT_EQ(form->List1.ListCount(), 0);
  EXPECT_EQ(list.ListCount(), 3);
}

TEST_F(Settings, OldWorkFilesAreRemovedOnlyFromAGuardedTemporaryFolder) {
  // Moving the clock a day ahead makes the files written below count as a day old.
  clock.setWall(std::chrono::system_clock::now() + std::chrono::hours(24));  // the files are from yesterday
  const fs::path root = strovia::test::makeTempDir("work");
  const fs::path temp = root / "temp_qvz";
  const fs::path backups = root / "backups";
  for (const fs::path& folder : {temp, backups}) {
    // Each folder gets one file with a backup-part name and one file without such a name.
    strovia::test::writeFile(folder / "Standard_Strovia_d_20240101__1.zip", "zip");
    strovia::test::writeFile(folder / "notes.txt", "keep");
  }
  struct Case {
    fs::path temp;
    fs::path destination;
    bool removed;
  };
  // Cleaning happens only when the temporary folder is not the destination. The name temp_qvz
  // alone is not enough.
  for (const Case& c : {Case{backups, backups, false},  // the destination itself
                        Case{temp, temp, false},        // named temp_qvz, but the destination
                        Case{temp, backups, true}}) {
    SCOPED_TRACE(c.temp.string() + " / " + c.destination.string());
    writeProfile("Standard", "[Settings]\r\ntxtPathTemp=" + c.temp.string() +
                                 "\r\ntxtPathBackUp=" + c.destination.string() + "\r\n");
    A_Strovia_Sub::Load_Settings();
    EXPECT_EQ(!fs::exists(c.temp / "Standard_Strovia_d_20240101__1.zip"), c.removed);
    // Only files with a part name are removed; notes.txt always stays.
    EXPECT_TRUE(fs::exists(c.temp / "notes.txt"));
    // The part in the destination folder is never removed. When the temporary folder is the
    // destination, this check is already made by the one above.
    EXPECT_TRUE(fs::exists(backups / "Standard_Strovia_d_20240101__1.zip") || c.temp == backups);
  }
  // A ticked source below the temporary folder keeps it from being cleaned.
  strovia::test::writeFile(temp / "Old_Strovia_w_20241.zip", "zip");
  // A source entry with value 2 that points inside the temporary folder stops the cleaning.
  writeProfile("Standard", "[Settings]\r\ntxtPathTemp=" + temp.string() + "\r\ntxtPathBackUp=" + backups.string() +
                               "\r\n[SourceFoldersFiles]\r\n" + (temp / "notes.txt").string() + "=2\r\n");
  A_Strovia_Sub::Load_Settings();
  EXPECT_TRUE(fs::exists(temp / "Old_Strovia_w_20241.zip"));
}

// Another run (of a second program folder sharing the temporary folder, say) holds the folder's run
// lock while it writes there: loading deletes none of its files and says nothing. With the lock
// free, the old files go, and loading lets the lock go at once.
TEST_F(Settings, OldWorkFilesGoOnlyUnderTheTemporaryFoldersRunLock) {
  clock.setWall(std::chrono::system_clock::now() + std::chrono::hours(24));  // the files are from yesterday
  const fs::path root = strovia::test::makeTempDir("work");
  const fs::path temp = root / "temp_qvz";
  const fs::path part = temp / "Other_Strovia_d_20240101__1.zip";
  strovia::test::writeFile(part, "another run's part in the making");
  writeProfile("Standard", "[Settings]\r\ntxtPathTemp=" + temp.string() + "\r\ntxtPathBackUp=" +
                               (root / "backups").string() + "\r\n");
  {
    // Stands for another run that holds the folder's run lock until the end of this block.
    strovia::platform::InstanceLock otherRun(temp / strovia::kTempLockName);
    ASSERT_EQ(otherRun.state(), strovia::platform::InstanceLock::State::Acquired);
    A_Strovia_Sub::Load_Settings();
    EXPECT_EQ(strovia::test::readFile(part), "another run's part in the making");
    // A held lock is passed over silently: nothing is written to the log.
    EXPECT_EQ(logLines(), std::vector<std::string>{});
  }
  // The lock is free again, so this load removes the day-old part.
  A_Strovia_Sub::Load_Settings();
  EXPECT_FALSE(fs::exists(part));
  const strovia::platform::InstanceLock next(temp / strovia::kTempLockName);
  // Taking the lock succeeds right after loading, so Load_Settings did not keep hold of it.
  EXPECT_EQ(next.state(), strovia::platform::InstanceLock::State::Acquired) << "loading holds no lock";
}

// A window that loaded a profile stays open while a scheduled run of another program folder, with
// the same temporary folder, starts: the run finds the folder's lock free and backs up.
TEST_F(Settings, ARunOfAnotherProgramFolderStartsWhileAWindowOnTheSameTemporaryFolderStaysOpen) {
  const fs::path root = strovia::test::makeTempDir("work");
  const fs::path temp = root / "temp_qvz";
  const fs::path data = root / "data";
  strovia::test::writeFile(data / "letter.txt", "Dear Anna");
  writeProfile("Standard", "[Settings]\r\ntxtPathTemp=" + temp.string() + "\r\ntxtPathBackUp=" +
                               (root / "backups").string() + "\r\n");
  clock.setWall(std::chrono::system_clock::now() + std::chrono::hours(24));  // the old file is from yesterday
  strovia::test::writeFile(temp / "Old_Strovia_d_20240101__1.zip", "an old part");
  A_Strovia_Sub::Load_Settings();
  // The window's clean-up removed the old part, so the window did take the lock at some point.
  ASSERT_FALSE(fs::exists(temp / "Old_Strovia_d_20240101__1.zip")) << "the window cleaned up under the lock";

  const fs::path other = strovia::test::makeInstallation() / "Strovia";
  const passwd* login = ::getpwuid(::geteuid());
  ASSERT_NE(login, nullptr);
  // Profiles are stored in a folder named after the upper-cased login name.
  const std::string user = strovia::upperAscii(login->pw_name);
  // The Nightly profile shares the window's temporary folder and backs up the data folder.
  strovia::test::writeFile(other / "profiles" / user / "Nightly.pfl",
                           "[Settings]\r\nchkAppendArchive=0\r\ntxtPathTemp=" + temp.string() +
                               "\r\n[SourceFoldersFiles]\r\n" + data.string() + "=2\r\n");
  std::string output;
  // The display variables are removed so the program runs without a screen, and STROVIA_HOME
  // points it at the second installation. The run must exit with 0.
  EXPECT_EQ(strovia::test::runProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                       "STROVIA_HOME=" + other.string(), STROVIA_PROGRAM_PATH, "/run",
                                       "/profile:Nightly", "/dir:" + (root / "nightly").string()},
                                      &output),
            0)
      << output;
  // Files in the nightly folder show that the run backed up while the window stayed open.
  EXPECT_FALSE(fs::is_empty(root / "nightly")) << output;
}

TEST_F(Settings, SwitchingSavesOnFocusAndLoadsOnPick) {
  auto& f = *form;
  writeProfile("Other", "[Settings]\r\ntxtFTPdir=other-dir\r\n");
  A_Strovia_Sub::Load_Settings();  // "Standard", "Other"
  f.txtFTPdir.setText("edited");

  // Entering the list and leaving it again saves once and loads nothing.
  f.cmbProfiles.raiseGotFocus();
  // Gaining focus saves the current profile once. Losing focus without a pick loads nothing, so
  // the edit stays in the box.
  f.cmbProfiles.raiseLostFocus();
  EXPECT_EQ(storedValue(profilePath("Standard"), "Settings", "txtFTPdir"), "edited");
  EXPECT_EQ(f.txtFTPdir.Text(), "edited");

  // Picking an entry loads the settings and that profile.
  f.cmbProfiles.raiseGotFocus();
  // Setting the arrow pointer before the pick lets the test check that the load puts back the
  // pointer it found.
  f.setMousePointer(vbArrow);
  f.cmbProfiles.setListIndex(f.cmbProfiles.findItem("Other"));
  EXPECT_EQ(f.txtFTPdir.Text(), "other-dir");
  EXPECT_EQ(f.txtProfile.Text(), "Other");
  EXPECT_EQ(f.MousePointer(), vbArrow);
  EXPECT_EQ(storedValue(settingsFile(), "Settings", "ProfileText"), "Standard");  // saved on entering

  // Back to "Standard": the profile left was saved under its own name first.
  f.txtFTPdir.setText("other-edited");
  f.cmbProfiles.raiseGotFocus();
  f.cmbProfiles.setListIndex(f.cmbProfiles.findItem("Standard"));
  // The value saved at the first focus comes back for "Standard".
  EXPECT_EQ(f.txtFTPdir.Text(), "edited");
  // Gaining focus saved "Other" under its own name before the switch.
  EXPECT_EQ(storedValue(profilePath("Other"), "Settings", "txtFTPdir"), "other-edited");
}

TEST_F(Settings, LeavingAMaskBoxSavesAndParsesIt) {
  A_Strovia_Sub::Load_Settings();
  form->txtDirExclusions.setText("node_modules, .git");
  form->txtDirExclusions.raiseLostFocus();
  // The two comma-separated masks give a count of 2, stored from index 1 up, trimmed and
  // upper-cased.
  EXPECT_EQ(g_DirExclusions.count, 2);
  EXPECT_EQ(g_DirExclusions.mask[1], "NODE_MODULES");
  // The profile keeps the text exactly as typed, not the parsed masks.
  EXPECT_EQ(storedValue(profilePath("Standard"), "Settings", "txtDirExclusions"), "node_modules, .git");
}

TEST_F(Settings, TheLastProfileOpensAgainAtTheNextStart) {
  writeProfile("Work", "[Settings]\r\ntxtFTPdir=work-dir\r\n");
  form->Load();
  A_Strovia_Sub::Load_Settings();
  form->cmbProfiles.raiseGotFocus();
  form->cmbProfiles.setListIndex(form->cmbProfiles.findItem("Work"));
  form->Unload();  // closing saves the settings: "Work" is the current profile

  // The second window is connected to the events and the profile store before Load, as the program
  // would do for a new start.
  strovia::forms::MainForm next;
  strovia::app::connectMainFormEvents(next);
  strovia::profiles::connectProfileStore(next);
  next.Load();
  A_Strovia_Sub::Load_Settings();
  // The profile that was current when the first window closed opens again, together with its
  // settings.
  EXPECT_EQ(next.cmbProfiles.Text(), "Work");
  EXPECT_EQ(next.txtFTPdir.Text(), "work-dir");
}

}  // namespace
