// A_Strovia_Sub.loadProfile: the current profile's file into the main window's controls, with
// every key's default where the file has no value. Setting a control runs its handler as a user's
// change would, except for the backup mode and the backup type: their handlers arrange the window
// and are run exactly once each, for the values the profile ends with.

#include <functional>
#include <string>
#include <vector>

#include "common/error_log.h"
#include "common/handler_steps.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/program_values.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/controls/controls.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"
#include "profiles/profile_values.h"
#include "profiles/program_settings.h"

std::int16_t g_CDDeviceIndex = 0;
std::int16_t g_CDWriteSpeedIndex = 0;

namespace strovia::profiles {
namespace {

constexpr const char* kLoadProfilePlace = "loadProfile of Modul A_Strovia_Sub";
constexpr const char* kSettings = "Settings";

// Runs one step; a failure is reported under its number and loading goes on.
template <class Statement>
void step(long number, Statement&& statement) {
  logOnError(kLoadProfilePlace, number, std::forward<Statement>(statement));
}

// Clears a handler while it lives and puts it back afterwards, so that values can be set without
// running it.
template <class Handler>
class PausedHandler {
 public:
  explicit PausedHandler(Handler& slot) : slot_(slot), saved_(std::move(slot)) { slot_ = nullptr; }
  ~PausedHandler() { slot_ = std::move(saved_); }
  PausedHandler(const PausedHandler&) = delete;
  PausedHandler& operator=(const PausedHandler&) = delete;

 private:
  Handler& slot_;
  Handler saved_;
};

class ProfileLoader {
 public:
  explicit ProfileLoader(forms::MainForm& form) : form_(form) {}

  void run() {
    step(20, [&] { g_ProfilesDir = userProfileFolder(); });
    step(30, [&] { createProfileFolders(true); });
    step(40, [&] {
      try {
        currentProfileName(form_);
      } catch (...) {
        // A name that cannot name a profile file opens "Standard" instead.
        form_.cmbProfiles.setText(kStandardProfile);
        throw;
      }
    });
    // The Sources tab names the profile being loaded, however the load came about (start-up with or
    // without "/profile:", a pick in the list, the wizard, the toolbar's Delete).
    step(45, [&] { form_.txtProfile.setText(form_.cmbProfiles.Text()); });
    step(50, [&] {
      form_.INI.INIFile(profileFile(form_.cmbProfiles.Text()));
      form_.INI.GetSections();  // makes sure the file can be read (and creates it empty)
      readable_ = true;
    });

    readKey(1);
    step(70, [] { A_Strovia_Sub::load_backup_exclusions(); });
    readKey(2);
    step(90, [] { A_Strovia_Sub::load_backup_DirExclusions(); });
    readKey(3);
    step(110, [] { A_Strovia_Sub::load_backup_inclusions(); });

    // The error-report switches are program settings, read from the settings file.
    readSetting(120, form_.chkErrorLogEmail);
    readSetting(130, form_.chkErrMsgBox);

    readKey(4);
    {
      PausedHandler paused(form_.cmbBackupTypes.Click);
      readKey(5);
    }
    step(150, [&] { form_.cmbBackupTypes_Click(); });

    readKey(6);
    bool remembered = false;
    step(170, [&] { remembered = form_.chkRemeberPassword.Value() == controls::vbChecked; });
    if (remembered) {
      readKey(7);
    } else {
      // A profile that does not keep its password must not encrypt with the one that the box still
      // holds from another profile.
      step(180, [&] { form_.txtEncryptPassword.setText(""); });
    }

    {
      std::vector<std::unique_ptr<PausedHandler<std::function<void()>>>> paused;
      for (controls::OptionButton& button : form_.optBuMode)
        paused.push_back(std::make_unique<PausedHandler<std::function<void()>>>(button.Click));
      readKeys(8, 33);
    }
    step(460, [&] {
      const int mode = form_.optBuMode.chosenIndex();
      if (mode >= 0) form_.optBuMode_Click(mode);
    });

    readKeys(34, 58);
    readSpecialFiles();
    readKeys(59, 70);
    step(940, [&] { form_.Load_fldrView_Settings(); });
  }

 private:
  // Reads the key of reader position `number` into its control. A missing or empty value gives the
  // default; a value that cannot be taken as the key's kind is reported once and gives the default
  // too, so that no value of the profile shown before survives into this one.
  void readKey(int number) {
    const ProfileKey& key = profileKeys()[static_cast<std::size_t>(number - 1)];
    if (!readable_) return;
    const std::string fallback = defaultText(key);
    try {
      applyValue(key, form_, form_.INI.GetKeyValue(kSettings, key.key, fallback));
    } catch (...) {
      reportCurrentException(kLoadProfilePlace, key.readStep);
      try {
        applyValue(key, form_, fallback);
      } catch (...) {
        // The key's failure is logged above; its control keeps the value it had.
      }
    }
  }

  void readKeys(int first, int last) {
    for (int number = first; number <= last; ++number) readKey(number);
  }

  void readSetting(long number, controls::CheckBox& box) {
    const std::string key = box.Name();
    const std::string fallback = settingsDefault(key);
    try {
      box.setValue(textToInteger(form_.INI.GetKeyValue(kSettingsSection, key, fallback, settingsFile())));
    } catch (...) {
      reportCurrentException(kLoadProfilePlace, number);
      try {
        box.setValue(textToInteger(fallback));
      } catch (...) {
        // The setting's failure is logged above; the box keeps the value it had.
      }
    }
  }

  // The user-defined special files, in the order their section lists them, with their marks.
  void readSpecialFiles() {
    controls::CheckList& list = form_.lstUserDefinedSpecialFiles;
    step(750, [&] { list.Clear(); });
    if (!readable_) return;
    std::vector<std::string> names;
    step(750, [&] { names = splitNameList(form_.INI.GetKeysInSection("UserDefFiles")); });
    for (std::size_t position = 0; position < names.size(); ++position) {
      int p = -1;
      bool inserted = false;
      step(790, [&] {
        list.AddItem(form_.INI.GetKeyValue("UserDefFiles", names[position], ""));
        p = list.ListCount() - 1;
        inserted = true;
      });
      if (!inserted) continue;
      step(800, [&] {
        const std::string mark = form_.INI.GetKeyValue("UserDefFilesSelected", names[position], "0");
        list.setSelected(p, textToInteger(mark) != 0);
      });
    }
  }

  forms::MainForm& form_;
  bool readable_ = false;
};

}  // namespace
}  // namespace strovia::profiles

namespace A_Strovia_Sub {

void loadProfile() {
  try {
    strovia::profiles::ProfileLoader(fMainForm()).run();
  } catch (...) {
    strovia::reportCurrentException(strovia::profiles::kLoadProfilePlace, 0);
  }
}

}  // namespace A_Strovia_Sub
