// Saving under a new name, the notification area, the e-mail set-up button, the visual-style
// switch and the start with the desktop session.

#include "common/tray.h"
#include "platform/autostart.h"
#include "platform/visual_style.h"
#include "profiles/profile_store_fixture.h"
#include "support/private_mounts.h"
#include "support/scoped_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::controls;
namespace fs = std::filesystem;

// The fixture lists and selects "Standard" and sets the size box to 250, so each saved file can be
// checked for that value. saveAs() scripts the name dialog's answer, then clicks the SaveAs
// toolbar button through its index. listed() returns the combo entries in order.
class SaveProfileAs : public test::ProfileStoreTest {
 protected:
  void SetUp() override {
    ProfileStoreTest::SetUp();
    form->cmbProfiles.AddItem("Standard");
    form->cmbProfiles.setText("Standard");
    form->txtMaxZIPsize.setText("250");
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < form->cmbProfiles.ListCount(); ++i) names.push_back(form->cmbProfiles.List(i));
    return names;
  }
  void saveAs(const std::string& name) {
    ui.answerNextDialog(name);
    form->tbTools.raiseButtonClick(form->tbTools.Buttons("SaveAs").Index());
  }
};

// The settings file's ProfileText records the name the window now saves to.
TEST_F(SaveProfileAs, WritesTheNewProfileAndListsItOnce) {
  saveAs("Weekly");
  EXPECT_EQ(listed(), (std::vector<std::string>{"Standard", "Weekly"}));
  EXPECT_EQ(form->cmbProfiles.Text(), "Weekly");
  ASSERT_TRUE(fs::is_regular_file(profilePath("Weekly")));
  EXPECT_EQ(storedValue(profilePath("Weekly"), "Settings", "txtMaxZIPsize"), "250");
  EXPECT_EQ(storedValue(settingsFile(), "Settings", "ProfileText"), "Weekly");
  saveAs("Weekly");
  EXPECT_EQ(listed(), (std::vector<std::string>{"Standard", "Weekly"})) << "saved again, listed once";
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

// The new profile holds the ticks the window shows, key for key; an older section of that name is
// replaced, saving under the current name leaves the section alone, and statistics stay behind.
TEST_F(SaveProfileAs, TheNewProfileKeepsTheTickedFoldersButNotTheStatistics) {
  // The quoted key "a=b" checks that a key containing '=' keeps its full name through the copy.
  const std::string ticks = "[SourceFoldersFiles]\r\n/home/me/Data=2\r\n\"/home/me/a=b\"=4\r\n/home/me/notes.txt=2\r\n";
  writeProfile("Standard", "[Settings]\r\ntxtMaxZIPsize=250\r\n" + ticks + "[Statistic]\r\nlblNumberOfBackups=7\r\n");
  writeProfile("Weekly", "[Settings]\r\ntxtMaxZIPsize=10\r\n[SourceFoldersFiles]\r\n/home/me/Old=2\r\n");
  saveAs("Monthly");
  // Weekly already exists with a different section, so this save must replace "/home/me/Old"
  // rather than merge with it.
  saveAs("Weekly");
  for (const std::string name : {"Monthly", "Weekly"}) {
    clsINI ini;
    ini.INIFile(profilePath(name).string());
    EXPECT_EQ(splitNameList(ini.GetKeysInSection("SourceFoldersFiles")),
              (std::vector<std::string>{"/home/me/Data", "/home/me/a=b", "/home/me/notes.txt"}))
        << name;
    EXPECT_EQ(storedValue(profilePath(name), "SourceFoldersFiles", "/home/me/a=b"), "4") << name;
    EXPECT_EQ(storedValue(profilePath(name), "Statistic", "lblNumberOfBackups"), "<missing>") << name;
  }
  // Weekly's Settings are overwritten too, from 10 to the window's 250.
  EXPECT_EQ(storedValue(profilePath("Weekly"), "Settings", "txtMaxZIPsize"), "250");

  writeProfile("Weekly", "[Settings]\r\n" + ticks + "/home/me/Kept=4\r\n");
  // The lower-case name resolves to the listed "Weekly".
  saveAs("weekly");
  EXPECT_EQ(storedValue(profilePath("Weekly"), "SourceFoldersFiles", "/home/me/Kept"), "4") << "the same profile";
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

// The window shows the statistics of the profile it now saves to: none for a new one (the next run
// would add itself to the figures shown and store them as the new profile's), the stored ones of
// an existing profile that is overwritten.
TEST_F(SaveProfileAs, TheWindowShowsTheStatisticsOfTheProfileSavedTo) {
  writeProfile("Standard", "[Statistic]\r\nlblNumberOfBackups=7\r\nlblTotalNumOfFiles=700\r\n"
                           "lblTotalSizeOfArchives=70.5\r\nlblAverageBuTime=42\r\n"
                           "lblLastBackupDate=2026-12-01 10:00:00 +00:00\r\n");
  writeProfile("Weekly", "[Statistic]\r\nlblNumberOfBackups=3\r\nlblTotalNumOfFiles=30\r\n");
  // Loads Standard's statistics into the labels, giving a known non-zero starting point.
  A_Strovia_Sub::read_Backup_Statistic();
  ASSERT_EQ(form->lblNumberOfBackups.Caption(), "7");
  saveAs("Monthly");
  EXPECT_EQ(form->lblNumberOfBackups.Caption(), "0");
  EXPECT_EQ(form->lblTotalNumOfFiles.Caption(), "0");
  EXPECT_EQ(form->lblTotalSizeOfArchives.Caption(), "0");
  EXPECT_EQ(form->lblAverageBuTime.Caption(), "0");
  EXPECT_NE(form->lblLastBackupDate.Caption(), "2026-12-01 10:00:00 +00:00");
  // Weekly already exists, so its stored figures of 3 and 30 replace the new-profile zeros.
  saveAs("Weekly");
  EXPECT_EQ(form->lblNumberOfBackups.Caption(), "3");
  EXPECT_EQ(form->lblTotalNumOfFiles.Caption(), "30");
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

// "standard" matches the listed "Standard", so no second entry and no second file in another
// letter case appear; the user folder holds only Standard.pfl.
TEST_F(SaveProfileAs, ANameInAnotherLetterCaseSavesTheListedProfile) {
  saveAs("standard");
  EXPECT_EQ(listed(), std::vector<std::string>{"Standard"});
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_EQ(storedValue(profilePath("Standard"), "Settings", "txtMaxZIPsize"), "250");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(userFolder())) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Standard.pfl"});
}

// The refused names are blank text, a space, '|', ':', '"' and '/'. Each shows the same box,
// resets txtProfile to the current profile and leaves the list alone. Not even the user folder or
// the settings file is created.
TEST_F(SaveProfileAs, RefusedNamesWriteNothing) {
  for (const std::string name : {"   ", "a b", "a|b", "a:b", "a\"b", "a/b"}) {
    ui.clear();
    form->txtProfile.setText(name);
    form->cmdSaveProfile();
    ASSERT_EQ(ui.boxes().size(), 1u) << name;
    EXPECT_EQ(ui.boxes()[0].prompt, "text 273\r\ntext 274\r\ntext 277") << name;
    EXPECT_EQ(ui.boxes()[0].title, "text 23");
    EXPECT_EQ(form->txtProfile.Text(), "Standard") << name;
    EXPECT_EQ(listed(), std::vector<std::string>{"Standard"}) << name;
  }
  EXPECT_FALSE(fs::exists(userFolder()));
  EXPECT_FALSE(fs::exists(settingsFile()));
}

// A profile folder the program cannot write to (a read-only mount, so also for root): the Save
// says so in a box that names the profile's file and the reason, and writes nothing.
TEST_F(SaveProfileAs, AProfileThatCannotBeWrittenIsNamedInABox) {
  // The outer run builds the folder tree and reruns this test in a child that sees the folder
  // read-only. Status 0 means the inner run's expectations held.
  if (!test::insidePrivateMounts()) {
    // A program folder of its own, whose user profile folder the second run sees read-only.
    const fs::path userProfiles = test::makeTempDir("home") / "profiles/TESTER";
    fs::create_directories(userProfiles);
    // Gives only the owner access to both levels of the tree before it is handed to the child run.
    fs::permissions(userProfiles.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(userProfiles, fs::perms::owner_all, fs::perm_options::replace);
    const auto run = test::rerunInPrivateMounts(test::readOnlyMount(), userProfiles.string());
    if (!run) GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm)";
    EXPECT_EQ(run->status, 0) << run->output;
    return;
  }
  const fs::path userProfiles = test::mountedFolder();
  // STROVIA_HOME points two levels above the mounted folder, at the folder that holds
  // "profiles/TESTER".
  const test::ScopedEnvironmentVariable home("STROVIA_HOME", userProfiles.parent_path().parent_path().string());
  saveAs("Mine");
  const std::string file = (userProfiles / "Mine.pfl").string();
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The prompt must name the profile, the file's full path and, after the colon, the reason.
  EXPECT_NE(ui.boxes()[0].prompt.find("\"Mine\" was not saved to " + file + ": "), std::string::npos)
      << ui.boxes()[0].prompt;
  EXPECT_NE(ui.boxes()[0].prompt.find("Read-only file system"), std::string::npos) << ui.boxes()[0].prompt;
  EXPECT_EQ(ui.boxes()[0].style, platform::vbCritical);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ui.unexpectedCount(), 1) << "the box only tells";
}

// The form is loaded and shown, so Visible() and WindowState() start from a displayed window.
// TearDown turns the tray off again so that its state does not carry into later tests.
class WindowOptions : public test::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    form->Load();
    form->Show();
  }
  void TearDown() override {
    setTrayAvailable(false);
    MainFormTest::TearDown();
  }
  test::ScopedHome home;
};

// With a tray, minimising hides the window and shows the icon. Activating the icon, or choosing
// mnuShow, hides the icon and restores the window to vbNormal.
TEST_F(WindowOptions, IntoTheTrayAndOutByAClick) {
  setTrayAvailable(true);
  form->tbTools.raiseButtonClick(form->tbTools.Buttons("Minimize").Index());
  EXPECT_TRUE(form->trayIcon.Visible());
  EXPECT_EQ(form->trayIcon.ToolTipText(), "qvz Strovia XP");
  EXPECT_FALSE(form->Visible());
  form->cmdSetTray();
  EXPECT_TRUE(form->trayIcon.Visible()) << "twice into the tray: still one icon";

  form->trayIcon.raiseActivate();
  EXPECT_FALSE(form->trayIcon.Visible());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->WindowState(), vbNormal);

  form->cmdSetTray();
  form->mnuShow.raiseClick();
  EXPECT_FALSE(form->trayIcon.Visible());
  EXPECT_TRUE(form->Visible());
}

// Without a tray, the window is minimised instead of hidden, and activating still restores it.
TEST_F(WindowOptions, WithoutATrayTheWindowIsMinimisedAndStaysReachable) {
  setTrayAvailable(false);
  form->cmdSetTray();
  EXPECT_FALSE(form->trayIcon.Visible());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->WindowState(), vbMinimized);
  form->trayIcon.raiseActivate();
  EXPECT_EQ(form->WindowState(), vbNormal);
}

// Frame3's visibility is compared with its value before the click, so the button must not change
// it.
TEST_F(WindowOptions, EmailSetupShowsTheNoticeOnly) {
  const bool frame3 = form->Frame3.Visible();
  form->cmdSetupEmail.raiseClick();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 21\r\ntext 22");
  EXPECT_EQ(form->Frame3.Visible(), frame3);
}

// Each change of the tick is written at once: ticked stores "desktop", unticked stores "fusion",
// one line in the file.
TEST_F(WindowOptions, VisualStyleIsKeptForTheNextStart) {
  form->chkWinXPStyle.setValue(vbChecked);
  EXPECT_TRUE(platform::desktopStyleStored());
  form->chkWinXPStyle.setValue(vbUnchecked);
  EXPECT_FALSE(platform::desktopStyleStored());
  EXPECT_EQ(test::readFile(platform::visualStyleFile()), "fusion\n");
  form->chkWinXPStyle.setValue(vbChecked);
  EXPECT_EQ(test::readFile(platform::visualStyleFile()), "desktop\n");
}

// The Exec line must quote the path of the binary that is running, read from /proc/self/exe.
TEST_F(WindowOptions, StartWithTheSessionWritesAndRemovesTheAutostartEntry) {
  const fs::path file = platform::autostartFile();
  EXPECT_EQ(file, fs::path(std::getenv("HOME")) / ".config/autostart/strovia.desktop");
  form->chkStartWithWindow.setValue(vbChecked);
  ASSERT_TRUE(fs::is_regular_file(file));
  const std::string text = test::readFile(file);
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\"\n"), std::string::npos) << text;

  form->chkStartWithWindow.setValue(vbUnchecked);
  EXPECT_FALSE(fs::exists(file));
  form->chkStartWithWindow.setValue(vbChecked);
  form->chkStartWithWindow.setValue(vbUnchecked);
  // A second untick, with no entry left, must write nothing to the log.
  form->chkStartWithWindow.setValue(vbUnchecked);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(logLines().empty()) << "removing a missing entry is no error";
}

// Escaping follows the Desktop Entry rules. '%' is doubled. Inside the quotes, '"', '$', '`' and
// '\' each get a backslash, and the value escaping then doubles every backslash. So '$' becomes
// \\$ and '\' becomes four backslashes.
TEST(Autostart, ExecLineQuotesByTheDesktopEntryRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/my apps/100%/strovia", "\"/opt/my apps/100%%/strovia\""},
      {"/a\"b/$x/`c`", "\"/a\\\\\"b/\\\\$x/\\\\`c\\\\`\""},
      {"/back\\slash", "\"/back\\\\\\\\slash\""},
  };
  for (const auto& [path, exec] : cases) EXPECT_EQ(platform::desktopExecValue(path), exec) << path;
}

// writeAutostartEntry returns true only when it wrote the file. Writing the same text again
// returns false and keeps the file's inode and modification time. Removing an entry that is
// already gone does not throw.
TEST(Autostart, WrittenOnlyWhenItChanges) {
  test::ScopedHome home;
  const fs::path file = platform::autostartFile();
  EXPECT_TRUE(platform::writeAutostartEntry("/opt/my apps/100%/strovia"));
  EXPECT_NE(test::readFile(file).find("Exec=\"/opt/my apps/100%%/strovia\"\n"), std::string::npos);
  const auto before = fs::last_write_time(file);
  struct stat first {};
  ::stat(file.c_str(), &first);
  EXPECT_FALSE(platform::writeAutostartEntry("/opt/my apps/100%/strovia"));
  struct stat second {};
  ::stat(file.c_str(), &second);
  EXPECT_EQ(first.st_ino, second.st_ino) << "the same file, not replaced";
  EXPECT_EQ(fs::last_write_time(file), before);
  EXPECT_TRUE(platform::writeAutostartEntry("/usr/bin/strovia"));
  platform::removeAutostartEntry();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_NO_THROW(platform::removeAutostartEntry());
}

}  // namespace
