// Saving the window's values under a new profile name, the notification area, the e-mail set-up
// button, the visual-style switch and the start with the desktop session.

#include "platform/base/error.h"
#include "common/feature_notices.h"
#include "common/language.h"
#include "common/program_folder.h"
#include "platform/base/text.h"
#include "common/tray.h"
#include "platform/autostart.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/visual_style.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_name.h"
#include "profiles/profile_paths.h"
#include "engine/folder_selection.h"
#include "common/handler_steps.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "ui/option_handlers.h"

#include <string>

namespace strovia::ui {
namespace {

}  // namespace

void cmdSaveProfile(forms::MainForm& form) {
  const std::string place = "cmdSaveProfile_Click of Formular frmMain_Strovia";
  std::string name;
  logOnError(place, 10, [&] { name = form.txtProfile.Text(); });
  if (profiles::refusedNewProfileName(name, true)) {
    logOnError(place, 20, [] {
      platform::MsgBox(langText(kTextProfileNameNotUsable) + "\r\n" + langText(kTextProfileNameNoBlanks) + "\r\n" +
                           langText(kTextProfileNameCharacters),
                       platform::vbExclamation | platform::vbOKOnly, langText(kTextInfoTitle));
    });
    logOnError(place, 30, [&] { form.txtProfile.setText("Standard"); });
    return;
  }
  // The ticks the tree shows are the current profile's: the new profile gets them too.
  std::string previous;
  logOnError(place, 35, [&] { previous = form.cmbProfiles.Text(); });
  logOnError(place, 40, [&] { A_Strovia_Sub::add_profile(name, form.cmbProfiles.ListCount()); });
  // A name that differs from a listed one only in letter case is that listed profile: the list
  // and its file keep their spelling, and no second file appears that no list shows.
  logOnError(place, 50, [&] {
    for (int i = 0; i < form.cmbProfiles.ListCount(); ++i)
      if (lowerAscii(form.cmbProfiles.List(i)) == lowerAscii(name)) name = form.cmbProfiles.List(i);
  });
  logOnError(place, 60, [&] { form.cmbProfiles.setText(name); });
  // The Sources tab names the profile saved to, in the list's spelling.
  logOnError(place, 65, [&] { form.txtProfile.setText(name); });
  logOnError(place, 70, [&] {
    form.profileNotSaved.clear();
    form.saveSettings();
  });
  // A profile that could not be written is not lost without a word: the window still holds it.
  if (!form.profileNotSaved.empty()) {
    logOnError(place, 75, [&] {
      platform::MsgBox(form.profileNotSaved, platform::vbCritical, langText(kTextErrorTitle));
    });
    return;
  }
  if (lowerAscii(trimBlanks(previous)) == lowerAscii(name)) return;
  logOnError(place, 80, [&] {
    engine::copyFolderTreeState(profiles::profileFile(trimBlanks(previous).empty() ? "Standard" : previous),
                                profiles::profileFile(name));
  });
  // The statistics shown are the old profile's: the next run would add itself to them and store
  // the sum (and the old last backup date) as the new profile's.
  logOnError(place, 90, [&] { form.readBackupStatistic(); });
}

void cmdSetTray(forms::MainForm& form) {
  logOnError("cmdSetTray of Formular frmMain_Strovia", 10, [&] { QVZ_API::enterTray(form, form.trayIcon); });
  logOnError("cmdSetTray of Formular frmMain_Strovia", 20, [&] {
    if (!controls::trayAvailable()) form.sbStatusBar.setPanelText(1, QVZ_API::kNoTrayNote);
  });
}

void leaveTray(forms::MainForm& form) {
  logOnError("leaveTray of Formular frmMain_Strovia", 10, [&] { QVZ_API::leaveTray(form, form.trayIcon); });
}

void cmdSetupEmail_Click(forms::MainForm&) {
  const std::string place = "cmdSetupEmail_Click of Formular frmMain_Strovia";
  logOnError(place, 10, [] { QVZ_ErrorLog::InNextVersion(); });
  logOnError(place, 20, [] { DoEvents(); });
}

void chkWinXPStyle_Click(forms::MainForm& form) {
  const std::string place = "chkWinXPStyle_Click of Formular frmMain_Strovia";
  logOnError(place, 10, [&] { platform::storeDesktopStyle(form.chkWinXPStyle.ticked()); });
  logOnError(place, 20, [] { DoEvents(); });
}

void chkStartWithWindow_Click(forms::MainForm& form) {
  logOnError("chkStartWithWindow_Click of Formular frmMain_Strovia", 10, [&] {
    if (form.chkStartWithWindow.ticked()) {
      const std::string executable = programExecutable();
      if (executable.empty()) throw Error(53, "the program's own file cannot be found");
      static_cast<void>(platform::writeAutostartEntry(executable));  // false: the same entry was there
    } else {
      platform::removeAutostartEntry();
    }
  });
}

}  // namespace strovia::ui
