// Saving and loading profile files: the key table, the value kinds, defaults and bad values.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_folder_guard.h"
#include "profile_store_fixture.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_values.h"
#include "support/failing_io.h"

namespace {

namespace fs = std::filesystem;
using strovia::test::ProfileStoreTest;
using namespace strovia::controls;

// Returns the permission bits of a path, including the set-id and sticky bits, so that 0600 and
// 0700 compare exactly; a failed stat is reported and leaves the zeroed struct, which gives 0.
unsigned modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Adds nothing to the shared fixture; it only gives this file's tests their own name.
class ProfileFile : public ProfileStoreTest {};

TEST_F(ProfileFile, AFreshProfileFileHoldsEveryKeyInWriterOrderWithItsDefault) {
  // Loading a name with no file creates an empty file, and the save below then fills it from the
  // defaults that the load put into the window.
  loadProfile("Fresh");  // no file yet: every control takes its default
  EXPECT_TRUE(fs::exists(profilePath("Fresh")));
  EXPECT_EQ(strovia::test::readFile(profilePath("Fresh")), "");
  A_Strovia_Sub::saveProfile();

  // These defaults depend on the machine (the program folder, the HOME variable and the fake
  // clock's day), so they are computed here rather than written out.
  const std::string program = strovia::programFolder();
  const std::string home = std::getenv("HOME");
  const std::string today = strovia::profiles::dateText(strovia::profiles::today());
  // Listed in writer order, which differs from the key table's reader order; the whole-text
  // comparison below fails on any change of order, value or count.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"chkUsingFilters", "1"},
      {"cmbBackupTypesListIndex", "0"},
      {"txtSpareSpace", "0"},
      {"chkRemeberPassword", "0"},
      {"txtEncryptPassword", ""},
      {"chkWinXPStyle", "1"},
      {"chkWriteLog", "1"},
      {"chkShutdown", "0"},
      {"txtFTPdir", "backup"},
      {"SldRatio", "6"},
      {"txtPathBackUp", program},
      {"txtPathTemp", fs::path(program).parent_path().string() + "/temp/temp_qvz"},
      {"chkExclOldFiles", "0"},
      {"chkExclYoungFiles", "0"},
      {"chkExclYoungDayFiles", "0"},
      {"txtExclYoungDay", "0"},
      {"txtExclusions",
       "*.swp,*.sys,*.exe,*.bak,*.vbw,*.tmp,*.zip,*.cry,*.cab,*.rar,*.dll,*.ocx,*.log,*.wav,*.avi,*.qvz"},
      {"txtDirExclusions", "backup,temp,test"},
      {"txtInclusions", "@*.zip"},
      {"chkEncrypt", "0"},
      {"chkHiddenFolders", "1"},
      {"chkDeleteArchive", "0"},
      {"txtDeleteArchive", "365"},
      {"txtMaxFiles", "10000"},
      {"txtMaxZIPsize", "700"},
      {"optBuMode0", "-1"},
      {"optBuMode1", "0"},
      {"optBuMode2", "0"},
      {"optArchive0", "-1"},
      {"optArchive1", "0"},
      {"optArchive2", "0"},
      {"chkSendEmail", "0"},
      {"chkFTP", "0"},
      {"chkDrive", "1"},
      {"chkSplit", "1"},
      {"chkOverwriteFile", "1"},
      {"chkInclSubDirStruct", "1"},
      {"chkResetArchiveBit", "1"},
      {"chkAppendArchive", "1"},
      {"chkRunBefore", "0"},
      {"chkRunAfter", "0"},
      {"txtPathBefore", ""},
      {"txtCommandlineBefore", ""},
      {"txtPathAfter", ""},
      {"txtCommandlineAfter", ""},
      {"chkInclRegistry", "0"},
      {"optRegistryTXT", "0"},
      {"optRegistryREG", "-1"},
      {"chkInclOutlookE", "0"},
      {"chkInclOutlook", "0"},
      {"txtOutlookPath", ""},
      {"chkSystemStateData", "0"},
      {"chkUseCDRecorder", "0"},
      {"chkUseBurnProof", "0"},
      {"cboDevices", "-1"},
      {"cboWriteSpeed", "-1"},  // the lists are empty
      {"txtWaitSecondsBefore", "30"},
      {"txtWaitSecondsAfter", "30"},
      {"optWaitBefore0", "0"},
      {"optWaitBefore1", "-1"},
      {"optWaitBefore2", "0"},
      {"optWaitAfter3", "0"},
      {"optWaitAfter4", "-1"},
      {"optWaitAfter5", "0"},
      {"txtSourceSync", home},
      {"txtDestinySync", home},
      {"chkSyncBothDirections", "0"},
      {"chkSyncSubDirs", "0"},
      {"DTPicker1", today},
      {"DTPicker2", today},
  };
  // Guards against a dropped or doubled row in this list itself.
  ASSERT_EQ(expected.size(), 70u);
  // One Settings section, each line ended by CR LF, and nothing after the last key.
  std::string text = "[Settings]\r\n";
  for (const auto& [key, value] : expected) text += key + "=" + value + "\r\n";
  EXPECT_EQ(strovia::test::readFile(profilePath("Fresh")), text);
  // The profile is readable only by its owner, and the profiles folder and the user folder inside
  // it can be entered only by their owner.
  EXPECT_EQ(modeOf(profilePath("Fresh")), 0600u);
  EXPECT_EQ(modeOf(userFolder()), 0700u);
  EXPECT_EQ(modeOf(profilesFolder()), 0700u);
  EXPECT_TRUE(logLines().empty());
}

// The destination defaults to the program folder; a temporary folder inside it would be refused by
// the run's guard, so a fresh profile could never run.
TEST_F(ProfileFile, AFreshProfileHasATemporaryFolderTheRunAccepts) {
  loadProfile("Fresh");
  // The default temporary folder is temp/temp_qvz beside the program folder, so it lies outside
  // the default destination.
  const std::string temp = form->txtPathTemp.Text();
  const std::string destination = form->txtPathBackUp.Text();
  EXPECT_EQ(fs::path(temp).filename(), "temp_qvz");
  // The guard is given no further folders and must return no refusal text.
  EXPECT_EQ(strovia::tempFolderRefusal(temp, destination, {}), "");
}

TEST_F(ProfileFile, TheKeyTableNamesEveryControlOfTheWindowAndEachPositionOnce) {
  std::vector<int> readers, writers;
  for (const auto& key : strovia::profiles::profileKeys()) {
    // Each key must name a control that the window really has, at the key's index.
    EXPECT_NE(form->findControl(key.control, key.index), nullptr) << key.key;
    // Reader orders are checked in the table's own order, so the table must stay sorted by reader;
    // writer orders are sorted first, so any permutation of 1 to N passes.
    readers.push_back(key.readerOrder);
    writers.push_back(key.writerOrder);
  }
  std::sort(writers.begin(), writers.end());
  for (int i = 0; i < strovia::profiles::kProfileKeyCount; ++i) {
    EXPECT_EQ(readers[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(writers[static_cast<std::size_t>(i)], i + 1);
  }
}

// Every kind of value, set to something other than its default, comes back after a save and a load
// into a fresh window.
TEST_F(ProfileFile, EveryKindOfValueRoundTrips) {
  auto& f = *form;
  // Each value is set away from its default, and each option group gets a button other than its
  // default one.
  f.chkSplit.setValue(vbGrayed);  // check
  f.chkUsingFilters.setValue(vbUnchecked);
  f.optBuMode(1).setValue(true);  // option
  f.optArchive(2).setValue(true);
  f.optRegistryTXT.setValue(true);
  f.optWaitAfter(5).setValue(true);
  f.cmbBackupTypes.setListIndex(3);                                           // position
  // The text holds quotes, an equals sign, a semicolon, a CR LF line break and non-ASCII letters,
  // all of which must survive the file's key=value lines.
  f.txtCommandlineBefore.setText("--from \"a b\" x=1;y\r\nsecond line ünï");  // text
  f.txtPathBackUp.setText("/mnt/backup disk/[x]");
  f.Slider1.setValue(9);                                   // slider
  f.DTPicker1.setValue(std::chrono::year{2024} / 2 / 29);  // date
  // The recorder list gets three entries so that position 2 can be chosen and saved.
  for (const char* entry : {"R0", "R1", "R2"}) f.cboDevices.AddItem(entry);
  f.cboDevices.setListIndex(2);  // index
  // The password is saved only because remembering is ticked.
  f.chkRemeberPassword.setValue(vbChecked);
  f.txtEncryptPassword.setText("pa=ss;word");
  f.lstUserDefinedSpecialFiles.ItemCheck = nullptr;  // see below
  f.lstUserDefinedSpecialFiles.AddItem("/etc/fstab");
  // An empty entry in the middle checks that the list keeps its length and order rather than
  // skipping blanks.
  f.lstUserDefinedSpecialFiles.AddItem("");
  f.lstUserDefinedSpecialFiles.AddItem("/home/me/a=b.txt");
  // Only the first and last entries are marked, so a mark moved to a neighbour would show.
  f.lstUserDefinedSpecialFiles.setSelected(0, true);
  f.lstUserDefinedSpecialFiles.setSelected(2, true);
  saveProfile("Round");

  // A second window, wired like the fixture's, proves that the values come from the file and not
  // from controls the load left alone.
  strovia::forms::MainForm fresh;  // the newest window is the program's main window
  strovia::app::connectMainFormEvents(fresh);
  strovia::profiles::connectProfileStore(fresh);
  // The window takes back a user-defined entry's mark on this system (it answers as an older
  // one); the store's own round trip is tested without that handler.
  fresh.lstUserDefinedSpecialFiles.ItemCheck = nullptr;
  // Reset so that the check at the end proves the load set the recorder position.
  g_CDDeviceIndex = 0;
  // The fixture's loadProfile drives the fixture's window, so here the name is set on this window
  // and the load is called directly.
  fresh.cmbProfiles.setText("Round");
  A_Strovia_Sub::loadProfile();
  EXPECT_EQ(fresh.chkSplit.Value(), vbGrayed);
  EXPECT_EQ(fresh.chkUsingFilters.Value(), vbUnchecked);
  EXPECT_EQ(fresh.optBuMode.chosenIndex(), 1);
  EXPECT_EQ(fresh.optArchive.chosenIndex(), 2);
  EXPECT_TRUE(fresh.optRegistryTXT.Value());
  EXPECT_FALSE(fresh.optRegistryREG.Value());
  EXPECT_EQ(fresh.optWaitAfter.chosenIndex(), 5);
  EXPECT_EQ(fresh.cmbBackupTypes.ListIndex(), 3);
  EXPECT_EQ(fresh.txtCommandlineBefore.Text(), "--from \"a b\" x=1;y\r\nsecond line ünï");
  EXPECT_EQ(fresh.txtPathBackUp.Text(), "/mnt/backup disk/[x]");
  EXPECT_EQ(fresh.Slider1.Value(), 9);
  EXPECT_EQ(fresh.DTPicker1.Value(), std::chrono::year{2024} / 2 / 29);
  EXPECT_EQ(g_CDDeviceIndex, 2);
  // The saved position reaches only g_CDDeviceIndex; the list, empty here, keeps no choice.
  EXPECT_EQ(fresh.cboDevices.ListIndex(), -1);  // the list is the recorder handler's business
  EXPECT_EQ(fresh.txtEncryptPassword.Text(), "pa=ss;word");
  ASSERT_EQ(fresh.lstUserDefinedSpecialFiles.ListCount(), 3);
  EXPECT_EQ(fresh.lstUserDefinedSpecialFiles.List(0), "/etc/fstab");
  EXPECT_EQ(fresh.lstUserDefinedSpecialFiles.List(1), "");
  EXPECT_EQ(fresh.lstUserDefinedSpecialFiles.List(2), "/home/me/a=b.txt");
  EXPECT_TRUE(fresh.lstUserDefinedSpecialFiles.Selected(0));
  EXPECT_FALSE(fresh.lstUserDefinedSpecialFiles.Selected(1));
  EXPECT_TRUE(fresh.lstUserDefinedSpecialFiles.Selected(2));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ProfileFile, MissingEmptyAndMalformedValuesGiveTheirDefaults) {
  // The window still shows another profile's values.
  auto& f = *form;
  // Each control is first set to a value that is not its default, so each check afterwards proves
  // the bad entry gave the default rather than leaving the earlier value.
  f.chkSplit.setValue(vbUnchecked);
  f.txtFTPdir.setText("other");
  f.Slider1.setValue(1);
  f.DTPicker1.setValue(std::chrono::year{2001} / 1 / 1);
  f.cmbBackupTypes.setListIndex(4);
  f.optArchive(2).setValue(true);
  f.txtMaxFiles.setText("5");
  f.chkDrive.setValue(vbUnchecked);
  writeProfile("Bad",
               "[Settings]\r\n"
               "chkSplit=abc\r\n"                // letters for a check box
               "txtFTPdir=\r\n"                  // empty: the default
               "SldRatio=99\r\n"                 // beyond the slider
               "DTPicker1=31.12.2020\r\n"        // not the stored date form
               "cmbBackupTypesListIndex=12\r\n"  // beyond the list
               "optArchive0=yes\r\n"             // not a number
               "chkDrive=7\r\n"                  // not a state
               "txtMaxFiles=   \r\n");           // blanks only: the default
  loadProfile("Bad");

  // Both check boxes end ticked, which is their default in the fresh profile above.
  EXPECT_EQ(f.chkSplit.Value(), vbChecked);
  EXPECT_EQ(f.txtFTPdir.Text(), "backup");
  // 99 lies beyond the slider and gives the default 6, not a clamped value, since the slider takes
  // at least 9 elsewhere.
  EXPECT_EQ(f.Slider1.Value(), 6);
  EXPECT_EQ(f.DTPicker1.Value(), strovia::profiles::today());
  EXPECT_EQ(f.cmbBackupTypes.ListIndex(), 0);
  EXPECT_EQ(f.optArchive.chosenIndex(), 0);
  EXPECT_EQ(f.chkDrive.Value(), vbChecked);
  EXPECT_EQ(f.txtMaxFiles.Text(), "10000");

  // One line for each value that could not be taken, under its step; nothing for missing or empty ones.
  const std::string place = "loadProfile of Modul A_Strovia_Sub";
  // Eight bad lines give six reports, because the empty FTP folder and the blank maximum count as
  // missing and are not reported.
  EXPECT_EQ(reportsOf(place), 6);
  // Each step must appear exactly once, set off by two blanks on each side, so a step number
  // inside another field of the line does not count.
  for (const std::string step : {"510", "220", "490", "150", "390", "440"}) {
    int found = 0;
    for (const auto& line : logLines())
      if (line.find("  " + place + "  " + step + "  ") != std::string::npos) ++found;
    EXPECT_EQ(found, 1) << "step " << step;
  }
}

// The "encrypt" box is ticked or not: a stored greyed state (2) or any other number is reported and
// the box is off, as the window shows it.
TEST_F(ProfileFile, AnEncryptBoxStoredAsNeitherZeroNorOneIsReportedAndOff) {
  const std::string place = "loadProfile of Modul A_Strovia_Sub";
  // Minus one is refused too, although option buttons store their chosen state as -1.
  for (const char* value : {"2", "7", "-1"}) {
    SCOPED_TRACE(value);
    // The box is ticked before each load, so an unticked result proves the load changed it; the
    // count taken before each round isolates one report per value.
    form->chkEncrypt.setValue(vbChecked);
    const int before = reportsOf(place);
    writeProfile("Greyed", std::string("[Settings]\r\nchkEncrypt=") + value + "\r\n");
    loadProfile("Greyed");
    EXPECT_EQ(form->chkEncrypt.Value(), vbUnchecked);
    EXPECT_EQ(reportsOf(place), before + 1);
  }
}

TEST_F(ProfileFile, APasswordIsKeptOnlyWhileItIsRemembered) {
  auto& f = *form;
  f.chkRemeberPassword.setValue(vbChecked);
  f.txtEncryptPassword.setText("secret one");
  saveProfile("Keeps");
  EXPECT_EQ(storedValue(profilePath("Keeps"), "Settings", "txtEncryptPassword"), "secret one");

  f.chkRemeberPassword.setValue(vbUnchecked);
  saveProfile("Keeps");  // unticked: the stored password is wiped, the key stays
  // GetKeyValue gives the fallback for a key whose value is empty, so the next check confirms that
  // the key's line is still in the file.
  EXPECT_EQ(storedValue(profilePath("Keeps"), "Settings", "txtEncryptPassword", "<default>"), "<default>");
  EXPECT_NE(strovia::test::readFile(profilePath("Keeps")).find("txtEncryptPassword=\r\n"), std::string::npos);

  f.chkRemeberPassword.setValue(vbChecked);
  f.txtEncryptPassword.setText("secret one");
  saveProfile("Keeps");
  // This profile keeps a stale password with remembering off; loading it must clear the box rather
  // than keep the password of Keeps that the window still shows.
  writeProfile("Forgets", "[Settings]\r\nchkRemeberPassword=0\r\ntxtEncryptPassword=stale\r\n");
  loadProfile("Keeps");
  EXPECT_EQ(f.txtEncryptPassword.Text(), "secret one");
  loadProfile("Forgets");  // must not encrypt with the other profile's password
  EXPECT_EQ(f.chkRemeberPassword.Value(), vbUnchecked);
  EXPECT_EQ(f.txtEncryptPassword.Text(), "");
  // No log line may carry any part of the password text.
  for (const auto& line : logLines()) EXPECT_EQ(line.find("secret"), std::string::npos);
}

TEST_F(ProfileFile, SavingKeepsOtherSectionsAndRewritesTheSpecialFiles) {
  // Keys and sections that the store does not write, and a missing mark, test what a save
  // preserves and what it rebuilds.
  writeProfile("Kept",
               "[Settings]\r\nunknownKey=stays\r\n"
               "[Statistic]\r\nlblNumberOfBackups=4\r\n"
               "[SourceFoldersFiles]\r\n/home/me/Data=2\r\n"
               "[UserDefFiles]\r\nlstUserDefinedSpecialFiles0=a\r\nlstUserDefinedSpecialFiles1=b\r\n"
               "lstUserDefinedSpecialFiles2=c\r\n"
               "[UserDefFilesSelected]\r\nlstUserDefinedSpecialFiles0=-1\r\nlstUserDefinedSpecialFiles2=-1\r\n");
  // The window takes back a user-defined entry's mark on this system (it answers as an older
  // one); the store's own round trip is tested without that handler.
  form->lstUserDefinedSpecialFiles.ItemCheck = nullptr;
  loadProfile("Kept");
  auto& list = form->lstUserDefinedSpecialFiles;
  ASSERT_EQ(list.ListCount(), 3);
  EXPECT_TRUE(list.Selected(0));
  EXPECT_FALSE(list.Selected(1));  // no mark stored: unmarked
  // Removing the first entry leaves b and c, which the save must renumber from 0, with their marks
  // moving along.
  list.RemoveItem(0);
  A_Strovia_Sub::saveProfile();

  const auto file = profilePath("Kept");
  EXPECT_EQ(storedValue(file, "Settings", "unknownKey"), "stays");
  EXPECT_EQ(storedValue(file, "Statistic", "lblNumberOfBackups"), "4");
  EXPECT_EQ(storedValue(file, "SourceFoldersFiles", "/home/me/Data"), "2");
  clsINI ini;
  ini.INIFile(file.string());
  EXPECT_EQ(strovia::splitNameList(ini.GetKeysInSection("UserDefFiles")),
            (std::vector<std::string>{"lstUserDefinedSpecialFiles0", "lstUserDefinedSpecialFiles1"}));
  EXPECT_EQ(storedValue(file, "UserDefFiles", "lstUserDefinedSpecialFiles0"), "b");
  // An unmarked entry is written as 0 rather than left out, unlike the hand-written file above.
  EXPECT_EQ(storedValue(file, "UserDefFilesSelected", "lstUserDefinedSpecialFiles0"), "0");
  EXPECT_EQ(storedValue(file, "UserDefFiles", "lstUserDefinedSpecialFiles1"), "c");
  EXPECT_EQ(storedValue(file, "UserDefFilesSelected", "lstUserDefinedSpecialFiles1"), "-1");

  // With the list empty, the save leaves no UserDefFiles section.
  list.Clear();
  A_Strovia_Sub::saveProfile();
  EXPECT_EQ(ini.GetSections().find("UserDefFiles"), std::string::npos);
}

TEST_F(ProfileFile, ASaveThatCannotBeWrittenLeavesTheOldFileWholeAndIsReported) {
  writeProfile("Whole", "[Settings]\r\nchkSplit=0\r\ntxtFTPdir=old\r\n");
  form->chkSplit.setValue(vbChecked);
  form->txtFTPdir.setText("new");
  {
    // The first rename fails with a full-disk error until the block ends; since that rename is
    // what puts the new text in place, the old file must remain byte for byte.
    strovia::test::FailingIo failing(strovia::fileio::Operation::Rename, 1, ENOSPC);
    saveProfile("Whole");
  }
  EXPECT_EQ(strovia::test::readFile(profilePath("Whole")), "[Settings]\r\nchkSplit=0\r\ntxtFTPdir=old\r\n");
  EXPECT_EQ(reportsOf("saveProfile of Modul A_Strovia_Sub"), 1);
}

TEST_F(ProfileFile, BlankNamesAreStandardAndCaseVariantsTakeTheListedSpelling) {
  form->cmbProfiles.AddItem("Standard");
  form->cmbProfiles.AddItem("Daily");
  // A name of blanks only falls back to Standard, and the profile box shows that name.
  saveProfile("   ");
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_TRUE(fs::exists(profilePath("Standard")));

  // A name that matches a listed one except for case takes the listed spelling, so no second file
  // that differs only in case is made.
  saveProfile("daily");
  EXPECT_EQ(form->cmbProfiles.Text(), "Daily");
  EXPECT_TRUE(fs::exists(profilePath("Daily")));
  EXPECT_FALSE(fs::exists(profilePath("daily")));

  saveProfile(" Daily");  // a blank is part of the name: another profile
  EXPECT_TRUE(fs::exists(profilePath(" Daily")));
}

TEST_F(ProfileFile, ANameThatWouldLeaveTheProfileFolderIsRefused) {
  // A parent step, a folder separator and a line break are each refused with one report.
  for (const std::string name : {"../escape", "a/b", "line\nbreak"}) {
    SCOPED_TRACE(name);
    const int before = reportsOf("saveProfile of Modul A_Strovia_Sub");
    saveProfile(name);
    EXPECT_EQ(reportsOf("saveProfile of Modul A_Strovia_Sub"), before + 1);
  }
  EXPECT_FALSE(fs::exists(profilesFolder() / "escape.pfl"));
  EXPECT_FALSE(fs::exists(userFolder() / "a"));

  // This is where "../escape" would land from the user folder, so a load that followed the name
  // would show "outside" as the FTP folder.
  strovia::test::writeFile(profilesFolder() / "escape.pfl", "[Settings]\r\ntxtFTPdir=outside\r\n");
  loadProfile("../escape");
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_EQ(form->txtFTPdir.Text(), "backup");
  EXPECT_EQ(reportsOf("loadProfile of Modul A_Strovia_Sub"), 1);
}

}  // namespace
