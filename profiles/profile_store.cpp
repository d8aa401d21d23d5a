/*
 * Wires the main window's profile handlers to the save and load of A_Strovia_Sub. Every handler
 * runs its statements through logOnError with a step number, so a failing step is logged and the
 * steps after it still run. Picking a profile takes two events: GotFocus saves what is shown
 * before another entry can be picked, and Click loads the pick.
 */
#include "profiles/profile_store.h"

#include "common/error_log.h"
#include "common/handler_steps.h"
#include "forms/main_form.h"
#include "platform/controls/controls.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/backup_statistics.h"

namespace strovia::profiles {
namespace {


// Leaving a mask box saves the profile and parses the box again.
void maskBoxLostFocus(const char* place, void (*parse)()) {
  // The save comes first so the profile holds the box's new text; the parse still runs when the
  // save fails, because each statement is its own step.
  logOnError(place, 10, [] { A_Strovia_Sub::Save_Settings(); });
  logOnError(place, 20, parse);
}

}  // namespace

void cmbProfiles_GotFocus(forms::MainForm&) {
  logOnError("cmbProfiles_GotFocus of Formular frmMain_Strovia", 20, [] { A_Strovia_Sub::Save_Settings(); });
}

void cmbProfiles_Click(forms::MainForm& form) {
  const char* place = "cmbProfiles_click of Formular frmMain_Strovia";
  int pointer = controls::vbDefault;
  // The current pointer is kept so that step 110 restores it even when the load in between fails.
  logOnError(place, 30, [&] { pointer = form.MousePointer(); });
  logOnError(place, 40, [&] { form.setMousePointer(controls::vbHourglass); });
  logOnError(place, 90, [] { A_Strovia_Sub::Load_Settings(); });
  // The archive named on the Backup tab was the previous profile's.
  logOnError(place, 95, [&] { form.txtZipArchive.setText(""); });
  // (The load itself names the picked profile in the Sources tab's "Profile name".)
  logOnError(place, 110, [&] { form.setMousePointer(pointer); });
}

void connectProfileStore(forms::MainForm& form) {
  form.saveSettings = [] { A_Strovia_Sub::Save_Settings(); };
  form.loadSettings = [] { A_Strovia_Sub::Load_Settings(); };
  form.readBackupStatistic = [] { A_Strovia_Sub::read_Backup_Statistic(); };
  // These handlers capture `form` by reference, so the form must outlive them.
  form.cmbProfiles.GotFocus = [&form] { cmbProfiles_GotFocus(form); };
  form.cmbProfiles.Click = [&form] { cmbProfiles_Click(form); };
  form.txtExclusions.LostFocus = [] {
    maskBoxLostFocus("txtExclusions_LostFocus of Formular frmMain_Strovia", &A_Strovia_Sub::load_backup_exclusions);
  };
  form.txtDirExclusions.LostFocus = [] {
    maskBoxLostFocus("txtDirExclusions_LostFocus of Formular frmMain_Strovia",
                     &A_Strovia_Sub::load_backup_DirExclusions);
  };
  form.txtInclusions.LostFocus = [] {
    maskBoxLostFocus("txtInclusions_LostFocus of Formular frmMain_Strovia", &A_Strovia_Sub::load_backup_inclusions);
  };
  form.frmZipStatistc.DblClick = [&form] { frmZipStatistc_DblClick(form); };
}

}  // namespace strovia::profiles
