#pragma once
// The program-wide values that start-up sets once and every subsystem reads. They are plain globals,
// under the names the rest of the program uses, because the whole program runs on one thread and the windows, the
// run and the profile store all consult them. (g_UserName lives with the system information and
// g_LangText with the language table.)

#include <string>

extern std::string g_HelpFilePath;   // program folder + "help/index.html"
extern int g_WinVersion;             // Windows version number; 0 on Linux
extern bool g_HasSound;              // a sound output exists (speech is separate: common/play_sound.h)
extern std::string g_LanguageName;   // base name of the language file, default "english"
extern bool g_SplashWait;            // true while the splash window runs
extern bool g_BackupStarted;         // a backup run has been started since the program started
extern bool g_RunMode;               // started with "/run": run at once, save nothing, end afterwards
extern std::string g_ProfilesDir;    // the profiles folder (or the user's folder below it), trailing "/"

namespace strovia {

// How the last backup run ended. A run started with "/run" ends the program, and the program's exit
// status tells a scheduler whether it succeeded (app/startup.h), so the run records here how it
// ended: start-up sets None before it starts the run, the run sets Completed when it reached its
// normal end and Stopped or Failed otherwise. Anything but Completed counts as a failure, a run
// that never started (None) included.
enum class RunOutcome { None, Completed, Stopped, Failed };

}  // namespace strovia

extern strovia::RunOutcome g_RunOutcome;
