#pragma once
// The handlers of the main window's option tabs, wired by connectOptionHandlers (start-up calls it
// once, through startup::connectMainFormEvents in app/main_form_events.h, when the window is made):
//
//   option_field_checks.cpp      the boxes' checks when the user leaves or types in them
//   option_destinations.cpp      destination switches, set-up buttons, append, always on top
//   option_pickers.cpp           folder and program pickers, the run-log and error-log viewers
//   option_special_backups.cpp   the special-backup boxes and the user-defined list
//   option_profile_window.cpp    saving under a new name, the tray, e-mail set-up, visual style,
//                                start with the desktop session
//
// connectOptionHandlers also fills the window's seams cmdSaveProfile, cmdSetTray and
// removeTrayIcon.

namespace strovia::controls {
class CheckBox;
class TextBox;
}

namespace strovia::ui {

class MainForm;

void connectOptionHandlers(MainForm& form);

// Field checks. The leave handlers run only when the user leaves the box; the change handlers on
// every change of the text, a loaded profile's included.
void txtPathBackUp_LostFocus(MainForm& form);
void txtPathTemp_LostFocus(MainForm& form);
void txtMaxZIPsize_LostFocus(MainForm& form);
void txtMaxFiles_LostFocus(MainForm& form);
void txtSpareSpace_LostFocus(MainForm& form);
// The age limit of the clean-up: a negative number of days is refused.
void txtDeleteArchive_LostFocus(MainForm& form);
// The day count and the two wait boxes: the whole part of the absolute leading value.
void wholeNumber_Change(controls::TextBox& box, const char* place);

// Destination switches and set-up buttons.
void chkDrive_Click(MainForm& form);
void chkFTP_Click(MainForm& form);
void chkSendEmail_Click(MainForm& form);
void chkAppendArchive_Click(MainForm& form);
void cmdSetupMedia_Click(MainForm& form);
void cmdSetupFTP_Click(MainForm& form);
void chkWinOnTop_Click(MainForm& form);

// Pickers and viewers.
void cmdSelectPath_Click(MainForm& form);
void cmdSelectPathTemp_Click(MainForm& form);
void cmdSelectSyncSourceDirectory_Click(MainForm& form);
void cmdSelectSyncDestinyDirectory_Click(MainForm& form);
void cmdOutlookPath_Click(MainForm& form);
void cmdSelectPathBefore_Click(MainForm& form);
void cmdSelectPathAfter_Click(MainForm& form);
void cmdShowBackupLog_Click(MainForm& form);
void ErrorIndicator_DblClick(MainForm& form);

// Special backups.
// chkInclOutlookE, chkInclOutlook and chkSystemStateData.
void refusedSpecialBackup_Click(controls::CheckBox& box);
void cmdAddSpecialFile_Click(MainForm& form);
void cmdRemoveSpecialFile_Click(MainForm& form);
void lstUserDefinedSpecialFiles_ItemCheck(MainForm& form, int index);

// Profile saving, tray and window options.
void cmdSaveProfile(MainForm& form);
void cmdSetTray(MainForm& form);
void leaveTray(MainForm& form);
void cmdSetupEmail_Click(MainForm& form);
void chkWinXPStyle_Click(MainForm& form);
void chkStartWithWindow_Click(MainForm& form);

}  // namespace strovia::ui
