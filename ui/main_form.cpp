/*
 * Builds the main window and keeps track of it. The constructor sets every tab's captions and
 * starting values, then the toolbar and menus, then wires control events to the window's handlers,
 * and only then records the window in a process-wide list. fMainForm returns the newest recorded
 * window and throws when there is none; hasMainForm lets a caller check first. The destructor
 * takes the window out of the list, so the window created before it becomes current again. The
 * file also defines two globals that other windows read and write.
 */
#include "forms/main_form.h"

#include "platform/base/product.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

// The backup-type list handler sets this type word for each entry except Daily, which leaves the
// previous word in place.
std::string g_SysStateBackupType;
// Starts as None. The wizard creates a profile only in new-profile mode, which the toolbar's "New"
// sets.
WizardMode g_WizardMode = WizardMode::None;

namespace {

// The windows in their order of creation; the newest is the main window.
std::vector<strovia::forms::MainForm*>& mainForms() {
  // A function-local static is built on first use, so the list exists before any window
  // constructor in another file needs it.
  static std::vector<strovia::forms::MainForm*> forms;
  return forms;
}

}  // namespace

// Throws std::logic_error when no window has been created yet or every window has been destroyed.
// Callers that may run at such times should ask hasMainForm first.
strovia::forms::MainForm& fMainForm() {
  if (mainForms().empty()) throw std::logic_error("the main window does not exist");
  return *mainForms().back();
}

bool hasMainForm() { return !mainForms().empty(); }

namespace strovia::forms {

using namespace controls;

namespace {

// The entries of the backup-type list, fixed in the window (runs of blanks kept as the list shows them).
constexpr const char* kBackupTypes[] = {
    "Incremental  (archive bit reset)",
    "Incremental  (since last backup date)",
    "Normal  (complete - archive bit reset)",
    "Copy     (complete backup)",
    "Differential    backup",
    "Daily             backup",
    "Instant          backup",
};

// Design-time captions of the media panel.
constexpr const char* kMediaCaptions[12] = {
    "Available Space:", "Drive Type:",  "File System:",   "Free Space:", "Is Ready:",    "Path:",
    "Root Folder:",     "Serial Number:", "Share Name:", "Total Size:", "Volume Name:", "Sub Folders:",
};

constexpr const char* kTaskCaptions[5] = {
    "Program File :", "Command Line:", "Flags :", "Last Runtime  :", "Next Runtime:",
};

}  // namespace

// Handlers are wired only after design, so none is attached while the starting values are set.
// Registration comes last, so a constructor that throws never leaves a half-built window for
// fMainForm to return.
MainForm::MainForm() : Window("fMainForm") {
  designControls();
  designToolbarAndMenus();
  wireHandlers();
  mainForms().push_back(this);
}

// Erase-remove drops every entry for this window. If a newer window exists, it stays current.
MainForm::~MainForm() {
  auto& forms = mainForms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void MainForm::designControls() {
  setCaption(product::kProductName);
  // 9730 by 7785 twips is also the width and height that Form_Load falls back to when no stored
  // size exists.
  setGeometry(0, 0, 9730, 7785);

  sbStatusBar.addPanel();
  errorDisplay.chkWinOnTop = &chkWinOnTop;
  ErrorIndicator.setBackColor(kIndicatorOkColor);
  lblBugReport.add(0).setCaption("bug report");
  Label32.setCaption("save as");
  lblQVZHome.setCaption("q.v.z software - Strovia");

  frmZipStatistc.setCaption("ZIP archive backup statistics for current profile - (since last reset)");
  // These statistics show "N/A" until readBackupStatistic fills them. The mode handler calls it
  // only in ZIP mode.
  for (Label* label : {&lblNumberOfBackups, &lblTotalSizeOfArchives, &lblAnzOfArchives, &lblTotalNumOfFiles,
                       &lblAverageBuTime, &lblLastBackupDate})
    label->setCaption("N/A");
  Command1.setCaption("Generate Text");

  // Both timers start disabled. Once enabled, TimerRT calls RefreshList every 5000 ms;
  // showRunningState disables it again.
  TimerRT.setEnabled(false);
  TimerRT.setInterval(5000);
  tmrtimeout.setEnabled(false);
  tmrtimeout.setInterval(10000);

  // The mode handler hides and shows tabs by these positions, 0 to 5.
  SSTab1.setTabCaption(0, " Backup");
  SSTab1.setTabCaption(1, " Sources");
  SSTab1.setTabCaption(2, " Options");
  SSTab1.setTabCaption(3, " BU Media");
  SSTab1.setTabCaption(4, " ZIP Options");
  SSTab1.setTabCaption(5, " Schedule");

  // Tab 0.
  Animation1.setVisible(false);
  Animation2.setVisible(false);
  Label43.add(0).setCaption("Files:");
  Label44.add(0).setCaption("Total size:");
  Label56.setCaption("Compressed:");
  Label42.setCaption("MB");
  Label41.add(0).setCaption("Archive size:");
  Label18.setCaption("MB");
  Label19.setCaption("files in archive");
  Frame7.setCaption("Backup options for checked sources (files && folders) :");
  chkUsingFilters.setCaption("Use the file filters");
  // The list order is the position that cmbBackupTypes_Click uses to index its rows. Reordering or
  // inserting entries here changes which row applies. Position 6, "Instant", is handled apart from
  // the rows.
  for (const char* entry : kBackupTypes) cmbBackupTypes.AddItem(entry);
  chkResetArchiveBit.setCaption("Reset archive bit");
  chkHiddenFolders.setCaption("Include hidden files && folders");

  // Tab 1.
  Label1.add(0).setCaption("Tick the folders and files to back up:");
  chkSyncBothDirections.setCaption("Synchronise both directions");
  chkSyncSubDirs.setCaption("Include sub folders");
  cmdSelectSyncSourceDirectory.setCaption("...");
  cmdSelectSyncDestinyDirectory.setCaption("...");
  Label26.setCaption("File sync copies every file that is missing or older on the other side. It never deletes a file.");
  // Hidden at start; the mode handler shows this note and picSync only in File sync mode.
  Label26.setVisible(false);

  // Tab 2.
  Frame1.setCaption("General options for all profiles");
  chkProfileStandard.setCaption("Start program with profile - Standard -");
  chkSound.setCaption("Enable voice && sound");
  chkWinOnTop.setCaption("Window always on top");
  chkStartWithWindow.setCaption("Start with the desktop session");
  chkSystray.setCaption("Start in sys tray");
  Frame2.setCaption("Backup mode (current profile)");
  // 920 is the height for ZIP archive mode. The mode handler sets 1830 for the other two modes.
  Frame2.setHeight(920);
  optBuMode.add(0).setCaption("ZIP archive");
  optBuMode.add(1).setCaption("File copy");
  optBuMode.add(2).setCaption("File sync");
  // ZIP archive starts selected, which fits the 920 frame height set above.
  optBuMode(0).setValue(true);
  optArchive.add(0).setCaption("Daily");
  optArchive.add(1).setCaption("Weekly");
  optArchive.add(2).setCaption("Monthly");
  optArchive(0).setValue(true);
  chkInclSubDirStruct.setCaption("Include sub directory structure");
  Label3.setCaption("(File copy: the folders of the sources are rebuilt in the destination)");
  picSync.setVisible(false);
  Label22.setCaption("File sync makes the two folders of the Sources tab equal. Nothing is deleted.");
  Frame4.setCaption("Always include these files (masks) :");
  Frame5.setCaption("File filter - exclude these files (masks) :");
  chkExclOldFiles.setCaption("Excl. files older than");
  chkExclYoungFiles.setCaption("Excl. files younger than");
  chkExclYoungDayFiles.setCaption("Excl. files younger than (days)");
  Frame12.setCaption("Folder filter - exclude these folders (names) :");
  Frame13.setCaption("Backup log && shutdown");
  chkWriteLog.setCaption("Write backup log file");
  cmdShowBackupLog.setCaption("Show backup log file");
  chkShutdown.setCaption("Forced shutdown (PowerOff) after backup run");
  chkWinXPStyle.setCaption("Use the desktop style");
  Frame6.setCaption("Compression");
  // Compression level runs from 0 to 9 and starts at 6.
  Slider1.setRange(0, 9);
  Slider1.setValue(6);

  // Tab 3.
  Frame9.setCaption("Backup Media");
  chkDrive.setCaption("local or network drive");
  chkFTP.setCaption("Internet/Intranet FTP server");
  chkSendEmail.setCaption("Send archive per eMail");
  for (CommandButton* setup : {&cmdSetupMedia, &cmdSetupFTP, &cmdSetupEmail}) setup->setCaption("Setup");
  cmdSelectPathTemp.setCaption("...");
  Frame3.setCaption("Backup Destination Information");
  Label4.setCaption("Dest. Directory:");
  cmdSelectPath.setCaption("...");
  chkUseCDRecorder.setCaption("Write to CD-R/RW using the in built CD recorder - you need write access to the recorder");
  chkUseBurnProof.setCaption("Use Burn Proof");
  for (ComboBox* list : {&cboDevices, &cboWriteSpeed}) list->setVisible(false);
  chkUseBurnProof.setVisible(false);
  txtSpareSpace.setText("0");
  // Index i pairs a caption with its value label. Each of the 12 value labels shows "x" until
  // drive information replaces it.
  for (int i = 0; i < 12; ++i) {
    lblDesc.add(i).setCaption(kMediaCaptions[i]);
    lblDriveInfo.add(i).setCaption("x");
  }
  Frame10.setCaption("FTP Server Connection");
  Frame10.setVisible(false);
  txtFTPpassword.setMasked(true);
  chkProxy.setCaption("Proxy:");
  cmdTestFTPconnection.setCaption("Test connection");
  txtRetrieveMask.setText("*_Strovia_*.cry");  // this program's encrypted archive parts
  cmdFTPretrieve.setCaption("Retrieve");
  cmdSelectPathFTPrestore.setCaption("...");

  // Tab 4.
  Frame8.setCaption("Zip archive options of current profile");
  chkSplit.setCaption("Split files larger than the archive size");
  chkAppendArchive.setCaption("Append existing ZIP archive");
  chkDeleteArchive.setCaption("Delete archives older than (days):");
  chkEncrypt.setCaption("Encrypt archives with password:");
  txtEncryptPassword.setMasked(true);
  chkRemeberPassword.setCaption("Remember password");
  chkOverwriteFile.setCaption("Overwrite existing old files in the backup archive");
  Frame14.setCaption("Add special backups to zip archive");
  chkInclRegistry.setCaption("System registry");
  optRegistryREG.setCaption("reg file");
  optRegistryTXT.setCaption("txt file");
  optRegistryREG.setValue(true);
  chkInclOutlookE.setCaption("Outlook Express  -  (vers.5 or newer)");
  chkInclOutlook.setCaption("Outlook (vers. 2000 or newer)");
  cmdOutlookPath.setCaption("...");
  chkSystemStateData.setCaption("System state files  -  incl. registry");
  cmdAddSpecialFile.setCaption("Add file");
  cmdRemoveSpecialFile.setCaption("Remove file");

  // Tab 5.
  SSTab2.setTabCaption(0, " Scheduled tasks");
  SSTab2.setTabCaption(1, " External programs");
  cmdNew.setCaption("&Add New");
  cmdProps.setCaption("&Properties");
  cdmDelete.setCaption("&Delete");
  cmdRun.setCaption("&Run Now!");
  // Five caption labels, each paired by index with an empty lblInfo label for the task's value.
  for (int i = 0; i < 5; ++i) {
    lbLabels.add(i).setCaption(kTaskCaptions[i]);
    lblInfo.add(i);
  }
  Frame15.setCaption("Run external programs");
  chkRunBefore.setCaption("Run program before backup:");
  cmdSelectPathBefore.setCaption("...");
  optWaitBefore.add(0).setCaption("Do not wait");
  optWaitBefore.add(1).setCaption("Wait for exit");
  optWaitBefore.add(2).setCaption("Wait");
  optWaitBefore(1).setValue(true);
  chkRunAfter.setCaption("Run program after backup:");
  cmdSelectPathAfter.setCaption("...");
  // These options use indices 3 to 5, with captions in the reverse order of the before-backup
  // group. Index 4, "Wait for exit", is the default, like index 1 above.
  optWaitAfter.add(3).setCaption("Wait");
  optWaitAfter.add(4).setCaption("Wait for exit");
  optWaitAfter.add(5).setCaption("Do not wait");
  optWaitAfter(4).setValue(true);
  Frame11.setCaption("Shutdown program Haltwell");
  cmdConfigAS.setCaption("Start this profile from Haltwell");
}

void MainForm::designToolbarAndMenus() {
  tbTools.addButton("Exit", "Exit", "Program Exit");
  tbTools.addSeparator();
  tbTools.addButton("Start", "Start", "Start backup");
  // Stop starts disabled. showRunningState enables it and showIdleState disables it again.
  tbTools.addButton("Stop", "Stop", "Cancel backup").setEnabled(false);
  tbTools.addSeparator();
  tbTools.addButton("SaveAs", "Save", "Save current profile");
  tbTools.addButton("New", "New", "Create a new profile");
  tbTools.addButton("Delete", "Delete", "Delete current profile");
  tbTools.addSeparator();
  tbTools.addButton("Restore", "Restore");
  tbTools.addSeparator();
  // A drop-down button. Entries with an empty key and "-" as caption act as separators. Entry
  // clicks reach tbTools_ButtonMenuClick.
  ToolbarButton& help = tbTools.addButton("Help", "Help", "Get Help", ButtonStyle::DropDown);
  help.addButtonMenu("Product", "Product description");
  help.addButtonMenu("", "-");
  help.addButtonMenu("Online", "Online Help");
  help.addButtonMenu("Forum", "Support forum");
  help.addButtonMenu("", "-");
  help.addButtonMenu("About", "About");
  tbTools.addSeparator();
  tbTools.addButton("Home", "Home", "Goto q.v.z Homepage");
  tbTools.addButton("Update", "Update", "Check for new program version");
  tbTools.addSeparator();
  tbTools.addButton("Minimize", "Minimize", "Minimize to system tray");

  mnuPopup.setCaption("Popup");
  mnuPopup.setVisible(false);
  mnuHelp.setCaption("&Help");
  mnuShow.setCaption("&Show");
  mnuExit.setCaption("&Exit");
  mnuExit1.setCaption("&Exit");
  mnuHelp1.setCaption("&Help");
  mnuAbout.setCaption("&About");
  // These three entries exist but start hidden. Unlike the visible menus, they still get click
  // handlers below.
  for (Menu* hidden : {&mnuExit1, &mnuHelp1, &mnuAbout}) hidden->setVisible(false);
}

void MainForm::wireHandlers() {
  tbTools.ButtonClick = [this](ToolbarButton& button) { tbTools_ButtonClick(button); };
  // Only the menu entry is passed on; the button it belongs to is dropped.
  tbTools.ButtonMenuClick = [this](ToolbarButton&, const ButtonMenu& menu) { tbTools_ButtonMenuClick(menu); };
  mnuExit.Click = [this] { mnuExit_Click(); };
  mnuExit1.Click = [this] { mnuExit1_Click(); };
  mnuHelp.Click = [this] { mnuHelp_Click(); };
  mnuHelp1.Click = [this] { mnuHelp1_Click(); };
  mnuAbout.Click = [this] { mnuAbout_Click(); };
  mnuShow.Click = [this] { mnuShow_Click(); };
  AniGIF1.Click = [this] { AniGIF1_click(); };
  // The tab handler receives the index of the tab that was left.
  SSTab1.Click = [this](int previousTab) { SSTab1_Click(previousTab); };
  SSTab2.GotFocus = [this] { SSTab2_GotFocus(); };
  SSTab2.LostFocus = [this] { SSTab2_LostFocus(); };
  TimerRT.Tick = [this] { RefreshList(); };
  // The handler gets the clicked option's index. optBuMode_Click ignores any index outside the
  // three modes.
  optBuMode.on(&OptionButton::Click, [this](int index) { optBuMode_Click(index); });
  cmbBackupTypes.Click = [this] { cmbBackupTypes_Click(); };
}

}  // namespace strovia::forms
