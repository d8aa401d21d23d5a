#pragma once
// The start-up steps of the real program: the calls into the operating system, the single-instance lock, the
// splash window and the main window fMainForm.

#include "app/startup_steps.h"

#include <filesystem>
#include <memory>

namespace strovia::platform {
class InstanceLock;
}
namespace strovia::forms {
class MainForm;
}

namespace strovia::app {

// The lock file of the one running instance: "<USER>.lock" in the profiles folder below the
// program folder, beside the user's settings file, so every start of this program folder by this
// user, with or without a display, meets the same lock.
std::filesystem::path instanceLockFile();

class SystemStartupSteps : public StartupSteps {
 public:
  // `display`: whether the program has a display to show its windows on (main's probe).
  explicit SystemStartupSteps(bool display);
  ~SystemStartupSteps() override;

  bool displayAvailable() override;
  std::int16_t GetWinVersionNum() override;
  bool HasSound() override;
  void Get_UrlList() override;
  void Product_param(std::string& productName) override;
  void GetPCInfos() override;
  std::string languageSetting() override;
  [[nodiscard]] bool set_language(const std::string& fileName) override;
  void Ini_TTS() override;
  [[nodiscard]] bool lockSingleInstance() override;
  void CreateErrorLogHeader() override;
  void showSplash() override;

  void loadMainWindow() override;
  void setMainWindowCaption(const std::string& caption) override;
  void refreshMainWindow() override;
  void resetFolderTree() override;
  void Delete_ShortCuts() override;
  void Load_Settings() override;
  int systrayValue() override;
  void cmdSetTray() override;
  std::string profileText() override;
  void setProfileText(const std::string& text) override;
  int profileCount() override;
  std::string profileEntry(int position) override;
  std::string profileIndexSetting() override;
  std::string backupPath() override;
  void setBackupPath(const std::string& folder) override;
  void CreateDirectoryStruct(const std::string& folder) override;
  void cmdBackUpNow() override;
  void unloadMainWindow() override;
  void DoEvents() override;

 private:
  forms::MainForm& mainForm();

  const bool display_;
  // Held until the program ends.
  std::unique_ptr<platform::InstanceLock> instanceLock_;
  std::unique_ptr<forms::MainForm> mainForm_;
};

// Plugs into the main window the operations that other parts of the program provide.
void plugMainFormOperations(forms::MainForm& form);

// The per-user application-settings key of this program: "QVZ\Strovia\" + the user name.
std::string applicationSettingsKey();

}  // namespace strovia::app
