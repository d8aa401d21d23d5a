#pragma once
// A_Strovia_Main: the program's start-up. It sets the program-wide values, loads the language
// table, refuses a second running instance, shows the splash window, loads the main window and
// fills it with the settings and the current profile, moves it to the notification area when the
// user asked for it, and finally acts on the command line (profiles/command_line.h) in the fixed
// order profile, destination, run.
//
// Without a display the program starts headless: no splash window and no views, the same window
// models, every box answered at once by the headless UI services (its text on standard error).
//
// The program's exit status:
//   0  the main window was closed, or a "/run" run reached its normal end;
//   1  "/run": the run failed, was stopped, or did not take place (g_RunOutcome was not Completed),
//      or the profile it names does not exist; without "/run": the display that the environment
//      names cannot be opened, or there is no display and an argument was not understood;
//   2  the language file is missing (the language loader has told the user);
//   3  another instance of the program runs for this user and program folder.
// A start with "/run" saves no settings, answers every box with its default (an unattended run
// never waits on a box, also when a display is there) and ends when the run is over. A start
// without "/run" and without a display has no window to live in: it ends after start-up with 0.
// Every argument the program does not know is named on standard error and changes nothing else.

#include "app/startup_steps.h"
#include "platform/display.h"

#include <functional>
#include <string>
#include <vector>

namespace strovia::app {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitNoLanguage = 2;
inline constexpr int kExitAlreadyRunning = 3;

// What start-up leaves the program to do.
struct StartupResult {
  // True: the program ends now with `exitStatus`. False: it lives on in the main window's event
  // loop until the main window is unloaded (the exit sequence), then ends with kExitSuccess.
  bool programEnds = false;
  int exitStatus = kExitSuccess;
};

// The start-up sequence over `steps`, for the program's arguments (its own path not included).
// A failing step is logged (place "Main of Modul A_Strovia_Main", line 0) and skipped.
StartupResult runStartup(const std::vector<std::string>& arguments, StartupSteps& steps);

// The destination folder of the command line as it goes into the profile: a relative folder is
// taken from the current folder (a profile keeps it for runs started from anywhere).
std::string absoluteFolder(const std::string& folder);

}  // namespace strovia::app

namespace A_Strovia_Main {

// The program from its start to its end, with the real start-up steps: start-up, then, when
// start-up leaves the program to the main window, `eventLoop` (the display's event loop; empty
// without a display) until the main window is unloaded; then the windows go. `display` is the
// answer of the program's one display probe (Open only with an event loop). Returns the exit
// status. With "/run" the headless UI services answer every box from the start.
int Main(const std::vector<std::string>& arguments, strovia::platform::DisplayState display,
         const std::function<int()>& eventLoop = {});

}  // namespace A_Strovia_Main
