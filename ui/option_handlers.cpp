/*
 * Each option handler is bound to its event on the main window by assigning a small function to a
 * control's event member or to one of the window's seams; the handlers themselves live in the
 * option files. Every function captures the form's address, so all handlers act on this one window
 * and need it to stay alive while its controls can fire.
 */
#include "ui/option_handlers.h"

#include "forms/main_form.h"

namespace strovia::ui {

void connectOptionHandlers(forms::MainForm& form) {
  // A pointer rather than the reference is captured, so each stored function holds only the form's
  // address and never a copy of the window.
  forms::MainForm* f = &form;
  // Field checks.
  form.txtPathBackUp.LostFocus = [f] { txtPathBackUp_LostFocus(*f); };
  form.txtPathTemp.LostFocus = [f] { txtPathTemp_LostFocus(*f); };
  form.txtMaxZIPsize.LostFocus = [f] { txtMaxZIPsize_LostFocus(*f); };
  form.txtMaxFiles.LostFocus = [f] { txtMaxFiles_LostFocus(*f); };
  form.txtSpareSpace.LostFocus = [f] { txtSpareSpace_LostFocus(*f); };
  form.txtDeleteArchive.LostFocus = [f] { txtDeleteArchive_LostFocus(*f); };
  // Writing the whole number back fires Change a second time; that pass finds the text already
  // whole and leaves it.
  form.txtExclYoungDay.Change = [f] {
    wholeNumber_Change(f->txtExclYoungDay, "txtExclYoungDay_Change of Formular frmMain_Strovia");
  };
  form.txtWaitSecondsBefore.Change = [f] {
    wholeNumber_Change(f->txtWaitSecondsBefore, "txtWaitSecondsBefore_Change of Formular frmMain_Strovia");
  };
  form.txtWaitSecondsAfter.Change = [f] {
    wholeNumber_Change(f->txtWaitSecondsAfter, "txtWaitSecondsAfter_Change of Formular frmMain_Strovia");
  };
  // Destinations.
  form.chkDrive.Click = [f] { chkDrive_Click(*f); };
  form.chkFTP.Click = [f] { chkFTP_Click(*f); };
  form.chkSendEmail.Click = [f] { chkSendEmail_Click(*f); };
  form.chkAppendArchive.Click = [f] { chkAppendArchive_Click(*f); };
  form.cmdSetupMedia.Click = [f] { cmdSetupMedia_Click(*f); };
  form.cmdSetupFTP.Click = [f] { cmdSetupFTP_Click(*f); };
  form.chkWinOnTop.Click = [f] { chkWinOnTop_Click(*f); };
  // Pickers and viewers.
  form.cmdSelectPath.Click = [f] { cmdSelectPath_Click(*f); };
  form.cmdSelectPathTemp.Click = [f] { cmdSelectPathTemp_Click(*f); };
  form.cmdSelectSyncSourceDirectory.Click = [f] { cmdSelectSyncSourceDirectory_Click(*f); };
  form.cmdSelectSyncDestinyDirectory.Click = [f] { cmdSelectSyncDestinyDirectory_Click(*f); };
  form.cmdOutlookPath.Click = [f] { cmdOutlookPath_Click(*f); };
  form.cmdSelectPathBefore.Click = [f] { cmdSelectPathBefore_Click(*f); };
  form.cmdSelectPathAfter.Click = [f] { cmdSelectPathAfter_Click(*f); };
  form.cmdShowBackupLog.Click = [f] { cmdShowBackupLog_Click(*f); };
  form.ErrorIndicator.DblClick = [f] { ErrorIndicator_DblClick(*f); };
  // Special backups.
  form.chkInclOutlookE.Click = [f] { refusedSpecialBackup_Click(f->chkInclOutlookE); };
  // The three special-backup boxes share one handler, which receives the box itself rather than
  // the form.
  form.chkInclOutlook.Click = [f] { refusedSpecialBackup_Click(f->chkInclOutlook); };
  form.chkSystemStateData.Click = [f] { refusedSpecialBackup_Click(f->chkSystemStateData); };
  form.cmdAddSpecialFile.Click = [f] { cmdAddSpecialFile_Click(*f); };
  form.cmdRemoveSpecialFile.Click = [f] { cmdRemoveSpecialFile_Click(*f); };
  form.lstUserDefinedSpecialFiles.ItemCheck = [f](int index) { lstUserDefinedSpecialFiles_ItemCheck(*f, index); };
  // Profile saving, tray and window options.
  form.cmdSaveProfile = [f] { cmdSaveProfile(*f); };
  // The tray seam is filled here, and removeTrayIcon is filled on the next line; mnuShow_Click
  // calls removeTrayIcon before it shows the window.
  form.cmdSetTray = [f] { cmdSetTray(*f); };
  form.removeTrayIcon = [f] { leaveTray(*f); };
  // Activating the tray icon takes the same path as the tray menu's Show: it leaves the tray, then
  // shows the window again.
  form.trayIcon.Activate = [f] { f->mnuShow_Click(); };
  form.cmdSetupEmail.Click = [f] { cmdSetupEmail_Click(*f); };
  form.chkWinXPStyle.Click = [f] { chkWinXPStyle_Click(*f); };
  form.chkStartWithWindow.Click = [f] { chkStartWithWindow_Click(*f); };
  // The feature notices take the window off the top while they are shown.
  form.errorDisplay.setTopMost = [f](bool onTop) { f->setTopMost(onTop); };
}

}  // namespace strovia::ui
