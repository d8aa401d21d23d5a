#include "app/system_startup_steps.h"

#include "app/main_form_events.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/internet.h"
#include "common/language.h"
#include "common/play_sound.h"
#include "common/products.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/system_info.h"
#include "destinations/archive_delivery.h"
#include "destinations/cd_recorder_controls.h"
#include "destinations/disc_image.h"
#include "destinations/file_copy.h"
#include "destinations/ftp_setup.h"
#include "destinations/ftp_upload.h"
#include "destinations/run_calls.h"
#include "engine/archive_state_store.h"
#include "engine/backup_run.h"
#include "engine/destination_calls.h"
#include "engine/folder_selection.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/app_settings.h"
#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "platform/instance_lock.h"
#include "platform/window_views.h"
#include "profiles/profile_store.h"
#include "ui/control_text_export.h"
#include "ui/frm_about.h"
#include "ui/frm_splash.h"
#include "ui/frm_wizard.h"
#include "ui/restore_window.h"
#include "ui/scheduled_tasks.h"
#include "ui/shutdown_program_link.h"
#include "ui/support_links.h"

namespace strovia::app {
namespace {

constexpr auto kPollPause = std::chrono::milliseconds(10);

}  // namespace

std::filesystem::path instanceLockFile() {
  return std::filesystem::path(programFolder()) / "profiles" / (g_UserName + ".lock");
}

std::string applicationSettingsKey() { return std::string("QVZ\\") + product::kAppName + "\\" + g_UserName; }

void plugMainFormOperations(forms::MainForm& form) {
  // The main window reaches the operations that other parts of the program provide through its
  // seams; each part plugs its operations in here as it comes. The end of the program
  // (endProgram) belongs to the event loop that runs the window (ui/qt/main_window_loop.h).
  // The folder tree's and the option tabs' events.
  connectMainFormEvents(form);
  // Backup selection: the tree's check marks of the profile just loaded, and the archive bit of
  // every file from the user's archive-state store.
  form.Load_fldrView_Settings = [] { engine::Load_fldrView_Settings(); };
  engine::installArchiveStateStore();
  // The profile store: settings, profiles, the profile list, mask boxes and statistics.
  profiles::connectProfileStore(form);
  // The restore window, from the toolbar's "Restore".
  ui::plugRestoreWindow(form);
  // The toolbar's "New": the profile wizard.
  ui::plugWizard(form);
  // The schedule tab: scheduled tasks and the link to the shutdown program; the developer's
  // "Generate Text".
  ui::plugScheduledTasks(form);
  ui::plugShutdownProgramLink(form);
  ui::plugControlTextExport(form);
  // Archive parts: the run log and the archive are closed when the window unloads.
  form.closeRunFiles = [] { engine::closeRunFiles(); };
  // Delivery: finished archive parts, the file copy of "File copy" mode, and the Stop button.
  form.Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  form.Copy_Now = [](const std::string& file) { return destinations::Copy_Now(file); };
  form.cmdCancelBackUp_Click = [] { destinations::cmdCancelBackUp_Click(); };
  // The CD recorder: its controls on the window; the disc in the media panel and the disc image
  // of delivery and the file copy.
  destinations::connectCdRecorder(form);
  destinations::plugDiscRecorder(destinations::discRecorder());
  // The run's own calls into the destinations: the medium check, free space, the recorder's disc,
  // the age clean-up.
  destinations::plugRunCalls(engine::destinationCalls());
  // The FTP server: the page's buttons, the upload of delivery, and the listing and retrieval with
  // which a run numbers (and, with "append", continues) its parts on the server.
  destinations::connectFtp(form);
  destinations::plugFtpTransfers(engine::destinationCalls(), destinations::ftpServer());
  // The backup run (Start and "/run").
  form.runBackup = [] { engine::cmdBackUpNow(); };
  // Speech: the messages of the run and the goodbye, and the speech object's release at unloading.
  form.speak = [](const std::string& text) { QVZ_PlaySound::Speak(text); };
  form.releaseSpeech = [] { QVZ_PlaySound::releaseSpeech(); };
  // The update check (its news goes into the news box), the links to the maker, the error report
  // and the error log's viewer, and the about window.
  form.checkNewVersion = [&form] {
    QVZ_Internet::ChkNewVersion([&form](const std::string& news) { form.RtbNews1.setText(news); });
  };
  ui::connectSupportLinks(form);
  ui::plugAboutWindow(form);
}

SystemStartupSteps::SystemStartupSteps(bool display) : display_(display) {}

SystemStartupSteps::~SystemStartupSteps() {
  // The windows go before the lock: the program has ended when another instance can start.
  mainForm_.reset();
}

forms::MainForm& SystemStartupSteps::mainForm() {
  if (!mainForm_) throw Error(91, "Object variable or With block variable not set");
  return *mainForm_;
}

bool SystemStartupSteps::displayAvailable() { return display_; }

std::int16_t SystemStartupSteps::GetWinVersionNum() { return QVZ_GetSystemInfos::GetWinVersionNum(); }

bool SystemStartupSteps::HasSound() { return QVZ_PlaySound::HasSound(); }

void SystemStartupSteps::Get_UrlList() { QVZ_Internet::Get_UrlList(); }

void SystemStartupSteps::Product_param(std::string& productName) { QVZ_Products::Product_param(productName); }

void SystemStartupSteps::GetPCInfos() { QVZ_GetSystemInfos::GetPCInfos(); }

std::string SystemStartupSteps::languageSetting() {
  return platform::getAppSetting(applicationSettingsKey(), "Settings", "Language", "english");
}

bool SystemStartupSteps::set_language(const std::string& fileName) { return QVZ_Language::set_language(fileName); }

void SystemStartupSteps::Ini_TTS() { QVZ_PlaySound::Ini_TTS(); }

bool SystemStartupSteps::lockSingleInstance() {
  const std::filesystem::path file = instanceLockFile();
  ensurePrivateFolder(file.parent_path());
  auto lock = std::make_unique<platform::InstanceLock>(file);
  switch (lock->state()) {
    case platform::InstanceLock::State::Acquired:
      instanceLock_ = std::move(lock);
      // No other instance has this user's archive-state store open: a damaged one may be put aside.
      engine::setSingleInstanceLockHeld(true);
      return true;
    case platform::InstanceLock::State::HeldElsewhere:
      return false;
    case platform::InstanceLock::State::Failed:
      break;
  }
  throw Error(75, lock->failure());
}

void SystemStartupSteps::CreateErrorLogHeader() { QVZ_ErrorLog::CreateErrorLogHeader(); }

void SystemStartupSteps::showSplash() {
  frmSplash splash;
  platform::createWindowView(splash);
  // Its load shows it and returns when its time is over, having cleared g_SplashWait.
  splash.Show();
  while (g_SplashWait) {
    ::DoEvents();
    platform::clock().pause(kPollPause);
  }
  splash.Unload();
}

// ---- The main window ----

void SystemStartupSteps::loadMainWindow() {
  mainForm_ = std::make_unique<forms::MainForm>();
  plugMainFormOperations(*mainForm_);
  platform::createWindowView(*mainForm_);
  mainForm_->Load();
}

void SystemStartupSteps::setMainWindowCaption(const std::string& caption) { mainForm().setCaption(caption); }

void SystemStartupSteps::refreshMainWindow() { mainForm().Refresh(); }

void SystemStartupSteps::resetFolderTree() { mainForm().fldrView.Reset(); }

void SystemStartupSteps::Delete_ShortCuts() { engine::Delete_ShortCuts(); }

void SystemStartupSteps::Load_Settings() { mainForm().loadSettings(); }

int SystemStartupSteps::systrayValue() { return mainForm().chkSystray.Value(); }

void SystemStartupSteps::cmdSetTray() { mainForm().cmdSetTray(); }

std::string SystemStartupSteps::profileText() { return mainForm().cmbProfiles.Text(); }

void SystemStartupSteps::setProfileText(const std::string& text) { mainForm().cmbProfiles.setText(text); }

int SystemStartupSteps::profileCount() { return mainForm().cmbProfiles.ListCount(); }

std::string SystemStartupSteps::profileEntry(int position) {
  const controls::ComboBox& list = mainForm().cmbProfiles;
  return position >= 0 && position < list.ListCount() ? list.List(position) : std::string();
}

std::string SystemStartupSteps::profileIndexSetting() {
  return platform::getAppSetting(applicationSettingsKey(), "Settings", "ProfileIndex", "0");
}

std::string SystemStartupSteps::backupPath() { return mainForm().txtPathBackUp.Text(); }

void SystemStartupSteps::setBackupPath(const std::string& folder) { mainForm().txtPathBackUp.setText(folder); }

void SystemStartupSteps::CreateDirectoryStruct(const std::string& folder) {
  // A destination whose medium is missing is left as it is: the run then finds it not ready,
  // instead of writing the backup onto the system disk.
  if (!platform::destinationReady(folder)) return;
  QVZ_File_Dir::CreateDirectoryStruct(folder);
}

void SystemStartupSteps::cmdBackUpNow() { mainForm().cmdBackUpNow(); }

void SystemStartupSteps::unloadMainWindow() {
  if (mainForm_) mainForm_->Unload(controls::vbFormCode);
}

void SystemStartupSteps::DoEvents() { ::DoEvents(); }

}  // namespace strovia::app
