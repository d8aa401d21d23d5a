#pragma once
// Everything start-up (app/startup.h) does to the machine and to the main window, one call per
// step, so that the order of start-up can be run and checked with each step replaced.
// SystemStartupSteps (app/system_startup_steps.h) is the program's own.

#include <cstdint>
#include <string>

namespace strovia::app {

class StartupSteps {
 public:
  virtual ~StartupSteps() = default;

  // Whether windows can be shown (without a display there is no splash window and no view).
  virtual bool displayAvailable() = 0;

  virtual std::int16_t GetWinVersionNum() = 0;
  virtual bool HasSound() = 0;
  virtual void Get_UrlList() = 0;
  virtual void Product_param(std::string& productName) = 0;
  virtual void GetPCInfos() = 0;
  // The per-user application setting "Language" (default "english").
  virtual std::string languageSetting() = 0;
  // Loads the language table; false when the language file is missing (the loader told the user).
  [[nodiscard]] virtual bool set_language(const std::string& fileName) = 0;
  virtual void Ini_TTS() = 0;
  // Takes the lock of the one running instance; false when another instance holds it. A lock that
  // cannot be taken for another reason throws (start-up logs it and goes on).
  [[nodiscard]] virtual bool lockSingleInstance() = 0;
  virtual void CreateErrorLogHeader() = 0;
  // Shows the splash window and returns when it is over and unloaded (g_SplashWait is set).
  virtual void showSplash() = 0;

  // The main window: loading (its own loading shows it), caption, redraw.
  virtual void loadMainWindow() = 0;
  virtual void setMainWindowCaption(const std::string& caption) = 0;
  virtual void refreshMainWindow() = 0;
  // Resets the folder tree and removes its shortcut entries (fMainForm.Delete_ShortCuts).
  virtual void resetFolderTree() = 0;
  virtual void Delete_ShortCuts() = 0;
  // A_Strovia_Sub.Load_Settings: settings, profile list and the current profile into the window.
  virtual void Load_Settings() = 0;
  // The value of "Start in sys tray" (chkSystray) and the move into the notification area.
  virtual int systrayValue() = 0;
  virtual void cmdSetTray() = 0;

  // The profile list cmbProfiles: its text (setting it loads nothing), its entries.
  virtual std::string profileText() = 0;
  virtual void setProfileText(const std::string& text) = 0;
  virtual int profileCount() = 0;
  // The entry at `position`; "" outside the list.
  virtual std::string profileEntry(int position) = 0;
  // The per-user application setting "ProfileIndex" as stored (default "0").
  virtual std::string profileIndexSetting() = 0;

  // The destination folder txtPathBackUp, and the creation of a folder with its missing parents.
  virtual std::string backupPath() = 0;
  virtual void setBackupPath(const std::string& folder) = 0;
  virtual void CreateDirectoryStruct(const std::string& folder) = 0;

  // fMainForm.cmdBackUpNow: the backup run; returns when it is over. The run records how it ended
  // in g_RunOutcome.
  virtual void cmdBackUpNow() = 0;
  // Unloads the main window when it is still loaded (the end of a "/run" start).
  virtual void unloadMainWindow() = 0;

  // Lets pending window messages run.
  virtual void DoEvents() = 0;
};

}  // namespace strovia::app
