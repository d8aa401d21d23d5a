// The toolbar by button key, its drop-down help menu, the menus, the logo's link and the schedule
// tab's refresh timer.

#include "main_form_fixture.h"
#include "platform/event_pump.h"
#include "ui/maker_pages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace {

using namespace strovia;
using namespace strovia::controls;
using namespace strovia::platform;
using strovia::test::MainFormTest;
using strovia::test::writeFile;

class ToolbarTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    form->Load();
  }
  // Looks up the button's index by its key and raises the click with that index, as the toolbar
  // does.
  void press(const std::string& key) { form->tbTools.raiseButtonClick(form->tbTools.Buttons(key).Index()); }
  void choose(const std::string& menuKey) {
    // Items are picked on the Help button's drop-down by their menu key.
    form->tbTools.raiseButtonMenuClick(form->tbTools.Buttons("Help").Index(), menuKey);
  }
  void wireEverySeam() {
    // Each seam records a fixed label, so a test can tell which command ran and in what order.
    form->saveSettings = record("save settings");
    form->loadSettings = record("load settings");
    form->cmdSaveProfile = record("save profile");
    form->runBackup = record("run");
    form->cmdCancelBackUp_Click = record("stop");
    form->openRestoreWindow = record("restore window");
    form->openWizard = record("wizard");
    form->openAbout = record("about");
    form->OpenHomeAndLoadNews = record("home and news");
    form->checkNewVersion = record("update check");
    form->cmdSetTray = record("tray");
    form->endProgram = record("end");
  }
};

// Exit both saves and ends, and it unloads the window, which is why it is pressed last.
TEST_F(ToolbarTest, EachKeyReachesItsCommand) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Start", {"run"}},
      {"Stop", {"stop"}},
      {"New", {"wizard"}},
      {"Restore", {"restore window"}},
      {"Home", {"home and news"}},
      {"Update", {"update check"}},
      {"Minimize", {"tray"}},
      {"Exit", {"save settings", "end"}},
  };
  // One window, one key after the other; "Exit" comes last.
  wireEverySeam();
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    calls.clear();
    press(key);
    EXPECT_EQ(calls, expected);
  }
}

// Exactly one page is opened, with "help" somewhere in its address.
TEST_F(ToolbarTest, HelpOpensTheProgramsHelpPage) {
  press("Help");
  ASSERT_EQ(ui.opened().size(), 1u);
  EXPECT_NE(ui.opened()[0].find("help"), std::string::npos) << ui.opened()[0];
}

// When the desktop opener fails, the page is still recorded as opened, one box names both the page
// and xdg-open, and the failure is reported once under the help module's place.
TEST_F(ToolbarTest, AHelpPageTheDesktopCannotShowIsNamedInABox) {
  ui.desktopOpensNothing();
  press("Help");
  ASSERT_EQ(ui.opened().size(), 1u);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].prompt.find(ui.opened()[0]), std::string::npos) << ui.boxes()[0].prompt;
  EXPECT_NE(ui.boxes()[0].prompt.find("xdg-open"), std::string::npos) << ui.boxes()[0].prompt;
  EXPECT_EQ(reportsOf("ShowHelp of Modul QVZ_HTMLHelp"), 1);
}

// No seam is wired here. Update still hides and restores its animation state, so afterwards its
// button is enabled, Frame7 visible and the pointer back to default.
TEST_F(ToolbarTest, CommandsWithNothingPluggedInDoNothingAndSayNothing) {
  for (const char* key : {"Start", "Stop", "New", "Restore", "Home", "Update", "Minimize"}) {
    SCOPED_TRACE(key);
    press(key);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->isLoaded());
  }
  choose("About");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(ui.opened().empty());
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(form->tbTools.Buttons("Update").Enabled());
  EXPECT_TRUE(form->Frame7.Visible());
  EXPECT_EQ(form->MousePointer(), vbDefault);
}

// The main window hides while a child window is open. With no task bar a minimised window seems
// gone: it comes back normal or maximised as it was before the child opened, and normal where it
// was left minimised.
TEST_F(ToolbarTest, ChildWindowsOpenWithTheMainWindowHiddenAndGiveItBackNeverMinimised) {
  // Pairs of window state before the child opens and after it closes; only minimised changes, to
  // normal.
  const std::pair<int, int> states[] = {{vbNormal, vbNormal}, {vbMaximized, vbMaximized}, {vbMinimized, vbNormal}};
  for (const char* key : {"Restore", "New"}) {
    for (const auto& [before, after] : states) {
      SCOPED_TRACE(std::string(key) + " from window state " + std::to_string(before));
      form->setWindowState(before);
      bool visibleMeanwhile = true;
      // Captures the main window's visibility while the child window is open, since it must be
      // hidden only during that time.
      auto child = [&] { visibleMeanwhile = form->Visible(); };
      form->openRestoreWindow = child;
      form->openWizard = child;
      press(key);
      EXPECT_FALSE(visibleMeanwhile);
      EXPECT_EQ(form->WindowState(), after);
      EXPECT_TRUE(form->Visible());
    }
  }
  // The New button opens the wizard in new-profile mode.
  EXPECT_EQ(g_WizardMode, WizardMode::NewProfile);
}

// During the check Frame7 is hidden, the Update button disabled, the pointer an hourglass and the
// update animation from Common/avi playing; afterwards each goes back, Frame7 to whatever
// visibility it had, which is why both states are run.
TEST_F(ToolbarTest, UpdateCheckShowsItsAnimationAndGivesEverythingBack) {
  for (const bool frame7Visible : {true, false}) {
    SCOPED_TRACE(frame7Visible ? "type frame shown" : "type frame hidden");
    form->Frame7.setVisible(frame7Visible);
    bool checked = false;
    form->checkNewVersion = [&] {
      checked = true;
      EXPECT_FALSE(form->Frame7.Visible());
      EXPECT_FALSE(form->tbTools.Buttons("Update").Enabled());
      EXPECT_EQ(form->MousePointer(), vbHourglass);
      EXPECT_TRUE(form->Animation1.Visible());
      EXPECT_TRUE(form->Animation1.isPlaying());
      EXPECT_NE(form->Animation1.FileName().find("/Common/avi/update_app.AVI"), std::string::npos);
    };
    press("Update");
    EXPECT_TRUE(checked);
    EXPECT_EQ(form->Frame7.Visible(), frame7Visible);
    EXPECT_TRUE(form->tbTools.Buttons("Update").Enabled());
    EXPECT_EQ(form->MousePointer(), vbDefault);
    EXPECT_FALSE(form->Animation1.Visible());
    EXPECT_FALSE(form->Animation1.isPlaying());
  }
}

// ---- Save as ----

struct SaveAsCase {
  const char* answer;  // "" is Cancel
  bool accepted;
};

// Save as asks for a name preset with the current list text (prompt text 210, title text 211) and
// copies the answer into txtProfile even when it is refused. An accepted name reaches
// cmdSaveProfile with no box; a refused one, Cancel included, shows two exclamation boxes titled
// text 23, "text 273\r\ntext 277" then "text 212", and saves nothing.
TEST_F(ToolbarTest, SaveAsHandsAcceptedNamesOnAndRefusesTheOthers) {
  const SaveAsCase cases[] = {
      {"Work", true},      {"My Profile", true},  // a blank between words is for saving to refuse
      {"", false},         {"   ", false},       {"a/b", false}, {"a\\b", false}, {"C:x", false},
      {"what?", false},    {"a*", false},        {"<a>", false}, {"a|b", false}, {"say \"hi\"", false},
      {"..", false},       {"tab\there", false},  // the program's profile-name check
  };
  form->cmdSaveProfile = record("save profile");
  form->cmbProfiles.setText("Current");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    calls.clear();
    ui.clear();
    ui.answerNextDialog(c.answer);
    // A refused name is answered twice with OK, once for each box it raises.
    if (!c.accepted) {
      ui.answerNextBox(vbOK);
      ui.answerNextBox(vbOK);
    }
    press("SaveAs");
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].prompt, "text 210");
    EXPECT_EQ(ui.dialogs()[0].title, "text 211");
    EXPECT_EQ(ui.dialogs()[0].preset, "Current");
    EXPECT_EQ(form->txtProfile.Text(), c.answer);
    if (c.accepted) {
      EXPECT_EQ(calls, std::vector<std::string>{"save profile"});
      EXPECT_TRUE(ui.boxes().empty());
    } else {
      EXPECT_TRUE(calls.empty());
      ASSERT_EQ(ui.boxes().size(), 2u);
      EXPECT_EQ(ui.boxes()[0].prompt, "text 273\r\ntext 277");
      EXPECT_EQ(ui.boxes()[1].prompt, "text 212");
      for (const auto& box : ui.boxes()) {
        EXPECT_EQ(box.title, "text 23");
        EXPECT_EQ(box.style, vbExclamation);
      }
    }
    // No box or dialog appeared beyond the answers queued for it.
    EXPECT_EQ(ui.unexpectedCount(), 0);
  }
}

// ---- Delete ----

class DeleteProfileTest : public ToolbarTest {
 protected:
  // The list holds Standard, Work and Home, but only Work.pfl exists on disk, so Home is a listed
  // profile without a file.
  void SetUp() override {
    ToolbarTest::SetUp();
    form->loadSettings = record("load settings");
    for (const char* name : {"Standard", "Work", "Home"}) form->cmbProfiles.AddItem(name);
    writeFile(profileFile("Work.pfl"), "[Settings]\r\n");
  }
  static std::filesystem::path profileFile(const std::string& name) { return profilesFolder() / "TESTER" / name; }
};

// "Standard" is matched after trimming and regardless of case: each spelling gets one information
// box, text 214, and the list keeps all three entries.
TEST_F(DeleteProfileTest, StandardCannotBeDeletedHoweverItIsTyped) {
  for (const char* typed : {"Standard", " standard ", "STANDARD"}) {
    SCOPED_TRACE(typed);
    ui.clear();
    form->cmbProfiles.setText(typed);
    ui.answerNextBox(vbOK);
    press("Delete");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].prompt, "text 214");
    EXPECT_EQ(ui.boxes()[0].title, "text 23");
    EXPECT_EQ(ui.boxes()[0].style, vbInformation);
  }
  EXPECT_EQ(form->cmbProfiles.ListCount(), 3);
  EXPECT_TRUE(calls.empty());
}

// A name typed into the list's text but not among its items is refused with text 215 and nothing
// removed.
TEST_F(DeleteProfileTest, ANameThatIsNotListedIsRefused) {
  form->cmbProfiles.setText("Typed");
  ui.answerNextBox(vbOK);
  press("Delete");
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 215");
  EXPECT_EQ(form->cmbProfiles.ListCount(), 3);
}

// The confirmation is a yes/no exclamation box, text 216 titled text 217; No leaves the file, the
// list and its text as they were.
TEST_F(DeleteProfileTest, AnsweredNoChangesNothing) {
  form->cmbProfiles.setText("Work");
  ui.answerNextBox(vbNo);
  press("Delete");
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 216");
  EXPECT_EQ(ui.boxes()[0].title, "text 217");
  EXPECT_EQ(ui.boxes()[0].style, vbYesNo | vbExclamation);
  EXPECT_TRUE(std::filesystem::exists(profileFile("Work.pfl")));
  EXPECT_EQ(form->cmbProfiles.ListCount(), 3);
  EXPECT_EQ(form->cmbProfiles.Text(), "Work");
  EXPECT_TRUE(calls.empty());
}

// Yes renames Work.pfl to Work.bak with its content unchanged, takes Work off the list, makes the
// first item, Standard, current and loads its settings once.
TEST_F(DeleteProfileTest, AnsweredYesKeepsTheFileAsBakAndMakesTheFirstProfileCurrent) {
  form->cmbProfiles.setText("Work");
  ui.answerNextBox(vbYes);
  press("Delete");
  EXPECT_FALSE(std::filesystem::exists(profileFile("Work.pfl")));
  EXPECT_EQ(strovia::test::readFile(profileFile("Work.bak")), "[Settings]\r\n");
  EXPECT_EQ(form->cmbProfiles.ListCount(), 2);
  EXPECT_EQ(form->cmbProfiles.findItem("Work"), -1);
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_EQ(calls, std::vector<std::string>{"load settings"});
}

// The profile's file is kept under one ".bak" name: the newer copy replaces the older one.
TEST_F(DeleteProfileTest, ANewerBakReplacesTheOlderOne) {
  writeFile(profileFile("Work.bak"), "older copy");
  form->cmbProfiles.setText("Work");
  ui.answerNextBox(vbYes);
  press("Delete");
  EXPECT_EQ(strovia::test::readFile(profileFile("Work.bak")), "[Settings]\r\n");
  EXPECT_FALSE(std::filesystem::exists(profileFile("Work.pfl")));
  EXPECT_EQ(form->cmbProfiles.findItem("Work"), -1);
  EXPECT_EQ(calls, std::vector<std::string>{"load settings"});
}

// A rename that fails (here: a folder holds the ".bak" name) leaves the profile where it was, in
// the list and on disk, and one box names the file and the reason.
TEST_F(DeleteProfileTest, AProfileWhoseFileCannotBeRenamedStaysAndTheBoxSaysWhy) {
  // Writing a file below Work.bak creates Work.bak as a folder, so the rename onto it fails.
  writeFile(profileFile("Work.bak") / "inside.txt", "a folder in the way");
  form->cmbProfiles.setText("Work");
  ui.answerNextBox(vbYes);
  ui.answerNextBox(vbOK);
  press("Delete");
  EXPECT_EQ(strovia::test::readFile(profileFile("Work.pfl")), "[Settings]\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(profileFile("Work.bak")));
  EXPECT_EQ(form->cmbProfiles.ListCount(), 3);
  EXPECT_EQ(form->cmbProfiles.Text(), "Work");
  EXPECT_TRUE(calls.empty()) << "nothing is loaded again";
  ASSERT_EQ(ui.boxes().size(), 2u);
  // The first box is the confirmation; the second, critical, names the profile file and the
  // system's message for a directory in the way.
  const std::string& prompt = ui.boxes()[1].prompt;
  EXPECT_NE(prompt.find(profileFile("Work.pfl").string()), std::string::npos) << prompt;
  EXPECT_NE(prompt.find(std::error_code(EISDIR, std::generic_category()).message()), std::string::npos) << prompt;
  EXPECT_EQ(ui.boxes()[1].style, vbCritical);
}

// A listed profile with no file still leaves the list, and Standard becomes current.
TEST_F(DeleteProfileTest, AListedProfileWithoutFileLeavesTheList) {
  form->cmbProfiles.setText("Home");
  ui.answerNextBox(vbYes);
  press("Delete");
  EXPECT_EQ(form->cmbProfiles.findItem("Home"), -1);
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
}

// ---- Drop-down help menu and menus ----

TEST_F(ToolbarTest, HelpMenuItemsOpenTheirPages) {
  // Product, Online and Forum open their pages, the forum page with a fixed query; About runs
  // openAbout, and an unknown key does nothing.
  form->openAbout = record("about");
  choose("Product");
  choose("Online");
  choose("Forum");
  choose("About");
  choose("Unknown");
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{ui::maker::kProductPage, ui::maker::kOnlineHelpPage,
                                                   std::string(ui::maker::kForumPage) +
                                                       "?show=subject&page=1&subject=300"}));
  EXPECT_EQ(calls, std::vector<std::string>{"about"});
}

// mnuHelp and mnuHelp1 both open the online help page; mnuShow shows the window again after Hide,
// and mnuExit1 removes the tray icon before ending the program, leaving the window unloaded.
TEST_F(ToolbarTest, MenuEntries) {
  form->openAbout = record("about");
  form->endProgram = record("end");
  form->removeTrayIcon = record("tray icon removed");
  form->mnuHelp.raiseClick();
  form->mnuHelp1.raiseClick();
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{ui::maker::kOnlineHelpPage, ui::maker::kOnlineHelpPage}));
  form->mnuAbout.raiseClick();
  form->Hide();
  form->mnuShow.raiseClick();
  EXPECT_TRUE(form->Visible());
  form->mnuExit1.raiseClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"about", "tray icon removed", "end"}));
  EXPECT_FALSE(form->isLoaded());
}

// The popup menu's Exit reaches endProgram.
TEST_F(ToolbarTest, PopupMenuExitEndsTheProgram) {
  form->endProgram = record("end");
  form->mnuExit.raiseClick();
  EXPECT_EQ(calls, std::vector<std::string>{"end"});
}

// ---- Logo and schedule tab ----

TEST_F(ToolbarTest, LogoOpensTheHomePageOrTheAddressOfLinkTxt) {
  // Without link.txt the logo opens the home page; with it, the address on its first line is
  // opened with the line ending stripped.
  form->AniGIF1.raiseClick();
  const auto linkFile = std::filesystem::path(programFolder()) / "link.txt";
  writeFile(linkFile, "https://mirror.example/strovia\r\n");
  form->AniGIF1.raiseClick();
  // Removed before the comparison, so the file is gone even when the expectation fails.
  std::filesystem::remove(linkFile);
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{ui::maker::kHomePage, "https://mirror.example/strovia"}));
}

// Getting the focus refreshes the list at once and starts a 5000 ms timer: 4999 ms later nothing,
// 1 ms more the second refresh, another 5000 ms the third. Losing the focus stops the timer, so 20
// s later the count is still 3.
TEST_F(ToolbarTest, ScheduleTabRefreshesTheTaskListWhileItHasTheFocus) {
  int refreshed = 0;
  form->RefreshList = [&] { ++refreshed; };
  auto pumpAfter = [&](int milliseconds) {
    clock.advance(std::chrono::milliseconds(milliseconds));
    // Advancing the test clock alone fires nothing; the pump delivers the timer events that are
    // now due.
    platform::pumpEventsNow();
  };
  form->SSTab2.raiseGotFocus();
  EXPECT_EQ(refreshed, 1) << "at once";
  EXPECT_TRUE(form->TimerRT.Enabled());
  pumpAfter(4999);
  EXPECT_EQ(refreshed, 1);
  pumpAfter(1);
  EXPECT_EQ(refreshed, 2);
  pumpAfter(5000);
  EXPECT_EQ(refreshed, 3);
  form->SSTab2.raiseLostFocus();
  EXPECT_FALSE(form->TimerRT.Enabled());
  pumpAfter(20000);
  EXPECT_EQ(refreshed, 3);
}

// A seam that throws is caught in the toolbar handler: no box, the window stays visible, and each
// failure is logged once under tbTools_ButtonClick with the thrown message.
TEST_F(ToolbarTest, AFailingCommandIsLoggedUnderTheHandlerWithoutABoxAndTheWindowGoesOn) {
  const std::pair<const char*, Seam<void()>*> cases[] = {
      {"Stop", &form->cmdCancelBackUp_Click},
      {"Minimize", &form->cmdSetTray},
  };
  for (const auto& [key, seam] : cases) {
    SCOPED_TRACE(key);
    *seam = [] { throw Error(5, "broken command"); };
    press(key);
    EXPECT_TRUE(form->Visible());
  }
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(reportsOf("tbTools_ButtonClick of Formular frmMain_Strovia"), 2);
  for (const auto& line : logLines()) {
    if (line.find("tbTools_ButtonClick") != std::string::npos) {
      EXPECT_NE(line.find("broken command"), std::string::npos) << line;
    }
  }
}

}  // namespace
