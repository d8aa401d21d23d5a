/*
 * Defines the program-wide globals with their start-up defaults: English, no run, outcome None.
 */
#include "common/program_values.h"

std::string g_HelpFilePath;
int g_WinVersion = 0;
bool g_HasSound = false;
std::string g_LanguageName = "english";
bool g_SplashWait = false;
bool g_BackupStarted = false;
bool g_RunMode = false;
std::string g_ProfilesDir;
strovia::RunOutcome g_RunOutcome = strovia::RunOutcome::None;
