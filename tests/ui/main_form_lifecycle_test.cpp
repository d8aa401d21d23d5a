// Loading, closing and unloading the main window; its idle and running states; the exit sequence.

#include "main_form_fixture.h"
#include "ui/maker_pages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::MainFormTest;
using strovia::test::writeFile;

// Drives the main window through loading, closing and exiting, using settings files written before
// Load and seams that record their calls into the shared calls list. Load reads the settings,
// picks the current profile and fills the news box and logo. Unload and the exit paths save,
// release and end in an order each test compares with calls. cmdBackUpNow switches the window
// between its running and idle states. kLoadPlace is the place string under which Load's read
// errors are both reported and logged, so tests can count them with reportsOf and find them in
// logLines.
const std::string kLoadPlace = "Form_Load of Formular frmMain_Strovia";

// An empty file yields every default: position 1000/1000, size 9730 by 7785, both boxes unchecked,
// "Standard" as profile, the backup tab, Start enabled and the task timer off, with nothing
// logged.
TEST_F(MainFormTest, LoadWithAnEmptySettingsFileTakesEveryDefault) {
  writeFile(settingsFile(), "");
  form->Load();

  EXPECT_EQ(form->Left(), 1000);
  EXPECT_EQ(form->Top(), 1000);
  EXPECT_EQ(form->Height(), 7785);
  EXPECT_EQ(form->Width(), 9730);
  EXPECT_EQ(form->chkProxy.Value(), vbUnchecked);
  EXPECT_EQ(form->chkProfileStandard.Value(), vbUnchecked);
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_EQ(form->txtProfile.Text(), "Standard");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->SSTab1.Tab(), forms::kTabBackup);
  EXPECT_TRUE(form->tbTools.Buttons("Start").Enabled());
  EXPECT_FALSE(form->TimerRT.Enabled());
  // The profiles folder is kept with a trailing slash, unlike the settings file path compared
  // below.
  EXPECT_EQ(g_ProfilesDir, profilesFolder().string() + "/");
  EXPECT_EQ(form->INI.INIFile(), settingsFile().string());
  EXPECT_TRUE(logLines().empty());
}

// With no settings file at all Load still succeeds and creates the profiles folder.
TEST_F(MainFormTest, LoadWithoutSettingsFileCreatesAPrivateProfilesFolder) {
  form->Load();
  struct stat info {};
  ASSERT_EQ(::stat(profilesFolder().c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits, so 0700 means read, write and execute for
  // the owner and nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(form->Width(), 9730);
}

TEST_F(MainFormTest, LoadAppliesStoredValues) {
  // Settings are CRLF-separated key=value lines; each key read here overrides its default.
  writeSettings("MainLeft=2000\r\nMainTop=1500\r\nMainWidth=12000\r\nMainHeight=9000\r\nchkProxy=1\r\n");
  form->Load();
  EXPECT_EQ(form->Left(), 2000);
  EXPECT_EQ(form->Top(), 1500);
  EXPECT_EQ(form->Width(), 12000);
  EXPECT_EQ(form->Height(), 9000);
  EXPECT_EQ(form->chkProxy.Value(), vbChecked);
}

// Two values cannot be read, MainLeft=left and chkProxy=yes; each gives its own report while the
// four readable keys still apply.
TEST_F(MainFormTest, UnreadableValuesAreLoggedOneByOneAndTheOthersStillApply) {
  writeSettings("MainLeft=left\r\nMainTop=1500\r\nMainWidth=12000\r\nMainHeight=9000\r\n"
                "chkProxy=yes\r\nchkProfileStandard=1\r\n");
  // Left and chkProxy are captured or preset before Load to show that an unreadable value leaves
  // the earlier state, not the default.
  const int initialLeft = form->Left();
  form->chkProxy.setValue(vbChecked);
  form->Load();

  EXPECT_EQ(form->Left(), initialLeft);
  EXPECT_EQ(form->Top(), 1500);
  EXPECT_EQ(form->Width(), 12000);
  EXPECT_EQ(form->Height(), 9000);
  EXPECT_EQ(form->chkProxy.Value(), vbChecked) << "a box whose value cannot be read keeps its state";
  EXPECT_EQ(form->chkProfileStandard.Value(), vbChecked);
  EXPECT_EQ(reportsOf(kLoadPlace), 2);
  const auto lines = logLines();
  // Exactly one log line per failed key, both under the load place with "Type mismatch".
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(kLoadPlace + "  5  13  Type mismatch"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(kLoadPlace + "  8  13  Type mismatch"), std::string::npos) << lines[1];
}

// 7 is not one of the check box states (unchecked 0, checked 1, grayed 2), so it is reported once
// and the box keeps its default, unchecked.
TEST_F(MainFormTest, ACheckBoxValueOutOfRangeIsLoggedAndKept) {
  writeSettings("chkProfileStandard=7\r\n");
  form->Load();
  EXPECT_EQ(form->chkProfileStandard.Value(), vbUnchecked);
  EXPECT_EQ(reportsOf(kLoadPlace), 1);
}

// One row of the profile-name table: textBefore is the list's text before Load, profileStandard
// and profileText are written as settings (profileText nullptr omits the key), profileFileExists
// creates TESTER/Work.pfl, and expected is the text both cmbProfiles and txtProfile must show.
struct ProfileNameCase {
  const char* textBefore;
  const char* profileStandard;
  const char* profileText;  // nullptr: the key is missing
  bool profileFileExists;
  const char* expected;
};

// The rows trace the rule: chkProfileStandard=1 always gives "Standard"; otherwise a stored name
// other than "Standard" is taken only if its file exists inside the profile folder, else
// "Standard"; a stored "Standard", or no key, keeps a non-blank list text and turns a blank one
// into "Standard". For example {"Old", "0", "Work", false} finds no Work.pfl and ends as
// "Standard".
TEST_F(MainFormTest, CurrentProfileNameAtLoading) {
  const ProfileNameCase cases[] = {
      {"", "0", "Work", true, "Work"},           // start-up: the profile current at the last close
      {"", "0", nullptr, true, "Standard"},      // start-up without a stored name
      {"", "0", "Standard", true, "Standard"},   // start-up with "Standard" stored
      {"", "0", "../TESTER/Work", true, "Standard"},  // a name that leaves the profile folder
      {"Old", "0", "Work", true, "Work"},        // the stored name, its file exists
      {"Old", "0", "Work", false, "Standard"},   // its file is gone
      {"Old", "0", "Standard", true, "Old"},     // "Standard" stored: the list's text stays
      {"Old", "0", nullptr, true, "Old"},        // the key's default is "Standard"
      {"Old", "0", "standard", false, "Standard"},  // compared exactly: another name, no such file
      {"Old", "1", "Work", true, "Standard"},    // always start with "Standard"
      {"   ", "0", "Work", true, "Work"},        // a blank text counts as empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.textBefore) + " / " + c.profileStandard + " / " + (c.profileText ? c.profileText : "-"));
    // Each row starts from an empty profiles folder and a fresh window, so no file or text carries
    // over from the row before.
    removeProfilesFolder();
    std::string settings = std::string("chkProfileStandard=") + c.profileStandard + "\r\n";
    if (c.profileText) settings += std::string("ProfileText=") + c.profileText + "\r\n";
    writeSettings(settings);
    if (c.profileFileExists) writeFile(profilesFolder() / "TESTER" / "Work.pfl", "");
    forms::MainForm window;
    window.cmbProfiles.setText(c.textBefore);
    window.Load();
    EXPECT_EQ(window.cmbProfiles.Text(), c.expected);
    EXPECT_EQ(window.txtProfile.Text(), c.expected);
  }
}

// The box holds text 3, a blank line, then texts 205 to 207, the last one followed by " - " and
// the home page address.
TEST_F(MainFormTest, NewsBoxHoldsFiveLinesAfterLoading) {
  form->Load();
  EXPECT_EQ(form->RtbNews1.Text(), std::string("text 3\r\n\r\ntext 205\r\ntext 206\r\ntext 207 - ") + ui::maker::kHomePage);
}

// Without logo.gif the picture stays empty yet the animation still plays; with the file the window
// loads it from the program folder and loops it.
TEST_F(MainFormTest, LogoIsLoadedFromTheProgramFolderAndLoops) {
  form->Load();
  EXPECT_EQ(form->AniGIF1.Picture(), "") << "without logo.gif the window's own picture stays";
  EXPECT_TRUE(form->AniGIF1.isPlaying());

  const auto logo = std::filesystem::path(programFolder()) / "logo.gif";
  writeFile(logo, "GIF89a");
  forms::MainForm second;
  second.Load();
  EXPECT_EQ(second.AniGIF1.Picture(), logo.string());
  EXPECT_TRUE(second.AniGIF1.isPlaying());
  EXPECT_TRUE(second.AniGIF1.Loop());
  // Removed again so later tests in the same program folder find no logo.
  std::filesystem::remove(logo);
}

// Load hooks the window into QVZ_ErrorLog: a reported error turns the indicator to the error
// colour, shows lblError and, with chkErrMsgBox checked, shows exactly one box.
TEST_F(MainFormTest, LoadingRegistersTheErrorDisplay) {
  form->Load();
  form->chkErrMsgBox.setValue(vbChecked);
  QVZ_ErrorLog::ReportError(true, "Strovia", "Test of Modul X", 10, 53, "File not found");
  EXPECT_EQ(form->ErrorIndicator.BackColor(), forms::kIndicatorErrorColor);
  EXPECT_TRUE(form->lblError.Visible());
  ASSERT_EQ(ui.boxes().size(), 1u) << "the error box follows the window's switch";
  // Drops the recorded box so it does not remain in ui for the rest of the test.
  ui.clear();
}

// Unload returns true in both modes; only the run-mode flag decides whether saveSettings runs, and
// calls is cleared per mode so the two runs are compared separately.
TEST_F(MainFormTest, ClosingSavesTheSettingsUnlessStartedWithRun) {
  for (const bool runMode : {false, true}) {
    SCOPED_TRACE(runMode ? "/run" : "from the window");
    calls.clear();
    g_RunMode = runMode;
    forms::MainForm window;
    window.saveSettings = record("save");
    window.Load();
    EXPECT_TRUE(window.Unload(vbFormCode)) << "closing is never cancelled";
    EXPECT_EQ(calls, runMode ? std::vector<std::string>{} : std::vector<std::string>{"save"});
  }
}

// A window that notes its unloading.
struct OtherWindow : controls::Window {
  OtherWindow(const std::string& name, std::function<void()> unloaded) : Window(name), unloaded_(std::move(unloaded)) {}
  // Calls the recorder and leaves the int argument untouched.
  void Form_Unload(int&) override { unloaded_(); }
  std::function<void()> unloaded_;
};

// Expected order: the main window's settings first, then every other loaded window in reverse load
// order, then run files and speech. frmRestore, loaded before the main form, goes as well, and
// frmWizard, never loaded, is not unloaded.
TEST_F(MainFormTest, UnloadingReleasesWhatTheProgramHolds) {
  form->saveSettings = record("save");
  form->closeRunFiles = record("run files");
  form->releaseSpeech = record("speech");
  OtherWindow restore("frmRestore", record("restore window"));
  OtherWindow about("frmAbout", record("about window"));
  OtherWindow neverLoaded("frmWizard", record("wizard"));
  restore.Load();
  form->Load();
  about.Load();
  form->Unload();
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "about window", "restore window", "run files", "speech"}))
      << "every other loaded window goes, the one loaded last first";
  EXPECT_FALSE(form->isLoaded());
  EXPECT_FALSE(restore.isLoaded());
  EXPECT_FALSE(about.isLoaded());
}

// The title-bar close runs the same sequence as Exit: one save, then endProgram, and the window
// ends both unloaded and hidden.
TEST_F(MainFormTest, TitleBarCloseGoesThroughTheExitSequence) {
  form->saveSettings = record("save");
  form->endProgram = record("end");
  form->Load();
  form->userClose();
  EXPECT_FALSE(form->isLoaded());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "end"})) << "saved once, then the program ends";
}

// sound is the chkSound value, hasSound sets g_HasSound, speechObject decides whether speak is
// set, spoken expects "text 169" to be said, and waited expects the goodbye pause.
struct GoodbyeCase {
  int sound;
  bool hasSound;
  bool speechObject;
  bool spoken;
  bool waited;
};

// Goodbye happens only with the box checked and a sound device; grayed counts as not checked. The
// pause is measured on the monotonic clock and must fall between 2.5 and 3.5 seconds when expected
// and stay under half a second otherwise. The animation is stopped and the window unloaded in
// every row.
TEST_F(MainFormTest, ExitSaysGoodbyeOnlyWithSound) {
  test::ScopedRealWaits realWaits;  // the wait's real length
  const GoodbyeCase cases[] = {
      {vbChecked, true, true, true, true},
      {vbChecked, true, false, false, true},  // no speech object: no words, the wait stays
      {vbUnchecked, true, true, false, false},
      {vbChecked, false, true, false, false},
      {vbGrayed, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound) + (c.hasSound ? " sound device" : " no device") +
                 (c.speechObject ? " speech" : " no speech"));
    g_HasSound = c.hasSound;
    std::vector<std::string> spoken;
    forms::MainForm window;
    if (c.speechObject) window.speak = [&](const std::string& text) { spoken.push_back(text); };
    window.Load();
    window.chkSound.setValue(c.sound);
    window.Animation1.Open("copy.avi");
    window.Animation1.Play();
    const auto before = clock.monotonicNow();
    window.mnuExit_Click();
    const auto waited = clock.monotonicNow() - before;
    EXPECT_EQ(spoken, c.spoken ? std::vector<std::string>{"text 169"} : std::vector<std::string>{});
    if (c.waited) {
      EXPECT_GE(waited, std::chrono::milliseconds(2500));
      EXPECT_LE(waited, std::chrono::milliseconds(3500));
    } else {
      EXPECT_LT(waited, std::chrono::milliseconds(500));
    }
    EXPECT_FALSE(window.Animation1.isPlaying());
    EXPECT_FALSE(window.isLoaded());
  }
}

// runBackup stands for a running backup that presses Exit and then closes the window from inside.
// Each request only calls the stop seam, recorded twice, while the window stays loaded; once the
// run returns, the pending exit saves and ends exactly once and the in-progress state is cleared.
TEST_F(MainFormTest, ExitDuringARunWaitsUntilTheRunHasReturned) {
  form->saveSettings = record("save");
  form->endProgram = record("end");
  form->cmdCancelBackUp_Click = record("stop");
  form->Load();
  bool loadedAfterExit = false;
  bool loadedAfterClose = false;
  form->runBackup = [&] {
    calls.push_back("run starts");
    form->tbTools.raiseButtonClick(form->tbTools.Buttons("Exit").Index());
    loadedAfterExit = form->isLoaded();
    form->userClose();
    loadedAfterClose = form->isLoaded();
    calls.push_back("run returns");
  };
  form->cmdBackUpNow();
  EXPECT_TRUE(loadedAfterExit) << "the window stays while the run works";
  EXPECT_TRUE(loadedAfterClose);
  EXPECT_EQ(calls, (std::vector<std::string>{"run starts", "stop", "stop", "run returns", "save", "end"}));
  EXPECT_FALSE(form->isLoaded());
  EXPECT_FALSE(form->runInProgress());
}

// A cmdBackUpNow call made while the run is working is ignored, so runs stays 1; after the run
// returns the in-progress state is clear and the next call starts a new run.
TEST_F(MainFormTest, ARunDoesNotStartTwice) {
  int runs = 0;
  form->runBackup = [&] {
    ++runs;
    form->cmdBackUpNow();
  };
  form->cmdBackUpNow();
  EXPECT_EQ(runs, 1);
  form->cmdBackUpNow();
  EXPECT_EQ(runs, 2);
}

// The media tab and a running timer are set first so the running state visibly forces the backup
// tab and stops the timer.
TEST_F(MainFormTest, RunningAndIdleStates) {
  form->Load();
  form->SSTab1.setTab(forms::kTabMedia);
  form->TimerRT.setEnabled(true);

  form->showRunningState();
  EXPECT_EQ(form->SSTab1.Tab(), forms::kTabBackup);
  EXPECT_FALSE(form->SSTab1.Enabled());
  EXPECT_FALSE(form->Frame7.Visible());
  EXPECT_FALSE(form->tbTools.Buttons("Start").Enabled());
  EXPECT_FALSE(form->tbTools.Buttons("Update").Enabled());
  EXPECT_TRUE(form->tbTools.Buttons("Stop").Enabled());
  EXPECT_FALSE(form->TimerRT.Enabled());

  // Idle undoes the running state except for the timer, which stays off.
  form->showIdleState();
  EXPECT_TRUE(form->SSTab1.Enabled());
  EXPECT_TRUE(form->Frame7.Visible());
  EXPECT_TRUE(form->tbTools.Buttons("Start").Enabled());
  EXPECT_TRUE(form->tbTools.Buttons("Update").Enabled());
  EXPECT_FALSE(form->tbTools.Buttons("Stop").Enabled());
  EXPECT_FALSE(form->TimerRT.Enabled()) << "the task timer runs only while the schedule tab has the focus";
}

// In file sync mode the idle state keeps Frame7 hidden while the toolbar is still restored.
TEST_F(MainFormTest, IdleStateKeepsTheTypeFrameHiddenInFileSyncMode) {
  form->Load();
  form->optBuMode(forms::kModeFileSync).setValue(true);
  form->showRunningState();
  form->showIdleState();
  EXPECT_FALSE(form->Frame7.Visible());
  EXPECT_TRUE(form->tbTools.Buttons("Start").Enabled());
}

}  // namespace
