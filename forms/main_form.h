#pragma once
// fMainForm, the program's one working window, as a window-control model. Its controls hold the
// current profile's values and the per-user program settings while the program runs; the profile
// store, the backup run and the other windows read and set them by their control names
// (`fMainForm().chkEncrypt.Value()`). Its member INI is the one clsINI object through which every
// INI file is read and written.
//
// The handlers of this window are split by concern:
//   main_form.cpp              the controls (captions, lists, arrays, toolbar, menus)
//   main_form_lifecycle.cpp    loading, closing, unloading; idle and running states
//   main_form_toolbar.cpp      toolbar, drop-down help menu, menus, exit sequence, logo, schedule tab
//   main_form_backup_mode.cpp  backup mode and backup type
// Handlers of the individual settings belong to the modules that own them (the option tabs:
// ui/option_handlers.h; the folder tree: engine/folder_selection.h); start-up wires them to the
// controls' events when it makes the window (app::plugMainFormOperations in app/).
//
// Operations that other parts of the program provide are reached through Seam members (see
// "Operations provided elsewhere" below): an empty seam does nothing and says nothing. Start-up
// plugs the real operations in; tests plug in fakes.
//
// One instance: start-up creates it and fMainForm() returns it. Each MainForm registers itself when
// it is created and unregisters when destroyed; fMainForm() is the newest one alive, so a test that
// creates its own window is the program's main window for that test.

#include "common/error_display.h"
#include "common/ini_file.h"
#include "common/seam.h"
#include "forms/main_form_components.h"
#include "platform/controls/controls.h"
#include "platform/folder_view.h"

#include <cstdint>
#include <string>

// The type word of the system-state backup ("incremental", "normal", "copy", "differential"), set
// by the backup-type list and read by the run's special backups. Empty at program start.
extern std::string g_SysStateBackupType;
// The wizard's mode: the toolbar's "New" sets it before it opens the wizard. A value, not the
// translated title of the mode, so that the wizard works the same in every language.
enum class WizardMode { None, NewProfile };
extern WizardMode g_WizardMode;

namespace strovia::forms {

// Tabs of SSTab1.
inline constexpr int kTabBackup = 0;
inline constexpr int kTabSources = 1;
inline constexpr int kTabOptions = 2;
inline constexpr int kTabMedia = 3;
inline constexpr int kTabZipOptions = 4;
inline constexpr int kTabSchedule = 5;

// Backup modes (optBuMode).
inline constexpr int kModeZip = 0;
inline constexpr int kModeFileCopy = 1;
inline constexpr int kModeFileSync = 2;

// The error indicator's colours.
inline constexpr long kIndicatorErrorColor = 0x8080FF;  // light red: an error was logged
inline constexpr long kIndicatorOkColor = 0x00FF00;     // green: the log has been looked at

class MainForm : public controls::Window {
 public:
  MainForm();
  ~MainForm() override;

  // ---- The window's own members ----

  clsINI INI;  // the one INI object of the program

  // ---- Controls, in the window's order ----
  // Window level: toolbar, status bar, logo, error display, statistics, language list, menus.
  controls::Toolbar tbTools{*this, "tbTools"};
  controls::StatusBar sbStatusBar{*this, "sbStatusBar"};
  AnimatedPicture AniGIF1{*this, "AniGIF1"};
  // The error display that the error log reads and lights: chkErrMsgBox, chkErrorLogEmail (both
  // on the options tab), ErrorIndicator and lblError ("Click Error log").
  ErrorDisplay errorDisplay{*this};
  controls::PictureBox& ErrorIndicator = errorDisplay.ErrorIndicator;
  controls::Label& lblError = errorDisplay.lblError;
  controls::ControlArray<controls::Label> lblBugReport{*this, "lblBugReport"};  // element 0
  controls::Label Label32{*this, "Label32"};                                    // "save as"
  controls::Label lblQVZHome{*this, "lblQVZHome"};                              // the maker's line
  controls::Frame frmZipStatistc{*this, "frmZipStatistc"};
  controls::Label lblNumberOfBackups{*this, "lblNumberOfBackups"};
  controls::Label lblTotalSizeOfArchives{*this, "lblTotalSizeOfArchives"};
  controls::Label lblAnzOfArchives{*this, "lblAnzOfArchives"};
  controls::Label lblTotalNumOfFiles{*this, "lblTotalNumOfFiles"};
  controls::Label lblAverageBuTime{*this, "lblAverageBuTime"};
  controls::Label lblLastBackupDate{*this, "lblLastBackupDate"};
  controls::ComboBox cmbLanguage{*this, "cmbLanguage", controls::ComboStyle::DropDownList};
  controls::CommandButton Command1{*this, "Command1"};  // "Generate Text"

  controls::Menu mnuPopup{*this, "mnuPopup"};  // hidden; the notification icon's pop-up menu
  controls::Menu mnuHelp{*this, "mnuHelp", &mnuPopup};
  controls::Menu mnuShow{*this, "mnuShow", &mnuPopup};
  controls::Menu mnuExit{*this, "mnuExit", &mnuPopup};
  controls::Menu mnuExit1{*this, "mnuExit1"};  // hidden top-level entries
  controls::Menu mnuHelp1{*this, "mnuHelp1"};
  controls::Menu mnuAbout{*this, "mnuAbout"};
  controls::TrayIcon trayIcon{*this, "trayIcon"};  // the icon in the notification area; menu: mnuPopup

  controls::Timer TimerRT{*this, "TimerRT"};        // 5000 ms, off: refreshes the scheduled-task list
  controls::Timer tmrtimeout{*this, "tmrtimeout"};  // 10000 ms, off, no handler

  InvisibleComponent Inet1{*this, "Inet1", "Inet"};  // news and version list (HTTP)
  InvisibleComponent Inet2{*this, "Inet2", "Inet"};  // FTP
  InvisibleComponent sckSMTP{*this, "sckSMTP", "Winsock"};
  InvisibleComponent CDWriterXP1{*this, "CDWriterXP1", "CDWriterXP"};
  controls::CommonDialog dlgCommonDialog{*this, "dlgCommonDialog"};

  controls::TabControl SSTab1{*this, "SSTab1", 6};

  // Tab 0 " Backup": run display.
  controls::ComboBox cmbProfiles{*this, "cmbProfiles"};  // editable; its text names the current profile
  controls::ListBox List1{*this, "List1"};                // the backup list of a run
  controls::RichTextBox RtbNews1{*this, "RtbNews1"};
  FlatScrollBar FlatScrollBar1{*this, "FlatScrollBar1"};
  controls::TextBox txtNews{*this, "txtNews"};  // one-line status text
  controls::ProgressBar ProgressBar1{*this, "ProgressBar1"};
  controls::ProgressBar ProgressBar2{*this, "ProgressBar2"};
  controls::ProgressBar ProgressBar3{*this, "ProgressBar3"};
  controls::Animation Animation1{*this, "Animation1"};
  controls::Animation Animation2{*this, "Animation2"};
  controls::ControlArray<controls::Label> Label43{*this, "Label43"};  // element 0: beside txtTotalFiles
  controls::TextBox txtTotalFiles{*this, "txtTotalFiles"};
  controls::ControlArray<controls::Label> Label44{*this, "Label44"};  // element 0: beside txtTotalSize
  controls::TextBox txtTotalSize{*this, "txtTotalSize"};
  controls::Label Label56{*this, "Label56"};
  controls::TextBox txtCompSize{*this, "txtCompSize"};
  controls::Label Label42{*this, "Label42"};
  controls::TextBox txtBackUpTime{*this, "txtBackUpTime"};
  controls::TextBox txtZipArchive{*this, "txtZipArchive"};
  controls::ControlArray<controls::Label> Label41{*this, "Label41"};  // element 0: beside txtZipSize
  controls::TextBox txtZipSize{*this, "txtZipSize"};
  controls::Label Label18{*this, "Label18"};
  controls::TextBox txtAnzFiles{*this, "txtAnzFiles"};
  controls::Label Label19{*this, "Label19"};
  controls::TextBox txtRemainSpace{*this, "txtRemainSpace"};
  controls::Frame Frame7{*this, "Frame7"};  // backup options for the checked sources
  controls::CheckBox chkUsingFilters{*this, "chkUsingFilters"};
  controls::ComboBox cmbBackupTypes{*this, "cmbBackupTypes", controls::ComboStyle::DropDownList};
  controls::CheckBox chkResetArchiveBit{*this, "chkResetArchiveBit"};
  controls::CheckBox chkHiddenFolders{*this, "chkHiddenFolders"};

  // Tab 1 " Sources".
  controls::ControlArray<controls::Label> Label1{*this, "Label1"};  // element 0: the tab's heading
  controls::TextBox txtProfile{*this, "txtProfile"};
  platform::FolderView fldrView{*this, "fldrView"};  // the folder tree with check marks
  controls::TextBox txtSourceSync{*this, "txtSourceSync"};
  controls::CommandButton cmdSelectSyncSourceDirectory{*this, "cmdSelectSyncSourceDirectory"};
  controls::TextBox txtDestinySync{*this, "txtDestinySync"};
  controls::CommandButton cmdSelectSyncDestinyDirectory{*this, "cmdSelectSyncDestinyDirectory"};
  controls::CheckBox chkSyncBothDirections{*this, "chkSyncBothDirections"};
  controls::CheckBox chkSyncSubDirs{*this, "chkSyncSubDirs"};
  controls::Label Label26{*this, "Label26"};  // the file-sync note

  // Tab 2 " Options".
  controls::Frame Frame1{*this, "Frame1"};  // general options for all profiles
  controls::CheckBox& chkErrMsgBox = errorDisplay.chkErrMsgBox;
  controls::CheckBox chkProfileStandard{*this, "chkProfileStandard"};
  controls::CheckBox chkSound{*this, "chkSound"};
  controls::CheckBox chkWinOnTop{*this, "chkWinOnTop"};
  controls::CheckBox chkStartWithWindow{*this, "chkStartWithWindow"};
  controls::CheckBox chkSystray{*this, "chkSystray"};
  controls::CheckBox& chkErrorLogEmail = errorDisplay.chkErrorLogEmail;
  controls::Frame Frame2{*this, "Frame2"};  // backup mode
  controls::OptionButtonArray optBuMode{*this, "optBuMode"};
  controls::PictureBox pctArchive{*this, "pctArchive"};
  controls::OptionButtonArray optArchive{*this, "optArchive"};
  controls::CheckBox chkInclSubDirStruct{*this, "chkInclSubDirStruct"};
  controls::Label Label3{*this, "Label3"};
  controls::PictureBox picSync{*this, "picSync"};
  controls::Label Label22{*this, "Label22"};
  controls::Frame Frame4{*this, "Frame4"};  // included files
  controls::TextBox txtInclusions{*this, "txtInclusions"};
  controls::Frame Frame5{*this, "Frame5"};  // file filter
  controls::TextBox txtExclusions{*this, "txtExclusions"};
  controls::CheckBox chkExclOldFiles{*this, "chkExclOldFiles"};
  controls::DatePicker DTPicker1{*this, "DTPicker1"};
  controls::CheckBox chkExclYoungFiles{*this, "chkExclYoungFiles"};
  controls::DatePicker DTPicker2{*this, "DTPicker2"};
  controls::CheckBox chkExclYoungDayFiles{*this, "chkExclYoungDayFiles"};
  controls::TextBox txtExclYoungDay{*this, "txtExclYoungDay"};
  controls::Frame Frame12{*this, "Frame12"};  // folder filter
  controls::TextBox txtDirExclusions{*this, "txtDirExclusions"};
  controls::Frame Frame13{*this, "Frame13"};  // run log, shutdown, visual style
  controls::CheckBox chkWriteLog{*this, "chkWriteLog"};
  controls::CommandButton cmdShowBackupLog{*this, "cmdShowBackupLog"};
  controls::CheckBox chkShutdown{*this, "chkShutdown"};
  controls::CheckBox chkWinXPStyle{*this, "chkWinXPStyle"};
  controls::Frame Frame6{*this, "Frame6"};  // compression
  controls::Slider Slider1{*this, "Slider1"};

  // Tab 3 " BU Media".
  controls::Frame Frame9{*this, "Frame9"};  // "Backup Media"
  controls::CheckBox chkDrive{*this, "chkDrive"};
  controls::CommandButton cmdSetupMedia{*this, "cmdSetupMedia"};
  controls::CheckBox chkFTP{*this, "chkFTP"};
  controls::CommandButton cmdSetupFTP{*this, "cmdSetupFTP"};
  controls::CheckBox chkSendEmail{*this, "chkSendEmail"};
  controls::CommandButton cmdSetupEmail{*this, "cmdSetupEmail"};
  controls::TextBox txtPathTemp{*this, "txtPathTemp"};
  controls::CommandButton cmdSelectPathTemp{*this, "cmdSelectPathTemp"};
  controls::Frame Frame3{*this, "Frame3"};  // destination folder, CD recorder, media panel
  controls::Label Label4{*this, "Label4"};  // "Dest. Directory:" or "Recorder:"
  controls::TextBox txtPathBackUp{*this, "txtPathBackUp"};
  controls::CommandButton cmdSelectPath{*this, "cmdSelectPath"};
  controls::CheckBox chkUseCDRecorder{*this, "chkUseCDRecorder"};
  controls::ComboBox cboDevices{*this, "cboDevices", controls::ComboStyle::DropDownList};
  controls::ComboBox cboWriteSpeed{*this, "cboWriteSpeed", controls::ComboStyle::DropDownList};
  controls::CheckBox chkUseBurnProof{*this, "chkUseBurnProof"};
  controls::TextBox txtSpareSpace{*this, "txtSpareSpace"};
  controls::ControlArray<controls::Label> lblDesc{*this, "lblDesc"};            // 0..11, captions
  controls::ControlArray<controls::Label> lblDriveInfo{*this, "lblDriveInfo"};  // 0..11, values
  controls::Frame Frame10{*this, "Frame10"};  // "FTP Server Connection" (shares Frame3's place)
  controls::TextBox txtFTPserver{*this, "txtFTPserver"};
  controls::TextBox txtFTPuser{*this, "txtFTPuser"};
  controls::TextBox txtFTPpassword{*this, "txtFTPpassword"};
  controls::TextBox txtFTPdir{*this, "txtFTPdir"};
  controls::TextBox txtFTPport{*this, "txtFTPport"};
  controls::CheckBox chkProxy{*this, "chkProxy"};
  controls::TextBox txtFTPProxy{*this, "txtFTPProxy"};
  controls::CommandButton cmdTestFTPconnection{*this, "cmdTestFTPconnection"};
  controls::Label lblFTPstatus{*this, "lblFTPstatus"};
  controls::ListBox lstServerFiles{*this, "lstServerFiles"};
  controls::TextBox txtRetrieveMask{*this, "txtRetrieveMask"};
  controls::CommandButton cmdFTPretrieve{*this, "cmdFTPretrieve"};
  controls::TextBox txtFTPrestoreDir{*this, "txtFTPrestoreDir"};
  controls::CommandButton cmdSelectPathFTPrestore{*this, "cmdSelectPathFTPrestore"};

  // Tab 4 " ZIP Options".
  controls::Frame Frame8{*this, "Frame8"};  // ZIP archive options
  controls::TextBox txtMaxFiles{*this, "txtMaxFiles"};
  controls::TextBox txtMaxZIPsize{*this, "txtMaxZIPsize"};
  controls::CheckBox chkSplit{*this, "chkSplit"};
  controls::CheckBox chkAppendArchive{*this, "chkAppendArchive"};
  controls::CheckBox chkDeleteArchive{*this, "chkDeleteArchive"};
  controls::TextBox txtDeleteArchive{*this, "txtDeleteArchive"};
  controls::CheckBox chkEncrypt{*this, "chkEncrypt"};
  controls::TextBox txtEncryptPassword{*this, "txtEncryptPassword"};
  controls::CheckBox chkRemeberPassword{*this, "chkRemeberPassword"};
  controls::CheckBox chkOverwriteFile{*this, "chkOverwriteFile"};
  controls::Frame Frame14{*this, "Frame14"};  // special backups
  controls::CheckBox chkInclRegistry{*this, "chkInclRegistry"};
  controls::OptionGroup registryFormat;  // the group of the two buttons below
  controls::OptionButton optRegistryREG{*this, "optRegistryREG", registryFormat};
  controls::OptionButton optRegistryTXT{*this, "optRegistryTXT", registryFormat};
  controls::CheckBox chkInclOutlookE{*this, "chkInclOutlookE"};
  controls::CheckBox chkInclOutlook{*this, "chkInclOutlook"};
  controls::TextBox txtOutlookPath{*this, "txtOutlookPath"};
  controls::CommandButton cmdOutlookPath{*this, "cmdOutlookPath"};
  controls::CheckBox chkSystemStateData{*this, "chkSystemStateData"};
  controls::CheckList lstUserDefinedSpecialFiles{*this, "lstUserDefinedSpecialFiles"};
  controls::CommandButton cmdAddSpecialFile{*this, "cmdAddSpecialFile"};
  controls::CommandButton cmdRemoveSpecialFile{*this, "cmdRemoveSpecialFile"};

  // Tab 5 " Schedule": the inner tab control SSTab2.
  controls::TabControl SSTab2{*this, "SSTab2", 2};
  // SSTab2 tab 0: scheduled tasks.
  controls::ListBox lstTasks{*this, "lstTasks"};
  controls::CommandButton cmdNew{*this, "cmdNew"};
  controls::CommandButton cmdProps{*this, "cmdProps"};
  controls::CommandButton cdmDelete{*this, "cdmDelete"};
  controls::CommandButton cmdRun{*this, "cmdRun"};
  controls::ControlArray<controls::Label> lbLabels{*this, "lbLabels"};  // 0..4, captions
  controls::ControlArray<controls::Label> lblInfo{*this, "lblInfo"};    // 0..4, the chosen task
  // SSTab2 tab 1: external programs and the shutdown-program link.
  controls::Frame Frame15{*this, "Frame15"};  // "Run external programs"
  controls::CheckBox chkRunBefore{*this, "chkRunBefore"};
  controls::TextBox txtPathBefore{*this, "txtPathBefore"};
  controls::CommandButton cmdSelectPathBefore{*this, "cmdSelectPathBefore"};
  controls::TextBox txtCommandlineBefore{*this, "txtCommandlineBefore"};
  controls::OptionButtonArray optWaitBefore{*this, "optWaitBefore"};  // 0..2
  controls::TextBox txtWaitSecondsBefore{*this, "txtWaitSecondsBefore"};
  controls::CheckBox chkRunAfter{*this, "chkRunAfter"};
  controls::TextBox txtPathAfter{*this, "txtPathAfter"};
  controls::CommandButton cmdSelectPathAfter{*this, "cmdSelectPathAfter"};
  controls::TextBox txtCommandlineAfter{*this, "txtCommandlineAfter"};
  controls::OptionButtonArray optWaitAfter{*this, "optWaitAfter"};  // 3..5
  controls::TextBox txtWaitSecondsAfter{*this, "txtWaitSecondsAfter"};
  controls::Frame Frame11{*this, "Frame11"};  // link to the shutdown program
  controls::CommandButton cmdConfigAS{*this, "cmdConfigAS"};

  // ---- Operations provided elsewhere (common/seam.h). Start-up plugs every one of them
  // (app/system_startup_steps.cpp); an empty one does nothing. ----
  SeamSet seams{"fMainForm"};
  // Profile store.
  Seam<void()> saveSettings{seams, "saveSettings"};  // A_Strovia_Sub.Save_Settings: settings, then the current profile
  // Why the last save of the current profile could not write its file, naming it; "" when it could.
  std::string profileNotSaved;
  Seam<void()> loadSettings{seams, "loadSettings"};  // A_Strovia_Sub.Load_Settings: settings and the current profile
  // A_Strovia_Sub.read_Backup_Statistic: the statistics labels.
  Seam<void()> readBackupStatistic{seams, "readBackupStatistic"};
  // Whether `fileName` is an archive part (or its run log) of the profile `profileName`: the
  // engine's naming rule, by which the statistics count this profile's archives.
  Seam<bool(const std::string& fileName, const std::string& profileName)> isArchivePartOfProfile{
      seams, "isArchivePartOfProfile"};
  Seam<void()> cmdSaveProfile{seams, "cmdSaveProfile"};  // saves under the name in txtProfile (after "SaveAs")
  // Backup selection: the folder tree's check marks from the current profile.
  Seam<void()> Load_fldrView_Settings{seams, "Load_fldrView_Settings"};
  // Backup run.
  Seam<void()> runBackup{seams, "runBackup"};  // the run itself; reached through cmdBackUpNow
  Seam<void()> cmdCancelBackUp_Click{seams, "cmdCancelBackUp_Click"};  // the stop request
  Seam<void()> closeRunFiles{seams, "closeRunFiles"};  // unloading: closes the run log, releases the archive (Zip)
  // The file copy's worker of the backup types: copies one taken file; its result is the
  // dispatcher's result (engine/backup_types.h). The ZIP writer the run calls directly.
  Seam<bool(const std::string& file)> Copy_Now{seams, "Copy_Now"};
  // Delivery of the archive part g_ZipTempPath (CleanTemp: the temporary copies may be removed;
  // BurnNow: the run's last part, with which a disc is burnt). Opening the next part calls it with
  // True, False for the full part before it names the next one. False when the part could not be
  // delivered (destinations/archive_delivery.h; the run state's deliveryFailed is set as well).
  Seam<bool(bool CleanTemp, bool BurnNow)> Zip_Copy{seams, "Zip_Copy"};
  // Child windows: each shows its window modally (owner: this window) and unloads it.
  Seam<void()> openRestoreWindow{seams, "openRestoreWindow"};  // frmRestore
  Seam<void()> openWizard{seams, "openWizard"};  // frmWizard (reads g_WizardMode)
  Seam<void()> openAbout{seams, "openAbout"};  // frmAbout
  // Other commands of the window.
  Seam<void()> OpenHomeAndLoadNews{seams, "OpenHomeAndLoadNews"};  // toolbar "Home"
  Seam<void()> checkNewVersion{seams, "checkNewVersion"};  // QVZ_Internet.ChkNewVersion, inside the update check
  Seam<void()> cmdSetTray{seams, "cmdSetTray"};  // toolbar "Minimize": into the notification area
  Seam<void()> removeTrayIcon{seams, "removeTrayIcon"};  // mnuShow: gives up the notification icon before showing
  Seam<void()> RefreshList{seams, "RefreshList"};  // refills the scheduled-task list
  // Speech and the end of the program.
  Seam<void(const std::string& text)> speak{seams, "speak"};  // g_SpeechVoice.Speak text, 1
  Seam<void()> releaseSpeech{seams, "releaseSpeech"};  // unloading: releases g_SpeechVoice
  Seam<void()> endProgram{seams, "endProgram"};  // the exit sequence's last step

  // ---- Life cycle (main_form_lifecycle.cpp) ----
  // The two states of the window. The run shows the running state when it starts and the idle
  // state when it ends.
  void showRunningState();
  void showIdleState();
  // The backup run started from the toolbar or by "/run": runs runBackup unless a run is going on
  // already. An exit asked for meanwhile takes place when the run has returned.
  void cmdBackUpNow();
  bool runInProgress() const { return runInProgress_; }

  // ---- Toolbar and menus (main_form_toolbar.cpp) ----
  void tbTools_ButtonClick(controls::ToolbarButton& button);
  void tbTools_ButtonMenuClick(const controls::ButtonMenu& menu);
  // The exit sequence: the only way the program ends. While a run is going on it asks the run to
  // stop and exits when the run has returned.
  void mnuExit_Click();
  void mnuExit1_Click();
  void mnuHelp_Click();
  void mnuHelp1_Click();
  void mnuProduct_Click();
  void mnuAbout_Click();
  void mnuShow_Click();
  void AniGIF1_click();
  void SSTab2_GotFocus();
  void SSTab2_LostFocus();
  // Showing the Schedule tab (by mouse, keyboard or code) refreshes the task list as SSTab2_GotFocus
  // does and leaving it ends the refresh: a tab bar takes no focus from a click, so the focus events
  // alone would leave the list empty after a start.
  void SSTab1_Click(int previousTab);

  // ---- Backup mode and backup type (main_form_backup_mode.cpp) ----
  void optBuMode_Click(int index);
  void cmbBackupTypes_Click();

  // Whether the settings held the window's size when the window was loaded; on a first start they
  // do not, and the view opens the window as large as its contents need.
  bool placeStored() const { return placeStored_; }

 protected:
  void Form_Initialize() override;
  void Form_Load() override;
  void Form_QueryUnload(int& cancel, int unloadMode) override;
  void Form_Unload(int& cancel) override;
  void Form_Resize() override;

 private:
  // Design-time properties of the controls (main_form.cpp).
  void designControls();
  void designToolbarAndMenus();
  // The window's own handlers: toolbar, menus, tabs, timer, mode and backup type. The folder
  // tree's and the option tabs' events are wired from outside (app::connectMainFormEvents).
  void wireHandlers();
  // Toolbar commands (main_form_toolbar.cpp).
  void saveProfileAs();
  void deleteCurrentProfile();
  void checkForUpdate();
  void showChildWindow(const Seam<void()>& open);
  // Unloading (main_form_lifecycle.cpp): every other loaded window, the one loaded last first.
  void unloadOtherWindows();

  bool placeStored_ = false;
  bool runInProgress_ = false;
  bool exitPending_ = false;
  bool exiting_ = false;
};

}  // namespace strovia::forms

// The program's main window. Throws std::logic_error when none exists.
strovia::forms::MainForm& fMainForm();
// Whether a main window exists.
bool hasMainForm();
