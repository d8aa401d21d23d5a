// The main window's life: loading, closing and unloading, and its idle and running states.

#include "common/file_operations.h"
#include "common/handler_steps.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/system_info.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "profiles/profile_name.h"
#include "ui/maker_pages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace strovia::forms {

using namespace controls;

namespace {

const std::string kLoadPlace = "Form_Load of Formular frmMain_Strovia";
const std::string kQueryUnloadPlace = "Form_QueryUnload of Formular frmMain_Strovia";
const std::string kUnloadPlace = "Form_Unload of Formular frmMain_Strovia";

constexpr const char* kSettings = "Settings";

// A stored window coordinate: a single-precision number of twips, held as a whole number of twips.
int twipsFromText(const std::string& text) {
  const float value = textToSingle(text);
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
    throw Error(kErrOverflow, "Overflow");
  return static_cast<int>(rounded);
}

}  // namespace

void MainForm::Form_Initialize() {
  // The help is opened from g_HelpFilePath wherever it is asked for; there is no application-wide
  // help file to set here.
}

void MainForm::Form_Load() {
  const std::string programFolderSlash = QVZ_File_Dir::sFixDirString(programFolder());
  errorlog::setDisplay(&errorDisplay);

  // The title bar's close button is not removed: the view hands it to the exit sequence
  // (Form_QueryUnload), which is the only way the program ends.

  logOnError(kLoadPlace, 2, [&] {
    const std::string logo = programFolderSlash + "logo.gif";
    if (QVZ_File_Dir::FileExists(logo)) AniGIF1.LoadFile(logo);
  });
  logOnError(kLoadPlace, 3, [&] {
    g_ProfilesDir = QVZ_File_Dir::sFixDirString(programFolderSlash + "profiles");
    const bool existed = QVZ_File_Dir::DirExists(g_ProfilesDir);
    QVZ_File_Dir::CreateDirectoryStruct(g_ProfilesDir);
    // The folder holds every user's settings (the FTP password among them): for its owner only.
    if (!existed && QVZ_File_Dir::DirExists(g_ProfilesDir)) ::chmod(g_ProfilesDir.c_str(), 0700);
  });
  logOnError(kLoadPlace, 4, [&] { INI.INIFile(QVZ_File_Dir::sFixDirString(g_ProfilesDir) + g_UserName + ".pfl"); });
  logOnError(kLoadPlace, 5, [&] { chkProxy.setValue(textToInteger(INI.GetKeyValue(kSettings, "chkProxy", "0"))); });
  logOnError(kLoadPlace, 5, [&] {
    chkProfileStandard.setValue(textToInteger(INI.GetKeyValue(kSettings, "chkProfileStandard", "0")));
  });
  logOnError(kLoadPlace, 6, [&] {
    // The profile that was current when the settings were last saved opens again (at start-up the
    // list is still empty, so an empty text must not decide for "Standard"), unless the user asked
    // to start with "Standard". The stored name comes from a file: it must name a profile file.
    if (chkProfileStandard.Value() == vbChecked) {
      cmbProfiles.setText("Standard");
      return;
    }
    const std::string name = INI.GetKeyValue(kSettings, "ProfileText", "Standard");
    if (name == "Standard") {
      if (trimBlanks(cmbProfiles.Text()).empty()) cmbProfiles.setText("Standard");
      return;
    }
    const std::string profileFile =
        QVZ_File_Dir::sFixDirString(programFolderSlash + "profiles/" + g_UserName) + name + ".pfl";
    const bool exists = profiles::isValidProfileName(name) && QVZ_File_Dir::FileExists(profileFile);
    cmbProfiles.setText(exists ? name : "Standard");
  });
  logOnError(kLoadPlace, 7, [&] { txtProfile.setText(cmbProfiles.Text()); });
  // 8. Each coordinate on its own: one that cannot be read keeps its place, the others apply.
  logOnError(kLoadPlace, 8, [&] { setLeft(twipsFromText(INI.GetKeyValue(kSettings, "MainLeft", "1000"))); });
  logOnError(kLoadPlace, 8, [&] { setTop(twipsFromText(INI.GetKeyValue(kSettings, "MainTop", "1000"))); });
  logOnError(kLoadPlace, 8, [&] { setHeight(twipsFromText(INI.GetKeyValue(kSettings, "MainHeight", "7785"))); });
  logOnError(kLoadPlace, 8, [&] { setWidth(twipsFromText(INI.GetKeyValue(kSettings, "MainWidth", "9730"))); });
  logOnError(kLoadPlace, 8, [&] {
    placeStored_ = !INI.GetKeyValue(kSettings, "MainWidth").empty() && !INI.GetKeyValue(kSettings, "MainHeight").empty();
  });
  logOnError(kLoadPlace, 9, [&] { SSTab1.setTab(kTabBackup); });
  logOnError(kLoadPlace, 10, [&] {
    // The tree starts at its top node, not opened.
    fldrView.SelectPath("", 0, false);
    if (platform::FolderNode* node = fldrView.SelectedNode()) node->setExpanded(false);
  });
  logOnError(kLoadPlace, 11, [&] { tbTools.Buttons("Start").setEnabled(true); });
  logOnError(kLoadPlace, 12, [&] { Show(vbModeless); });
  logOnError(kLoadPlace, 13, [&] {
    AniGIF1.Play();
    AniGIF1.setLoop(true);
  });
  logOnError(kLoadPlace, 14, [&] {
    RtbNews1.setText(langText(kTextProgramReady) + "\r\n\r\n" + langText(kTextWelcome) + "\r\n" +
                     langText(kTextTickAndStart) + "\r\n" + langText(kTextNewsOnTheWeb) + " - " + ui::maker::kHomePage);
  });
  logOnError(kLoadPlace, 15, [&] {
    Refresh();
    platform::pumpEventsNow();
  });
}

void MainForm::Form_QueryUnload(int& cancel, int unloadMode) {
  if (unloadMode == vbFormControlMenu) {
    // The title bar's close button: the program ends only through the exit sequence, which unloads
    // the window itself (or, during a run, once the run has returned).
    cancel = 1;
    mnuExit_Click();
    return;
  }
  logOnError(kQueryUnloadPlace, 1, [&] {
    if (!g_RunMode) saveSettings();
  });
}

void MainForm::Form_Unload(int& cancel) {
  logOnError(kUnloadPlace, 1, [&] { unloadOtherWindows(); });
  logOnError(kUnloadPlace, 2, [&] { closeRunFiles(); });
  logOnError(kUnloadPlace, 4, [&] { releaseSpeech(); });
}

void MainForm::unloadOtherWindows() {
  std::vector<controls::Window*> refused;
  for (;;) {
    // Asked afresh each time: unloading one window may unload or destroy others.
    const std::vector<controls::Window*> windows = controls::loadedWindows();
    const auto last = std::find_if(windows.rbegin(), windows.rend(), [&](controls::Window* window) {
      return window != this && std::find(refused.begin(), refused.end(), window) == refused.end();
    });
    if (last == windows.rend()) return;
    if (!(*last)->Unload(vbFormCode)) refused.push_back(*last);
  }
}

void MainForm::Form_Resize() {
  // The controls keep their places; the view's layouts look after a resized window.
}

void MainForm::showRunningState() {
  skipOnError([&] { SSTab1.setTab(kTabBackup); });
  skipOnError([&] { Frame7.setVisible(false); });
  skipOnError([&] { tbTools.Buttons("Start").setEnabled(false); });
  skipOnError([&] { tbTools.Buttons("Update").setEnabled(false); });
  skipOnError([&] { SSTab1.setEnabled(false); });
  skipOnError([&] { tbTools.Buttons("Stop").setEnabled(true); });
  skipOnError([&] { TimerRT.setEnabled(false); });
}

void MainForm::showIdleState() {
  // In "File sync" mode the mode keeps the backup-type frame hidden.
  skipOnError([&] {
    if (!optBuMode(kModeFileSync).Value()) Frame7.setVisible(true);
  });
  skipOnError([&] { tbTools.Buttons("Start").setEnabled(true); });
  skipOnError([&] { tbTools.Buttons("Update").setEnabled(true); });
  skipOnError([&] { SSTab1.setEnabled(true); });
  skipOnError([&] { tbTools.Buttons("Stop").setEnabled(false); });
}

void MainForm::cmdBackUpNow() {
  if (runInProgress_) return;
  runInProgress_ = true;
  try {
    runBackup();
  } catch (...) {
    // The run reports its own failures; nothing may escape into the toolbar.
  }
  runInProgress_ = false;
  if (exitPending_) {
    exitPending_ = false;
    mnuExit_Click();
  }
}

}  // namespace strovia::forms
