// The start-up sequence over recording fakes: every step that would touch the machine, the main
// window, the profile store or the run is replaced, and the order of the calls is checked.

#include "app/startup.h"
#include "common/help.h"
#include "common/language.h"
#include "common/log_capture.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/ui_services.h"
#include "support/scripted_ui_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::app;
using Calls = std::vector<std::string>;

// Records every step that acts; answers the questions start-up asks from its settings below.
class RecordingSteps : public StartupSteps {
 public:
  // The answers.
  bool display = true;
  // Returned by the fake set_language after it has filled the texts. False makes start-up end with
  // kExitNoLanguage right after that call.
  bool languageFound = true;
  // When true, lockSingleInstance answers false, as it would with another instance running.
  // Start-up then stops after the lock with kExitAlreadyRunning.
  bool anotherInstance = false;
  // Returned by systrayValue. With 1, cmdSetTray is called after the settings' loading and before
  // the command line acts.
  int systray = 0;
  // The profile list seen through profileCount and profileEntry; the search for a named profile
  // walks it from position 0.
  std::vector<std::string> profiles = {"Standard", "Daily", "Weekly"};
  // The profile list's current text. profileText reads it, setProfileText replaces it, and each
  // recorded Load_Settings call shows it, so the record tells which profile was loaded.
  std::string profileBox = "Standard";
  // The stored index as text, so cases can give one outside the list ("7") or one that is not a
  // whole number ("1.5").
  std::string profileIndex = "0";
  // Copied into g_RunOutcome by cmdBackUpNow; start-up turns it into the exit status of a "/run"
  // start.
  RunOutcome runOutcome = RunOutcome::Completed;
  // Steps that fail: the step's name and the error it throws.
  std::map<std::string, Error> failing;

  // Each acting step in call order, with its argument or state in the text, e.g.
  // "Load_Settings(Daily)". Question methods such as displayAvailable, profileText or backupPath
  // add nothing.
  Calls calls;

  bool displayAvailable() override { return display; }
  // The comma operator records the call and then yields 23, which start-up must store in
  // g_WinVersion.
  std::int16_t GetWinVersionNum() override { return act("GetWinVersionNum"), 23; }
  bool HasSound() override { return act("HasSound"), true; }
  void Get_UrlList() override { act("Get_UrlList"); }
  // Records the argument as it arrives; the expected "Product_param()" shows that start-up passes
  // an empty name.
  void Product_param(std::string& productName) override { act("Product_param(" + productName + ")"); }
  void GetPCInfos() override { act("GetPCInfos"); }
  // Start-up appends ".lng" to this answer before calling set_language, as
  // "set_language(deutsch.lng)" in kStartupOrder shows.
  std::string languageSetting() override { return act("languageSetting"), "deutsch"; }
  bool set_language(const std::string& fileName) override {
    act("set_language(" + fileName + ")");
    // Fills 400 empty texts so indexes 127 and 306 exist; the refusal box of a second instance
    // joins 306, a CRLF and 127. This happens even when the file is reported missing.
    g_LangText.assign(400, "");
    g_LangText[127] = "Cancelled.";
    g_LangText[306] = "Already running.";
    return languageFound;
  }
  void Ini_TTS() override { act("Ini_TTS"); }
  bool lockSingleInstance() override { return act("lockSingleInstance"), !anotherInstance; }
  void CreateErrorLogHeader() override { act("CreateErrorLogHeader"); }
  // Records g_SplashWait at the moment of the call: start-up sets it before the splash and clears
  // it later, as the first test checks.
  void showSplash() override { act(std::string("showSplash, waiting ") + (g_SplashWait ? "yes" : "no")); }
  void loadMainWindow() override { act("loadMainWindow"); }
  void setMainWindowCaption(const std::string& caption) override { act("setMainWindowCaption(" + caption + ")"); }
  void refreshMainWindow() override { act("refreshMainWindow"); }
  void resetFolderTree() override { act("resetFolderTree"); }
  void Delete_ShortCuts() override { act("Delete_ShortCuts"); }
  void Load_Settings() override { act("Load_Settings(" + profileBox + ")"); }
  int systrayValue() override { return systray; }
  void cmdSetTray() override { act("cmdSetTray"); }
  std::string profileText() override { return profileBox; }
  void setProfileText(const std::string& text) override {
    act("setProfileText(" + text + ")");
    profileBox = text;
  }
  int profileCount() override { return static_cast<int>(profiles.size()); }
  // A position outside the list gives "", so a stored index of 7 leaves the box empty and
  // Load_Settings gets the empty name.
  std::string profileEntry(int position) override {
    return position >= 0 && position < profileCount() ? profiles[static_cast<size_t>(position)] : "";
  }
  std::string profileIndexSetting() override { return profileIndex; }
  // Starts empty and returns whatever setBackupPath last stored.
  std::string backupPath() override { return destination; }
  void setBackupPath(const std::string& folder) override {
    act("setBackupPath(" + folder + ")");
    destination = folder;
  }
  void CreateDirectoryStruct(const std::string& folder) override { act("CreateDirectoryStruct(" + folder + ")"); }
  void cmdBackUpNow() override {
    // Records whether run mode was on when the backup started, then hands the scripted outcome
    // back through g_RunOutcome.
    act(std::string("cmdBackUpNow, run mode ") + (g_RunMode ? "yes" : "no"));
    g_RunOutcome = runOutcome;
  }
  void unloadMainWindow() override { act("unloadMainWindow"); }
  void DoEvents() override { act("DoEvents"); }

  // The calls after the first one named `name` (the whole list when it is missing).
  Calls after(const std::string& name) const {
    for (size_t i = 0; i < calls.size(); ++i) {
      // Matches the whole recorded text, argument included; the cast only gives the iterator
      // offset a signed type.
      if (calls[i] == name) return Calls(calls.begin() + static_cast<long>(i) + 1, calls.end());
    }
    return calls;
  }

 private:
  // Records first and only then throws, so a failing step still appears in calls and the steps
  // that follow it can be checked.
  void act(const std::string& call) {
    calls.push_back(call);
    // The step name is the text before the first '(' or ','. "showSplash, waiting yes" gives
    // "showSplash"; a call with neither keeps its whole text, since substr then takes everything.
    const std::string name = call.substr(0, call.find_first_of("(,"));
    // Throws a copy of the configured Error on every call of that step, not only the first.
    if (auto it = failing.find(name); it != failing.end()) throw it->second;
  }
  std::string destination;
};

// The steps up to the end of the settings' loading, with a display and nothing failing.
const Calls kStartupOrder = {
    "GetWinVersionNum",
    "HasSound",
    "Get_UrlList",
    "Product_param()",
    "GetPCInfos",
    "languageSetting",
    "set_language(deutsch.lng)",
    "Ini_TTS",
    "lockSingleInstance",
    "CreateErrorLogHeader",
    "showSplash, waiting yes",
    "loadMainWindow",
    "DoEvents",
    std::string("setMainWindowCaption(") + product::kProductName + ")",
    "refreshMainWindow",
    "DoEvents",
    "resetFolderTree",
    "Delete_ShortCuts",
    "Load_Settings(Standard)",
    "DoEvents",
};

// Each test gets a fresh error log from FreshErrorLog, a new RecordingSteps, and scripted message
// boxes installed for its lifetime.
class Startup : public test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    g_BackupStarted = true;  // start-up must reset it
    // Run mode and the outcome start at values start-up must change. Without "/run" run mode ends
    // false, with "/run" it stays true, and only the recording run sets an outcome other than
    // None.
    g_RunMode = true;
    g_RunOutcome = RunOutcome::None;
  }
  // Always runs against the fixture's steps; looping tests assign a new RecordingSteps first to
  // get an empty record and default answers.
  StartupResult start(const std::vector<std::string>& arguments) { return runStartup(arguments, steps); }

  RecordingSteps steps;
  platform::ScriptedUiServices ui;
  // Declared after ui, so it is built once ui exists and removed before ui is destroyed.
  platform::ScopedUiServices installed{ui};
};

TEST_F(Startup, RunsItsStepsInTheFixedOrderAndLivesOnInTheMainWindow) {
  // With no arguments nothing follows the settings' loading, so the record equals kStartupOrder
  // exactly and the window keeps the program alive.
  const StartupResult result = start({});
  EXPECT_EQ(steps.calls, kStartupOrder);
  EXPECT_FALSE(result.programEnds);
  EXPECT_EQ(result.exitStatus, kExitSuccess);

  // Start-up itself also sets the help path below the shipped program folder, stores the version,
  // sound and language answers, and clears the splash wait and the backup-started flag.
  EXPECT_EQ(g_HelpFilePath, shippedProgramFolder() + "/help/index.html");
  EXPECT_EQ(g_WinVersion, 23);
  EXPECT_TRUE(g_HasSound);
  EXPECT_EQ(g_LanguageName, "deutsch");
  EXPECT_FALSE(g_SplashWait);
  EXPECT_FALSE(g_BackupStarted);
  EXPECT_FALSE(g_RunMode);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(Startup, WithoutADisplayThereIsNoSplashAndTheProgramEndsAfterStartUp) {
  // Without a display the splash is left out while the rest of the order stays; the program then
  // ends after the command line instead of living on in a window.
  steps.display = false;
  const StartupResult result = start({"/profile:Daily"});
  Calls expected = kStartupOrder;
  std::erase(expected, "showSplash, waiting yes");
  // The name search sets the box to each list entry from position 0 until one matches: Standard,
  // then Daily, which is then loaded.
  expected.insert(expected.end(), {"setProfileText(Standard)", "setProfileText(Daily)", "Load_Settings(Daily)"});
  EXPECT_EQ(steps.calls, expected);
  EXPECT_TRUE(result.programEnds);
  EXPECT_EQ(result.exitStatus, kExitSuccess);
}

TEST_F(Startup, MissingLanguageFileEndsStartUpBeforeAnyWindow) {
  steps.languageFound = false;
  const StartupResult result = start({"/run"});
  // Nothing runs after the language file: no lock, no log header and no window.
  EXPECT_EQ(steps.calls.back(), "set_language(deutsch.lng)");
  EXPECT_TRUE(result.programEnds);
  EXPECT_EQ(result.exitStatus, kExitNoLanguage);
  EXPECT_TRUE(ui.boxes().empty()) << "only the language loader's own message";
}

TEST_F(Startup, SecondInstanceIsRefusedWithItsMessage) {
  steps.anotherInstance = true;
  // Scripts the answer to the one box the refusal shows.
  ui.answerNextBox(platform::vbOK);
  const StartupResult result = start({"/run"});
  EXPECT_EQ(steps.calls.back(), "lockSingleInstance");
  ASSERT_EQ(ui.boxes().size(), 1u);
  // Built from the texts the recording language loader put at 306 and 127.
  EXPECT_EQ(ui.boxes()[0].prompt, "Already running.\r\nCancelled.");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbOKOnly | platform::vbExclamation);
  EXPECT_EQ(ui.boxes()[0].title, "Strovia Info");
  EXPECT_TRUE(result.programEnds);
  EXPECT_EQ(result.exitStatus, kExitAlreadyRunning);
}

// A refused "/run" names in the error log the profile it would have backed up; a refused start of
// the window logs nothing (its box says it to the user).
TEST_F(Startup, SecondInstanceOfARunLogsTheProfileThatWasNotBackedUp) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string logged;  // "" for no line
  } cases[] = {
      {"a named profile", {"/run", "/profile:Daily"}, "The backup of the profile \"Daily\" did not take place"},
      {"the stored profile", {"/run"}, "The backup of the profile \"Standard\" did not take place"},
      {"the window", {"/profile:Daily"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steps.anotherInstance = true;
    ui.answerNextBox(platform::vbOK);
    // The cases share one RecordingSteps and one log, so each compares the report count with the
    // count taken before its own start.
    const int before = reportsOf("Main of Modul A_Strovia_Main");
    EXPECT_EQ(start(c.arguments).exitStatus, kExitAlreadyRunning);
    const auto lines = logLines();
    if (c.logged.empty()) {
      EXPECT_EQ(reportsOf("Main of Modul A_Strovia_Main"), before);
      continue;
    }
    ASSERT_EQ(reportsOf("Main of Modul A_Strovia_Main"), before + 1);
    // The newest line is the one this case added.
    EXPECT_NE(lines.back().find(c.logged + ": Strovia was already running"), std::string::npos) << lines.back();
  }
}

TEST_F(Startup, FailingStepIsLoggedAndSkipped) {
  // Two steps throw. The failing settings load is still followed by its DoEvents and the command
  // line, and the failing lock counts as neither a refusal nor a reason to stop.
  steps.failing.emplace("Load_Settings", Error(53, "File not found"));
  steps.failing.emplace("lockSingleInstance", Error(75, "cannot lock"));
  const StartupResult result = start({"/dir:/srv/backup"});
  EXPECT_EQ(steps.after("Delete_ShortCuts"),
            (Calls{"Load_Settings(Standard)", "DoEvents", "setBackupPath(/srv/backup)",
                   "CreateDirectoryStruct(/srv/backup)"}));
  // One report for each failing step, both under start-up's own place name.
  EXPECT_EQ(reportsOf("Main of Modul A_Strovia_Main"), 2);
  const auto lines = logLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("  Main of Modul A_Strovia_Main  0  53  File not found") != std::string::npos;
  }));
  EXPECT_FALSE(result.programEnds) << "a lock that cannot be taken does not stop the program";
}

TEST_F(Startup, TrayComesBeforeTheCommandLineAndTheRun) {
  // A tray setting of 1 puts cmdSetTray between the settings' DoEvents and the run; "/run" then
  // ends with unloadMainWindow.
  steps.systray = 1;
  start({"/run"});
  EXPECT_EQ(steps.after("Load_Settings(Standard)"),
            (Calls{"DoEvents", "cmdSetTray", "cmdBackUpNow, run mode yes", "unloadMainWindow"}));
}

// ---- The command line ----

struct CommandCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string profileBox;    // the list's text before the command line
  std::string profileIndex;  // the stored "ProfileIndex"
  Calls expected;            // the calls after the settings' loading
};

TEST_F(Startup, CommandLineActsInTheOrderProfileDestinationRun) {
  // A relative "/dir:" value is expected to be joined to the current folder, so the expected paths
  // are built from it.
  const std::string cwd = std::filesystem::current_path().string();
  // The name search sets each entry in turn until a match that ignores case. With no match, the
  // stored index is set and loaded: after Standard, Daily, Weekly, index 1 gives Daily. An empty
  // name or one like "../Daily" skips the search. "/path:" triggers no call, the trailing slash of
  // "/media/save/" is dropped, and "/dir:/run/..." is not "/run".
  const std::vector<CommandCase> cases = {
      {"no arguments: the loaded profile stays", {}, "Standard", "0", {}},
      {"a name in another case selects the profile",
       {"/PROFILE:daily"},
       "Standard",
       "0",
       {"setProfileText(Standard)", "setProfileText(Daily)", "Load_Settings(Daily)"}},
      {"the profile that is already current loads nothing again", {"/profile:WEEKLY"}, "Weekly", "0", {}},
      {"an unknown name falls back to the stored index",
       {"/profile:Monthly"},
       "Standard",
       "1",
       {"setProfileText(Standard)", "setProfileText(Daily)", "setProfileText(Weekly)", "setProfileText(Daily)",
        "Load_Settings(Daily)"}},
      {"an empty name falls back to the stored index", {"/profile:"}, "Weekly", "0",
       {"setProfileText(Standard)", "Load_Settings(Standard)"}},
      {"a name that cannot name a profile falls back without searching", {"/profile:../Daily"}, "Weekly", "0",
       {"setProfileText(Standard)", "Load_Settings(Standard)"}},
      {"an index outside the list leaves the box empty (the Standard profile)",
       {"/profile:Monthly"},
       "Standard",
       "7",
       {"setProfileText(Standard)", "setProfileText(Daily)", "setProfileText(Weekly)", "setProfileText()",
        "Load_Settings()"}},
      {"an index that is no whole number: logged, the last entry is loaded",
       {"/profile:Monthly"},
       "Standard",
       "1.5",
       {"setProfileText(Standard)", "setProfileText(Daily)", "setProfileText(Weekly)", "Load_Settings(Weekly)"}},
      {"destination set and created", {"/path:/x", "/dir:/media/save/"}, "Standard", "0",
       {"setBackupPath(/media/save)", "CreateDirectoryStruct(/media/save)"}},
      {"a relative destination is taken from the current folder", {"/dir:backups/daily"}, "Standard", "0",
       {"setBackupPath(" + cwd + "/backups/daily)", "CreateDirectoryStruct(" + cwd + "/backups/daily)"}},
      {"all three in any order act as profile, destination, run",
       {"/run", "/dir:/d", "/profile:Weekly"},
       "Standard",
       "0",
       {"setProfileText(Standard)", "setProfileText(Daily)", "setProfileText(Weekly)", "Load_Settings(Weekly)",
        "setBackupPath(/d)", "CreateDirectoryStruct(/d)", "cmdBackUpNow, run mode yes", "unloadMainWindow"}},
      {"a folder below /run starts no run", {"/dir:/run/media/usb"}, "Standard", "0",
       {"setBackupPath(/run/media/usb)", "CreateDirectoryStruct(/run/media/usb)"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each case, since the box text and stored index differ.
    steps = RecordingSteps{};
    steps.profileBox = c.profileBox;
    steps.profileIndex = c.profileIndex;
    start(c.arguments);
    Calls expected = {"DoEvents"};  // the end of the settings' loading
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // The first Load_Settings shows the box text the case starts with, so the record is cut there.
    EXPECT_EQ(steps.after("Load_Settings(" + c.profileBox + ")"), expected);
  }
  // The log is not reset between cases, so this count covers all of them.
  EXPECT_EQ(reportsOf("Main of Modul A_Strovia_Main"), 1) << "only the index that is no whole number";
}

TEST_F(Startup, RunEndsTheProgramWithTheRunsOutcomeAsExitStatus) {
  const std::vector<std::pair<RunOutcome, int>> cases = {
      {RunOutcome::Completed, kExitSuccess},
      {RunOutcome::Stopped, kExitRunFailed},
      {RunOutcome::Failed, kExitRunFailed},
      {RunOutcome::None, kExitRunFailed},  // the run did not take place
  };
  for (const auto& [outcome, status] : cases) {
    SCOPED_TRACE(static_cast<int>(outcome));
    steps = RecordingSteps{};
    steps.runOutcome = outcome;
    const StartupResult result = start({"/run"});
    EXPECT_TRUE(result.programEnds);
    EXPECT_EQ(result.exitStatus, status);
    // Run mode stays on after a "/run" start, unlike a window start, which clears it.
    EXPECT_TRUE(g_RunMode);
  }
}

}  // namespace

namespace {

// Under "/run" a profile that does not exist is no reason to back up another one: the run fails
// before it starts, named in the error log. Without "/run" the stored profile stays the fallback.
TEST_F(Startup, RunOfAProfileThatDoesNotExistFailsWithoutABackup) {
  // Three ways to name no usable profile under "/run": an unknown name, an empty name with "/run"
  // second, and a name with a path step plus a destination.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/run", "/profile:Monthly"}, std::vector<std::string>{"/profile:", "/run"},
        std::vector<std::string>{"/run", "/profile:../Daily", "/dir:/d"}}) {
    // arguments[1] differs in each list, so it names the case.
    SCOPED_TRACE(arguments[1]);
    steps = RecordingSteps{};
    // Empties the log again so each case finds exactly one report.
    test::FreshErrorLog::SetUp();
    const StartupResult result = start(arguments);
    EXPECT_TRUE(result.programEnds);
    EXPECT_EQ(result.exitStatus, kExitRunFailed);
    // The window is unloaded without a backup and without setting the destination, even when
    // "/dir:" was given.
    EXPECT_EQ(steps.calls.back(), "unloadMainWindow");
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "cmdBackUpNow, run mode yes"), 0);
    EXPECT_EQ(std::count_if(steps.calls.begin(), steps.calls.end(),
                            [](const std::string& call) { return call.starts_with("setBackupPath"); }),
              0);
    ASSERT_EQ(reportsOf("Main of Modul A_Strovia_Main"), 1);
    EXPECT_NE(logLines().back().find("Profile not found"), std::string::npos) << logLines().back();
  }
  steps = RecordingSteps{};
  // A name that matches an existing profile, ignoring case, still runs the backup once and
  // succeeds.
  const StartupResult found = start({"/run", "/profile:weekly"});
  EXPECT_EQ(found.exitStatus, kExitSuccess);
  EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "cmdBackUpNow, run mode yes"), 1);
}

TEST_F(Startup, WithoutADisplayAnArgumentNotUnderstoodEndsWithStatusOne) {
  steps.display = false;
  // Without a display "-run" is not understood and ends with kExitRunFailed, while no arguments
  // end with success.
  EXPECT_EQ(start({"-run"}).exitStatus, kExitRunFailed);
  steps = RecordingSteps{};
  steps.display = false;
  EXPECT_EQ(start({}).exitStatus, kExitSuccess);
  steps = RecordingSteps{};
  // With a display the unknown "--run" is passed over and the window stays.
  const StartupResult withDisplay = start({"--run"});
  EXPECT_FALSE(withDisplay.programEnds) << "with a display the window opens as without the argument";
}

}  // namespace
