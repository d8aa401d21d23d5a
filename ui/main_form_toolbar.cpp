// The main window's commands: the toolbar by button key, its drop-down help menu, the menus of the
// notification icon, the exit sequence, the logo's link and the schedule tab's refresh timer.
//
// Toolbar, menu, exit and focus handlers skip a failing statement without a report and go on.

#include "common/feature_notices.h"
#include "common/file_operations.h"
#include "common/handler_steps.h"
#include "common/help.h"
#include "common/language.h"
#include "common/open_or_explain.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/shared_folders.h"
#include "common/system_info.h"
#include "common/text_ids.h"
#include "common/waits.h"
#include "forms/main_form.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/web_fetch.h"
#include "profiles/profile_name.h"
#include "ui/maker_pages.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace strovia::forms {

using namespace controls;
using namespace platform;

namespace {

constexpr const char* kMenuPlace = "tbTools_ButtonMenuClick of Formular frmMain_Strovia";

bool sameKey(std::string_view a, std::string_view b) {
  return lowerAscii(a) == lowerAscii(b);
}


// A page the desktop cannot open is named in a box with how to open it.
void openPage(const std::string& address, const char* place) { static_cast<void>(openOrExplain(address, place, 1)); }

}  // namespace

void MainForm::tbTools_ButtonClick(ToolbarButton& button) {
  const std::string& key = button.Key();
  if (sameKey(key, "Exit")) {
    skipOnError([&] { mnuExit_Click(); });
  } else if (sameKey(key, "Start")) {
    skipOnError([&] { cmdBackUpNow(); });
  } else if (sameKey(key, "Stop")) {
    skipOnError([&] { cmdCancelBackUp_Click(); });
  } else if (sameKey(key, "SaveAs")) {
    saveProfileAs();
  } else if (sameKey(key, "New")) {
    g_WizardMode = WizardMode::NewProfile;
    showChildWindow(openWizard);
  } else if (sameKey(key, "Delete")) {
    deleteCurrentProfile();
  } else if (sameKey(key, "Restore")) {
    showChildWindow(openRestoreWindow);
  } else if (sameKey(key, "Help")) {
    skipOnError([&] { QVZ_HTMLHelp::ShowHelp(1); });
  } else if (sameKey(key, "Home")) {
    skipOnError([&] { OpenHomeAndLoadNews(); });
  } else if (sameKey(key, "Update")) {
    checkForUpdate();
  } else if (sameKey(key, "Minimize")) {
    skipOnError([&] { cmdSetTray(); });
  }
}

void MainForm::tbTools_ButtonMenuClick(const ButtonMenu& menu) {
  const std::string& key = menu.Key;
  if (sameKey(key, "Product")) {
    skipOnError([&] { mnuProduct_Click(); });
  } else if (sameKey(key, "Online")) {
    skipOnError([&] { openPage(ui::maker::kOnlineHelpPage, kMenuPlace); });
  } else if (sameKey(key, "Forum")) {
    skipOnError([&] { openPage(ui::maker::forumPageOfProduct(), kMenuPlace); });
  } else if (sameKey(key, "About")) {
    skipOnError([&] { openAbout(); });
  }
}

// The modal child windows (wizard, restore window): the main window hides while one is open and
// comes back whatever the child did, normal or maximised as it was before, never minimised: with
// no task bar a minimised window seems gone. A child that is not part of the program yet opens
// nothing.
void MainForm::showChildWindow(const Seam<void()>& open) {
  if (!open) return;
  int state = vbNormal;
  skipOnError([&] { state = WindowState() == vbMaximized ? vbMaximized : vbNormal; });
  skipOnError([&] { Hide(); });
  skipOnError([&] { open(); });
  skipOnError([&] { setWindowState(state); });
  skipOnError([&] { Show(vbModeless); });
}

void MainForm::saveProfileAs() {
  std::string name;
  skipOnError([&] {
    txtProfile.setText(InputBox(langText(kTextSaveProfileAs), langText(kTextSaveProfileTitle), cmbProfiles.Text()));
    name = txtProfile.Text();
  });
  if (profiles::refusedNewProfileName(name, false)) {
    skipOnError([&] {
      MsgBox(langText(kTextProfileNameNotUsable) + "\r\n" + langText(kTextProfileNameCharacters), vbExclamation,
             langText(kTextInfoTitle));
    });
    skipOnError([&] { MsgBox(langText(kTextProfileNotSaved), vbExclamation, langText(kTextInfoTitle)); });
    return;
  }
  skipOnError([&] { cmdSaveProfile(); });
}

void MainForm::deleteCurrentProfile() {
  std::string name;
  skipOnError([&] { name = cmbProfiles.Text(); });
  if (lowerAscii(trimBlanks(name)) == "standard") {
    skipOnError([&] { MsgBox(langText(kTextStandardProfileKept), vbInformation, langText(kTextInfoTitle)); });
    return;
  }
  if (cmbProfiles.ListIndex() < 0) {
    skipOnError([&] { MsgBox(langText(kTextChooseProfileToDelete), vbInformation, langText(kTextInfoTitle)); });
    return;
  }
  int answer = vbNo;
  skipOnError([&] {
    answer = MsgBox(langText(kTextReallyDeleteProfile), vbYesNo | vbExclamation, langText(kTextDeleteProfileTitle));
  });
  if (answer != vbYes) return;
  std::string refusal;
  skipOnError([&] {
    const std::string base =
        QVZ_File_Dir::sFixDirString(QVZ_File_Dir::sFixDirString(programFolder()) + "profiles/" + g_UserName) + name;
    const std::string profileFile = base + ".pfl";
    if (!QVZ_File_Dir::FileExists(profileFile)) return;
    // Kept as ".bak": one rename, which replaces an older ".bak", so the profile's file is never
    // removed any other way. A profile whose file stays would come back at the next start, so it
    // stays in the list and the user is told why.
    if (std::rename(profileFile.c_str(), (base + ".bak").c_str()) == 0) return;
    refusal = "The profile file " + profileFile + " cannot be renamed to " + base + ".bak (" +
              std::error_code(errno, std::generic_category()).message() + "): the profile was not deleted.";
  });
  if (!refusal.empty()) {
    skipOnError([&] { MsgBox(refusal, vbCritical, langText(kTextErrorTitle)); });
    return;
  }
  skipOnError([&] { cmbProfiles.RemoveItem(cmbProfiles.ListIndex()); });
  skipOnError([&] { cmbProfiles.setText(cmbProfiles.List(0)); });
  skipOnError([&] { loadSettings(); });
}

void MainForm::checkForUpdate() {
  bool frame7Visible = true;
  skipOnError([&] { frame7Visible = Frame7.Visible(); });
  skipOnError([&] { Frame7.setVisible(false); });
  skipOnError([&] { setMousePointer(vbHourglass); });
  skipOnError([&] { tbTools.Buttons("Update").setEnabled(false); });
  skipOnError([&] { Animation1.Open(commonFolder() + "/avi/update_app.AVI"); });
  skipOnError([&] { Animation1.setVisible(true); });
  skipOnError([&] { Animation1.Play(); });
  skipOnError([&] { checkNewVersion(); });
  skipOnError([&] { Animation1.setVisible(false); });
  skipOnError([&] { Animation1.Stop(); });
  skipOnError([&] { tbTools.Buttons("Update").setEnabled(true); });
  skipOnError([&] { Frame7.setVisible(frame7Visible); });
  skipOnError([&] { setMousePointer(vbDefault); });
}

void MainForm::mnuExit_Click() {
  if (runInProgress_) {
    // The run must not lose its window: it is asked to stop, and the exit follows when it returns.
    exitPending_ = true;
    skipOnError([&] { cmdCancelBackUp_Click(); });
    return;
  }
  // A second Exit while the goodbye is spoken (the wait lets clicks through) does nothing.
  if (exiting_) return;
  exiting_ = true;
  // An update check under way ends at once instead of holding the ending program for its time-outs.
  skipOnError([&] { platform::cancelWebFetches(); });
  skipOnError([&] { Animation1.Stop(); });
  skipOnError([&] { Animation2.Stop(); });
  bool sayGoodbye = false;
  skipOnError([&] { sayGoodbye = chkSound.Value() == vbChecked && g_HasSound; });
  if (sayGoodbye) {
    skipOnError([&] { speak(langText(kTextGoodbye)); });
    skipOnError([&] { QVZ_Time::Wait(3); });
  }
  skipOnError([&] { Unload(vbFormCode); });
  skipOnError([&] { endProgram(); });
  exiting_ = false;
}

void MainForm::mnuExit1_Click() { skipOnError([&] { mnuExit_Click(); }); }

void MainForm::mnuHelp_Click() {
  skipOnError([&] { openPage(ui::maker::kOnlineHelpPage, "mnuHelp_Click of Formular frmMain_Strovia"); });
}

void MainForm::mnuHelp1_Click() { skipOnError([&] { mnuHelp_Click(); }); }

void MainForm::mnuProduct_Click() {
  skipOnError([&] { openPage(ui::maker::kProductPage, "mnuProduct_Click of Formular frmMain_Strovia"); });
}

void MainForm::mnuAbout_Click() { skipOnError([&] { openAbout(); }); }

void MainForm::mnuShow_Click() {
  const std::string place = "mnuShow_Click of Formular frmMain_Strovia";
  logOnError(place, 1, [&] { removeTrayIcon(); });
  logOnError(place, 4, [&] { pumpEventsNow(); });
  logOnError(place, 4, [&] { Show(vbModeless); });
  logOnError(place, 4, [&] { pumpEventsNow(); });
}

void MainForm::AniGIF1_click() {
  logOnError("AniGIF1_click of Formular fMainForm", 1, [&] {
    const std::string linkFile = QVZ_File_Dir::sFixDirString(programFolder()) + "link.txt";
    std::string address = ui::maker::kHomePage;
    if (QVZ_File_Dir::FileExists(linkFile)) {
      // The file's line end (an editor always writes one) is no part of the address.
      address = QVZ_File_Dir::ReadFileText(linkFile);
      while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
      address = trimBlanks(address);
    }
    openPage(address, "AniGIF1_click of Formular fMainForm");
  });
  pumpEventsNow();
}

void MainForm::SSTab2_GotFocus() {
  skipOnError([&] { RefreshList(); });
  skipOnError([&] {
    TimerRT.setInterval(5000);
    TimerRT.setEnabled(true);
  });
}

void MainForm::SSTab2_LostFocus() { skipOnError([&] { TimerRT.setEnabled(false); }); }

void MainForm::SSTab1_Click(int previousTab) {
  const int shown = SSTab1.Tab();
  if (shown == previousTab) return;
  if (shown == kTabSchedule) SSTab2_GotFocus();
  if (previousTab == kTabSchedule) SSTab2_LostFocus();
}

}  // namespace strovia::forms
