#pragma once
// Connects the profile store to the main window: fills the window's seams for the operations of
// A_Strovia_Sub (saveSettings, loadSettings, readBackupStatistic) and wires the handlers that
// belong to the profile store:
//
//   cmbProfiles GotFocus     saves the settings and the profile being shown, before another is picked
//   cmbProfiles Click        loads the settings and the picked profile; txtProfile shows its name
//   txtExclusions, txtDirExclusions, txtInclusions LostFocus
//                            saves the settings and the profile, then parses that box again
//   frmZipStatistc DblClick  resets the statistics
//
// Start-up calls it once, right after it has created the main window.

namespace strovia::forms {
class MainForm;
}

namespace strovia::profiles {

void connectProfileStore(forms::MainForm& form);

// The handlers, as connectProfileStore wires them.
void cmbProfiles_GotFocus(forms::MainForm& form);
void cmbProfiles_Click(forms::MainForm& form);

}  // namespace strovia::profiles
