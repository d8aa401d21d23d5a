// A_Strovia_Sub.Load_Settings: fills the main window from the stored data: the per-user program
// settings, the installed languages, the user's profiles, the current profile with its mask tables
// and statistics, and the CD recorder panel; it also removes old work files from the temporary
// folder (under its run lock). While it runs the window is busy: news text, hourglass, animation,
// tabs and toolbar off.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/handler_steps.h"
#include "common/ini_file.h"
#include "common/language.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "common/shared_folders.h"
#include "common/temp_folder_guard.h"
#include "common/temp_folder_lock.h"
#include "common/text_ids.h"
#include "forms/main_form.h"
#include "platform/base/text.h"
#include "platform/controls/controls.h"
#include "platform/event_pump.h"
#include "platform/instance_lock.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"
#include "profiles/program_settings.h"

namespace strovia::profiles {
namespace {

constexpr const char* kLoadSettingsPlace = "Load_Settings of Modul A_Strovia_Sub";
constexpr const char* kTreeSection = "SourceFoldersFiles";

// The language files' base names ("english.lng" gives "english") of the user's and the shipped
// language folder, sorted, each once.
std::vector<std::string> languageNames() {
  std::vector<std::string> names;
  for (const std::string& folder : languageFolders()) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (file.size() > 4 && endsWith(file, ".lng")) names.push_back(file.substr(0, file.size() - 4));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The ticked folders and files of the current profile's folder tree (values 2, 3 and 4 of the
// section [SourceFoldersFiles]), which the temporary folder must keep clear of.
std::vector<std::string> tickedSources(clsINI& ini) {
  std::vector<std::string> sources;
  for (const std::string& path : splitNameList(ini.GetKeysInSection(kTreeSection))) {
    try {
      const int state = textToInteger(ini.GetKeyValue(kTreeSection, path, "0"));
      if (state >= 2 && state <= 4) sources.push_back(path);
    } catch (...) {
      sources.push_back(path);  // an unreadable mark: keep clear of the path all the same
    }
  }
  return sources;
}

class SettingsLoader {
 public:
  explicit SettingsLoader(forms::MainForm& form) : form_(form) {}

  void run() {
    step(20, [&] { form_.RtbNews1.setText(langText(kTextLoadingSettings)); });
    step(30, [&] { form_.TimerRT.setEnabled(false); });
    step(40, [&] { form_.setMousePointer(controls::vbHourglass); });
    step(50, [&] { form_.Frame7.setVisible(false); });
    step(60, [&] { form_.Animation1.Open(commonFolder() + "/avi/findcomp.AVI"); });
    step(70, [&] { form_.Animation1.setVisible(true); });
    step(80, [&] { form_.Animation1.Play(); });
    step(90, [&] { form_.SSTab1.setTab(forms::kTabSources); });
    step(100, [&] { form_.SSTab1.setEnabled(false); });
    step(110, [&] { form_.tbTools.setEnabled(false); });
    step(120, [&] { form_.Refresh(); });
    step(130, [&] { g_ProfilesDir = profilesFolder(); });
    step(140, [&] { createProfileFolders(false); });
    step(150, [&] { form_.INI.INIFile(settingsFile()); });

    readSound();
    readLanguages();

    long number = 310;
    for (controls::TextBox* box : {&form_.txtFTPserver, &form_.txtFTPuser, &form_.txtFTPpassword,
                                   &form_.txtFTPrestoreDir, &form_.txtFTPProxy, &form_.txtFTPport}) {
      step(number, [&] { box->setText(setting(box->Name())); });
      number += 10;
    }
    for (controls::CheckBox* box :
         {&form_.chkProxy, &form_.chkSystray, &form_.chkStartWithWindow, &form_.chkWinOnTop}) {
      step(number, [&] { box->setValue(textToInteger(setting(box->Name()))); });
      number += 10;
    }

    readProfileList();
    step(480, [] { A_Strovia_Sub::loadProfile(); });
    step(490, [&] { form_.SSTab1.setTab(forms::kTabBackup); });
    step(500, [] { platform::pumpEventsNow(); });
    step(510, [] { A_Strovia_Sub::read_Backup_Statistic(); });
    step(520, [&] { controls::raise(form_.chkUseCDRecorder.Click); });
    removeOldWorkFiles();
    step(550, [&] { form_.setMousePointer(controls::vbDefault); });
    step(560, [&] { form_.Animation1.Stop(); });
    step(570, [&] { form_.Animation1.Close(); });
    step(580, [&] { form_.Animation1.setVisible(false); });
    // In "File sync" mode the mode's handler keeps the backup-type frame hidden.
    step(590, [&] {
      if (!form_.optBuMode(forms::kModeFileSync).Value()) form_.Frame7.setVisible(true);
    });
    step(600, [&] { form_.SSTab1.setEnabled(true); });
    step(610, [&] { form_.tbTools.setEnabled(true); });
    step(620, [&] { form_.RtbNews1.setText(langText(kTextProgramReady)); });
  }

 private:
  // Runs one step; a failure is reported with the last listed name and the list's count, and
  // loading goes on with the next step, so the window always leaves its busy state.
  template <class Statement>
  void step(long number, Statement&& statement) {
    if (logOnError(kLoadSettingsPlace, number, std::forward<Statement>(statement))) return;
    try {
      QVZ_ErrorLog::WriteErrorDetails(lastListed_, form_.cmbProfiles.ListCount());
    } catch (...) {
      // The details only add to the failure logged above.
    }
  }

  std::string setting(const std::string& key) {
    return form_.INI.GetKeyValue(kSettingsSection, key, settingsDefault(key));
  }

  void readSound() {
    if (!g_HasSound) {
      // Without a sound output the box shows unticked; saving keeps the stored value (program_settings.cpp).
      step(200, [&] { form_.chkSound.setValue(controls::vbUnchecked); });
      return;
    }
    step(160, [&] { form_.chkSound.setValue(textToInteger(setting("chkSound"))); });
    step(170, [&] {
      if (form_.chkSound.Value() == controls::vbChecked) form_.speak(langText(kTextLoadingSettings));
    });
  }

  // The installed languages; the one in use (its name exactly, case counts) is selected.
  void readLanguages() {
    step(220, [&] { form_.cmbLanguage.Clear(); });
    std::vector<std::string> names;
    step(230, [&] { names = languageNames(); });
    for (const std::string& name : names) {
      lastListed_ = name + ".lng";
      step(240, [&] { form_.cmbLanguage.AddItem(name); });
      step(250, [&] {
        if (name == g_LanguageName) form_.cmbLanguage.setListIndex(form_.cmbLanguage.ListCount() - 1);
      });
      step(260, [] { platform::pumpEventsNow(); });
    }
  }

  // "Standard" first, then each profile file of the user's folder; names already listed stay, and
  // add_profile keeps each name once.
  void readProfileList() {
    step(410, [&] { A_Strovia_Sub::add_profile(kStandardProfile, form_.cmbProfiles.ListCount()); });
    std::vector<std::string> names;
    step(420, [&] { names = profileFileNames(); });
    for (const std::string& name : names) {
      lastListed_ = name + ".pfl";
      step(430, [&] { A_Strovia_Sub::add_profile(name, form_.cmbProfiles.ListCount()); });
      step(440, [] { platform::pumpEventsNow(); });
    }
  }

  // Old archive files that an earlier run or restore left in the temporary folder ("*_Strovia_*",
  // dated today or earlier). Only in a temporary folder that passes the run's guard: a temporary
  // folder set to the destination (or around it) would otherwise lose the real archives. And only
  // under the folder's run lock, taken without waiting and let go at once (a window left open must
  // not keep another program folder's runs from starting): while another run writes there (a
  // second program folder sharing the folder), or where the lock cannot be taken at all, nothing
  // is deleted and nothing said; that run's files are its own.
  void removeOldWorkFiles() {
    std::string temp;
    std::string refusal;
    step(530, [&] {
      temp = form_.txtPathTemp.Text();
      refusal = tempFolderRefusal(temp, form_.txtPathBackUp.Text(), tickedSources(form_.INI));
    });
    step(540, [&] {
      if (!refusal.empty() || !QVZ_File_Dir::DirExists(temp)) return;
      const auto lock = takeTempFolderLock(temp);
      if (lock->state() != platform::InstanceLock::State::Acquired) return;
      QVZ_File_Dir::DeleteFiles(QVZ_File_Dir::sFixDirString(temp) + "*_Strovia_*", 0);
    });
  }

  forms::MainForm& form_;
  std::string lastListed_;
};

}  // namespace
}  // namespace strovia::profiles

namespace A_Strovia_Sub {

void Load_Settings() {
  try {
    strovia::profiles::SettingsLoader(fMainForm()).run();
  } catch (...) {
    strovia::reportCurrentException(strovia::profiles::kLoadSettingsPlace, 0);
  }
}

}  // namespace A_Strovia_Sub
