// A_Strovia_Sub.saveProfile: the values of the main window's profile controls into the current
// profile's file, whose name the profile list then holds. The whole file is built in memory and
// replaced in one step, so a failure part-way leaves the file as it was instead of half old and
// half new; the failure is reported.

#include <optional>
#include <string>

#include "common/error_log.h"
#include "common/ini_file.h"
#include "common/program_values.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "forms/main_form.h"
#include "platform/controls/controls.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_list.h"
#include "profiles/profile_name.h"
#include "profiles/profile_paths.h"
#include "profiles/profile_values.h"

namespace strovia::profiles {
namespace {

constexpr const char* kSaveProfilePlace = "saveProfile of Modul A_Strovia_Sub";
constexpr const char* kSettings = "Settings";

// The step number of a key's write in the error log.
long writeStep(const ProfileKey& key) {
  return key.writerOrder <= kSpecialFilesAfterWriterOrder ? 100 + 10 * key.writerOrder : 110 + 10 * key.writerOrder;
}
constexpr long kSpecialFilesStep = 100 + 10 * kSpecialFilesAfterWriterOrder + 5;
constexpr long kCommitStep = 900;
constexpr long kListStep = 910;

// The user-defined special files: both sections rewritten from the list, one key pair per entry,
// numbered from 0 without gaps.
void writeSpecialFiles(clsINI::FileEdit& edit, const controls::CheckList& list) {
  edit.DeleteSection("UserDefFiles");
  edit.DeleteSection("UserDefFilesSelected");
  for (int position = 0; position < list.ListCount(); ++position) {
    const std::string key = "lstUserDefinedSpecialFiles" + std::to_string(position);
    edit.CreateKeyValue("UserDefFiles", key, list.List(position));
    edit.CreateKeyValue("UserDefFilesSelected", key, list.Selected(position) ? "-1" : "0");
  }
}

}  // namespace
}  // namespace strovia::profiles

namespace A_Strovia_Sub {

void saveProfile() {
  using namespace strovia::profiles;
  long step = 10;
  strovia::forms::MainForm* saved = nullptr;
  std::string name;
  std::string file;
  try {
    strovia::forms::MainForm& form = fMainForm();
    saved = &form;
    form.profileNotSaved.clear();
    // The file named in the report of a failure before the name is checked below, for a name that
    // can name one.
    name = strovia::trimBlanks(form.cmbProfiles.Text());
    if (isValidProfileName(name)) file = profileFile(name);
    g_ProfilesDir = userProfileFolder();
    createProfileFolders(true);
    step = 20;
    name = currentProfileName(form);
    step = 30;
    file = profileFile(name);
    form.INI.INIFile(file);
    step = 40;
    clsINI::FileEdit edit = form.INI.EditFile();
    for (const ProfileKey* key : profileKeysInWriterOrder()) {
      step = writeStep(*key);
      std::string value = storedValue(*key, form);
      // The archive password stays in the file only while "Remember password" is ticked; otherwise
      // the key is kept with an empty value, so a password stored before is wiped.
      if (std::string(key->key) == "txtEncryptPassword" && !form.chkRemeberPassword.ticked()) value.clear();
      edit.CreateKeyValue(kSettings, key->key, value);
      if (key->writerOrder == kSpecialFilesAfterWriterOrder) {
        step = kSpecialFilesStep;
        writeSpecialFiles(edit, form.lstUserDefinedSpecialFiles);
      }
    }
    step = kCommitStep;
    edit.Commit();
    // A profile whose file exists is one of the list's profiles from now on (the wizard's new
    // profile gets its file at this first save).
    step = kListStep;
    add_profile(name, form.cmbProfiles.ListCount());
  } catch (...) {
    const strovia::ErrorDescription why = strovia::describeCurrentException();
    strovia::reportCurrentException(kSaveProfilePlace, step);
    // What a Save in the window tells the user (the exit's save leaves it to the error log).
    if (saved)
      saved->profileNotSaved = "The profile \"" + name + "\" was not saved" + (file.empty() ? "" : " to " + file) +
                               ": " + why.text;
  }
}

}  // namespace A_Strovia_Sub
