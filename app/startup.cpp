#include "app/startup.h"

#include "app/system_startup_steps.h"
#include "common/error_log.h"
#include "common/help.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/text_ids.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/ui_services.h"
#include "profiles/command_line.h"
#include "profiles/profile_list.h"
#include "profiles/profile_name.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace strovia::app {
namespace {

constexpr const char* kPlace = "Main of Modul A_Strovia_Main";
// The error number of a "/run" start whose profile does not exist ("File not found").
constexpr long kErrNoProfile = 53;

// Runs one statement of start-up; a failure is logged and start-up goes on with the next one.
template <class Statement>
void step(Statement&& statement) {
  try {
    statement();
  } catch (...) {
    reportCurrentException(kPlace, 0);
  }
}

// The stored "ProfileIndex" as a whole number; a fraction ("1.5") is no position.
int wholeNumber(const std::string& stored) {
  const std::string text = trimBlanks(stored);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) throw Error(kErrOverflow, "Overflow");
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) throw Error(kErrTypeMismatch, "Type mismatch");
  return value;
}

bool sameProfileName(const std::string& a, const std::string& b) { return lowerAscii(a) == lowerAscii(b); }

// "/profile:": the named profile becomes the current one and is loaded; a name that matches no
// profile (or cannot name one) falls back to the entry at the stored index. Returns whether the
// named profile was found.
bool chooseProfile(const std::string& name, StartupSteps& steps) {
  const bool valid = profiles::isValidProfileName(name);
  bool current = false;
  step([&] { current = valid && sameProfileName(steps.profileText(), name); });
  if (current) return true;  // already loaded

  bool found = false;
  step([&] {
    if (!valid) return;
    const int count = steps.profileCount();
    for (int position = 0; position < count; ++position) {
      steps.setProfileText(steps.profileEntry(position));
      if (sameProfileName(steps.profileText(), name)) {
        found = true;
        steps.Load_Settings();
        return;
      }
    }
  });
  if (found) return true;
  step([&] { steps.setProfileText(steps.profileEntry(wholeNumber(steps.profileIndexSetting()))); });
  step([&] { steps.Load_Settings(); });
  return false;
}

// An unattended run of a profile that does not exist backs up nothing: backing up the stored
// profile instead would let a renamed or mistyped scheduled profile pass as a success.
void refuseUnknownProfile(const std::string& name) {
  const std::string text = "the profile \"" + name + "\" does not exist; no backup was made.";
  std::fprintf(stderr, "%s: %s\n", product::kAppName, text.c_str());
  step([&] { QVZ_ErrorLog::ReportError(false, product::kProductName, kPlace, 21, kErrNoProfile, "Profile not found: \"" + name + "\""); });
}

// The profile a "/run" start backs up: the named one, else the one stored as current (the stored
// position in the list of "Standard" and the user's profile files; "Standard" outside it).
std::string profileOfRun(const profiles::CommandLine& line, StartupSteps& steps) {
  if (line.profile) return *line.profile;
  std::string name = profiles::kStandardProfile;
  step([&] {
    std::vector<std::string> names = {profiles::kStandardProfile};
    for (const std::string& file : profiles::profileFileNames()) {
      if (std::none_of(names.begin(), names.end(), [&](const std::string& listed) { return sameProfileName(listed, file); }))
        names.push_back(file);
    }
    const int position = wholeNumber(steps.profileIndexSetting());
    if (position >= 0 && position < static_cast<int>(names.size())) name = names[static_cast<std::size_t>(position)];
  });
  return name;
}

// A "/run" start while another instance runs for the user (the window, perhaps in the tray, or
// another run) backs up nothing: the error log says so, since the box's text of an unattended start
// reaches no one.
void reportRunNotStarted(const profiles::CommandLine& line, StartupSteps& steps) {
  const std::string name = profileOfRun(line, steps);
  step([&] {
    QVZ_ErrorLog::ReportError(false, product::kProductName, kPlace, 11, 0,
                              "The backup of the profile \"" + name + "\" did not take place: " + product::kAppName +
                                  " was already running for this user (in the window, the tray or another run).");
  });
}

}  // namespace

std::string absoluteFolder(const std::string& folder) {
  if (folder.empty() || folder.front() == '/') return folder;
  return (std::filesystem::current_path() / folder).string();
}

StartupResult runStartup(const std::vector<std::string>& arguments, StartupSteps& steps) {
  const profiles::CommandLine line = profiles::parseCommandLine(arguments);
  const bool display = steps.displayAvailable();

  // The short name is the constant product::kAppName; the help pages lie in the program folder.
  step([&] { g_HelpFilePath = installedHelpFile(); });
  // Version, sound, URL list, product number, user name.
  step([&] { g_WinVersion = steps.GetWinVersionNum(); });
  step([&] { g_HasSound = steps.HasSound(); });
  step([&] { steps.Get_UrlList(); });
  step([&] {
    std::string productName;
    steps.Product_param(productName);
  });
  step([&] { steps.GetPCInfos(); });
  // The language table; without it there is nothing to show and the program ends.
  step([&] { g_LanguageName = steps.languageSetting(); });
  bool languageLoaded = true;
  step([&] { languageLoaded = steps.set_language(g_LanguageName + ".lng"); });
  if (!languageLoaded) return {true, kExitNoLanguage};
  // Speech.
  step([&] { steps.Ini_TTS(); });
  // One running instance per user and program folder.
  bool anotherInstance = false;
  step([&] { anotherInstance = !steps.lockSingleInstance(); });
  if (anotherInstance) {
    step([&] {
      platform::MsgBox(langText(kTextAlreadyRunning) + "\r\n" + langText(kTextCancelled),
                       platform::vbOKOnly | platform::vbExclamation, std::string(product::kAppName) + " Info");
    });
    if (line.run) reportRunNotStarted(line, steps);
    return {true, kExitAlreadyRunning};
  }
  // The error log's header, when the log is new.
  step([&] { steps.CreateErrorLogHeader(); });
  // The splash window, which clears g_SplashWait when its time is over.
  if (display) {
    step([&] {
      g_SplashWait = true;
      steps.showSplash();
    });
  }
  g_SplashWait = false;
  // No backup has started yet.
  g_BackupStarted = false;
  // The main window, captioned with the product name.
  step([&] { steps.loadMainWindow(); });
  step([&] { steps.DoEvents(); });
  step([&] { steps.setMainWindowCaption(product::kProductName); });
  step([&] { steps.refreshMainWindow(); });
  step([&] { steps.DoEvents(); });
  // The folder tree from its start, without shortcut entries.
  step([&] { steps.resetFolderTree(); });
  step([&] { steps.Delete_ShortCuts(); });
  // Settings, profile list and the current profile.
  step([&] { steps.Load_Settings(); });
  step([&] { steps.DoEvents(); });
  // "Start in sys tray".
  step([&] {
    if (steps.systrayValue() == 1) steps.cmdSetTray();
  });

  // The command line: profile, destination, run.
  if (line.profile && !chooseProfile(*line.profile, steps) && line.run) {
    refuseUnknownProfile(*line.profile);
    g_RunMode = true;
    g_RunOutcome = RunOutcome::None;
    step([&] { steps.unloadMainWindow(); });
    return {true, kExitRunFailed};
  }
  if (line.destination) {
    step([&] { steps.setBackupPath(absoluteFolder(*line.destination)); });
    step([&] { steps.CreateDirectoryStruct(steps.backupPath()); });
  }
  if (line.run) {
    g_RunMode = true;
    g_RunOutcome = RunOutcome::None;
    step([&] { steps.cmdBackUpNow(); });
    // The run ends the program: the main window goes (the run has normally unloaded it already).
    step([&] { steps.unloadMainWindow(); });
    return {true, g_RunOutcome == RunOutcome::Completed ? kExitSuccess : kExitRunFailed};
  }
  g_RunMode = false;

  // With a display the program lives on in the main window; without one there is nothing to do.
  // A start that named arguments the program does not know did not do what its caller meant.
  if (!display) {
    std::fprintf(stderr, "%s: no display to show the window on; start it with /run to run a backup.\n",
                 product::kAppName);
    return {true, line.unknown.empty() ? kExitSuccess : kExitRunFailed};
  }
  return {false, kExitSuccess};
}

}  // namespace strovia::app

namespace A_Strovia_Main {

int Main(const std::vector<std::string>& arguments, strovia::platform::DisplayState display,
         const std::function<int()>& eventLoop) {
  using namespace strovia::app;
  const strovia::profiles::CommandLine line = strovia::profiles::parseCommandLine(arguments);
  for (const std::string& argument : line.unknown) {
    std::fprintf(stderr, "%s: unknown argument \"%s\" ignored.\n", strovia::product::kAppName, argument.c_str());
  }
  // Only a run can do without the display the environment names; a window cannot.
  if (!line.run && display == strovia::platform::DisplayState::Unreachable) {
    std::fprintf(stderr, "%s: cannot open the display; start it with /run to run a backup without one.\n",
                 strovia::product::kAppName);
    return kExitRunFailed;
  }
  // The user's program folder with Common/ and temp/ beside it, private from the first start.
  try {
    strovia::ensureProgramFolders();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", strovia::product::kAppName, error.what());
  }
  if (line.run) {
    // An unattended run never waits on a box and never offers the error log by mail.
    strovia::platform::setUiServices(nullptr);
    strovia::errorlog::setUnattended(true);
  }
  // The steps hold the instance lock and the windows until the program ends.
  SystemStartupSteps steps(display == strovia::platform::DisplayState::Open);
  const StartupResult result = runStartup(arguments, steps);
  if (result.programEnds || !eventLoop) return result.exitStatus;
  return eventLoop();
}

}  // namespace A_Strovia_Main
