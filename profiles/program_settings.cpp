// The per-user settings file's keys and their writer, A_Strovia_Sub.Save_Settings. Every save of
// the program goes through Save_Settings, which ends by saving the current profile.

#include "profiles/program_settings.h"

#include <optional>
#include <string_view>

#include "common/error_log.h"
#include "common/handler_steps.h"
#include "common/ini_file.h"
#include "common/program_values.h"
#include "forms/main_form.h"
#include "platform/controls/controls.h"
#include "platform/controls/property_errors.h"
#include "platform/special_folders.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"

namespace strovia::profiles {
namespace {

// Every step of Save_Settings is logged under this place name.
constexpr const char* kProgramSettingsPlace = "Save_Settings of Modul A_Strovia_Sub";

// The value of a key as the window holds it.
std::string currentValue(const SettingsKey& key, forms::MainForm& form) {
  const std::string name = key.key;
  switch (key.kind) {
    case SettingKind::Placement:
      // The first three placement keys are named here; any other placement key reads the height.
      if (name == "MainLeft") return std::to_string(form.Left());
      if (name == "MainTop") return std::to_string(form.Top());
      if (name == "MainWidth") return std::to_string(form.Width());
      return std::to_string(form.Height());
    case SettingKind::Current:
      // Besides reading the value, this rewrites the list's text to the listed spelling, or to
      // "Standard" when it is blank.
      return normalizeProfileText(form);
    case SettingKind::Check:
      // A missing control or one of another type falls through to throwElementNotFound, which the
      // caller's step logs.
      if (auto* box = dynamic_cast<controls::CheckBox*>(form.findControl(name))) return std::to_string(box->Value());
      break;
    case SettingKind::Text:
      if (auto* box = dynamic_cast<controls::TextBox*>(form.findControl(name))) return box->Text();
      break;
  }
  controls::throwElementNotFound();
}

}  // namespace

const std::vector<SettingsKey>& settingsKeys() {
  // The number in each row is the step that logOnError reports for that key; the keys are written
  // in this order.
  static const std::vector<SettingsKey> keys = {
      {"MainLeft", SettingKind::Placement, 70},        {"MainTop", SettingKind::Placement, 80},
      {"MainWidth", SettingKind::Placement, 90},       {"MainHeight", SettingKind::Placement, 100},
      {"ProfileText", SettingKind::Current, 180},      {"chkProfileStandard", SettingKind::Check, 190},
      {"chkStartWithWindow", SettingKind::Check, 200}, {"chkSystray", SettingKind::Check, 210},
      {"chkWinOnTop", SettingKind::Check, 220},        {"chkSound", SettingKind::Check, 230},
      {"chkErrorLogEmail", SettingKind::Check, 240},   {"chkErrMsgBox", SettingKind::Check, 250},
      {"txtFTPserver", SettingKind::Text, 260},        {"txtFTPuser", SettingKind::Text, 270},
      {"txtFTPpassword", SettingKind::Text, 280},      {"txtFTPrestoreDir", SettingKind::Text, 290},
      {"txtFTPProxy", SettingKind::Text, 300},         {"txtFTPport", SettingKind::Text, 310},
      {"chkProxy", SettingKind::Check, 320},
  };
  return keys;
}

// Defaults by key: the remaining "chk" keys give "0", the remaining text keys an empty text, and
// the restore folder is "backup/temp" under the home folder.
std::string settingsDefault(const std::string& key) {
  if (key == "MainLeft" || key == "MainTop") return "1000";
  if (key == "MainWidth") return "9730";
  if (key == "MainHeight") return "7785";
  if (key == "ProfileText") return "Standard";
  if (key == "chkSound" || key == "chkErrorLogEmail") return "1";
  if (key == "txtFTPserver") return kFtpServerPlaceholder;
  if (key == "txtFTPrestoreDir") return platform::homeFolderPath() + "/backup/temp";
  if (key == "txtFTPport") return "21";
  // rfind at position 0 tests only whether the key starts with "chk".
  if (key.rfind("chk", 0) == 0) return "0";
  return {};
}

}  // namespace strovia::profiles

namespace A_Strovia_Sub {

void Save_Settings() {
  using namespace strovia::profiles;
  strovia::forms::MainForm* form = nullptr;
  std::optional<clsINI::FileEdit> edit;
  const auto step = [](long number, auto&& statement) { strovia::logOnError(kProgramSettingsPlace, number, statement); };
  step(20, [&] {
    form = &fMainForm();
    g_ProfilesDir = profilesFolder();
  });
  // If step 20 fails, the form is still null and no later step could reach the window, so the save
  // stops here.
  if (!form) return;
  // With `false`, only the profiles folder is made sure of; saveProfile is left to deal with the
  // user's folder.
  step(30, [&] { createProfileFolders(false); });
  step(40, [&] {
    form->INI.INIFile(settingsFile());
    // If opening the file fails, `edit` stays empty and every key write below is skipped, while
    // the profile is still saved.
    edit.emplace(form->INI.EditFile());
  });
  bool minimized = false;
  // If reading the state fails, `minimized` stays false and the placement is written.
  step(60, [&] { minimized = form->WindowState() == strovia::controls::vbMinimized; });
  for (const SettingsKey& key : settingsKeys()) {
    // A minimized window leaves the stored placement as it was.
    if (key.kind == SettingKind::Placement && minimized) continue;
    // Without a sound output the box shows unticked, but the user's choice is kept for a start on
    // which the sound is back (a headset plugged in, the sound server running again).
    if (std::string_view(key.key) == "chkSound" && !g_HasSound) continue;
    step(key.saveStep, [&] {
      const std::string value = currentValue(key, *form);
      if (edit) edit->CreateKeyValue(kSettingsSection, key.key, value);
    });
  }
  step(325, [&] {
    // The file is committed once, after all the keys have been set.
    if (edit) edit->Commit();
  });
  // The profile is saved last and in its own step, so a failure in the settings file does not stop
  // it.
  step(330, [&] { saveProfile(); });
}

}  // namespace A_Strovia_Sub
