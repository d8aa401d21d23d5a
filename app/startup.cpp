#include "app/startup.h"

#include "app/system_startup_steps.h"
#include "common/error_log.h"
#include "common/help.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/program_values.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/ui_services.h"
#include "profiles/command_line.h"
#include "profiles/profile_name.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace strovia::startup {
namespace {

constexpr const char* kPlace = "Main of Modul A_Strovia_Main";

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
// profile (or cannot name one) falls back to the entry at the stored index.
void chooseProfile(const std::string& name, StartupSteps& steps) {
  const bool valid = isValidProfileName(name);
  bool current = false;
  step([&] { current = valid && sameProfileName(steps.profileText(), name); });
  if (current) return;  // already loaded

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
  if (found) return;
  step([&] { steps.setProfileText(steps.profileEntry(wholeNumber(steps.profileIndexSetting()))); });
  step([&] { steps.Load_Settings(); });
}

}  // namespace

std::string absoluteFolder(const std::string& folder) {
  if (folder.empty() || folder.front() == '/') return folder;
  return (std::filesystem::current_path() / folder).string();
}

StartupResult runStartup(const std::vector<std::string>& arguments, StartupSteps& steps) {
  const CommandLine line = parseCommandLine(arguments);
  const bool display = steps.displayAvailable();

  // 1-2. The short name is the constant product::kAppName; the help pages lie in the program folder.
  step([&] { g_HelpFilePath = installedHelpFile(); });
  // 3-7. Version, sound, URL list, product number, user name.
  step([&] { g_WinVersion = steps.GetWinVersionNum(); });
  step([&] { g_HasSound = steps.HasSound(); });
  step([&] { steps.Get_UrlList(); });
  step([&] {
    std::string productName;
    steps.Product_param(productName);
  });
  step([&] { steps.GetPCInfos(); });
  // 8-9. The language table; without it there is nothing to show and the program ends.
  step([&] { g_LanguageName = steps.languageSetting(); });
  bool languageLoaded = true;
  step([&] { languageLoaded = steps.set_language(g_LanguageName + ".lng"); });
  if (!languageLoaded) return {true, kExitNoLanguage};
  // 10. Speech.
  step([&] { steps.Ini_TTS(); });
  // 11. One running instance per user and program folder.
  bool anotherInstance = false;
  step([&] { anotherInstance = !steps.lockSingleInstance(); });
  if (anotherInstance) {
    step([&] {
      platform::MsgBox(langText(306) + "\r\n" + langText(127), platform::vbOKOnly | platform::vbExclamation,
                       std::string(product::kAppName) + " Info");
    });
    return {true, kExitAlreadyRunning};
  }
  // 12. The error log's header, when the log is new.
  step([&] { steps.CreateErrorLogHeader(); });
  // 13. The splash window, which clears g_SplashWait when its time is over.
  if (display) {
    step([&] {
      g_SplashWait = true;
      steps.showSplash();
    });
  }
  g_SplashWait = false;
  // 14.
  g_BackupStarted = false;
  // 15-16. The main window, captioned with the product name.
  step([&] { steps.loadMainWindow(); });
  step([&] { steps.DoEvents(); });
  step([&] { steps.setMainWindowCaption(product::kProductName); });
  step([&] { steps.refreshMainWindow(); });
  step([&] { steps.DoEvents(); });
  // 17. The folder tree from its start, without shortcut entries.
  step([&] { steps.resetFolderTree(); });
  step([&] { steps.Delete_ShortCuts(); });
  // 18-19. Settings, profile list and the current profile.
  step([&] { steps.Load_Settings(); });
  step([&] { steps.DoEvents(); });
  // 20. "Start in sys tray".
  step([&] {
    if (steps.systrayValue() == 1) steps.cmdSetTray();
  });

  // 21. The command line: profile, destination, run.
  if (line.profile) chooseProfile(*line.profile, steps);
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

  // 22. With a display the program lives on in the main window; without one there is nothing to do.
  if (!display) {
    std::fprintf(stderr, "%s: no display to show the window on; start it with /run to run a backup.\n",
                 product::kAppName);
    return {true, kExitSuccess};
  }
  return {false, kExitSuccess};
}

}  // namespace strovia::startup

namespace A_Strovia_Main {

int Main(const std::vector<std::string>& arguments, const std::function<int()>& eventLoop) {
  using namespace strovia::startup;
  if (parseCommandLine(arguments).run) {
    // An unattended run never waits on a box and never offers the error log by mail.
    strovia::platform::setUiServices(nullptr);
    strovia::errorlog::setUnattended(true);
  }
  // The steps hold the instance lock and the windows until the program ends.
  SystemStartupSteps steps;
  const StartupResult result = runStartup(arguments, steps);
  if (result.programEnds || !eventLoop) return result.exitStatus;
  return eventLoop();
}

}  // namespace A_Strovia_Main
