#pragma once
// The handlers of the main window's option tabs, wired by connectOptionHandlers (start-up calls it
// once, through app::connectMainFormEvents in app/main_form_events.h, when the window is made):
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

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

void connectOptionHandlers(forms::MainForm& form);

// Field checks. The leave handlers run only when the user leaves the box; the change handlers on
// every change of the text, a loaded profile's included.
void txtPathBackUp_LostFocus(forms::MainForm& form);
void txtPathTemp_LostFocus(forms::MainForm& form);
void txtMaxZIPsize_LostFocus(forms::MainForm& form);
void txtMaxFiles_LostFocus(forms::MainForm& form);
void txtSpareSpace_LostFocus(forms::MainForm& form);
// The age limit of the clean-up: a negative number of days is refused.
void txtDeleteArchive_LostFocus(forms::MainForm& form);
// The day count and the two wait boxes: the whole part of the absolute leading value.
void wholeNumber_Change(controls::TextBox& box, const char* place);

// Destination switches and set-up buttons.
void chkDrive_Click(forms::MainForm& form);
void chkFTP_Click(forms::MainForm& form);
void chkSendEmail_Click(forms::MainForm& form);
void chkAppendArchive_Click(forms::MainForm& form);
void cmdSetupMedia_Click(forms::MainForm& form);
void cmdSetupFTP_Click(forms::MainForm& form);
void chkWinOnTop_Click(forms::MainForm& form);

// Pickers and viewers.
void cmdSelectPath_Click(forms::MainForm& form);
void cmdSelectPathTemp_Click(forms::MainForm& form);
void cmdSelectSyncSourceDirectory_Click(forms::MainForm& form);
void cmdSelectSyncDestinyDirectory_Click(forms::MainForm& form);
void cmdOutlookPath_Click(forms::MainForm& form);
void cmdSelectPathBefore_Click(forms::MainForm& form);
void cmdSelectPathAfter_Click(forms::MainForm& form);
void cmdShowBackupLog_Click(forms::MainForm& form);
void ErrorIndicator_DblClick(forms::MainForm& form);

// Special backups.
// chkInclOutlookE, chkInclOutlook and chkSystemStateData.
void refusedSpecialBackup_Click(controls::CheckBox& box);
void cmdAddSpecialFile_Click(forms::MainForm& form);
void cmdRemoveSpecialFile_Click(forms::MainForm& form);
void lstUserDefinedSpecialFiles_ItemCheck(forms::MainForm& form, int index);

// Profile saving, tray and window options.
void cmdSaveProfile(forms::MainForm& form);
void cmdSetTray(forms::MainForm& form);
void leaveTray(forms::MainForm& form);
void cmdSetupEmail_Click(forms::MainForm& form);
void chkWinXPStyle_Click(forms::MainForm& form);
void chkStartWithWindow_Click(forms::MainForm& form);

}  // namespace strovia::ui
