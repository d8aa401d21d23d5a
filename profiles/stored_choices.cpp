#include "profiles/stored_choices.h"

#include <optional>
#include <vector>

#include "common/ini_file.h"
#include "common/number_text.h"
#include "forms/main_form.h"
#include "platform/controls/controls.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"

namespace strovia::profiles {
namespace {

constexpr const char* kSettingsSection = "Settings";

enum class Range { ListPosition, OptionGroup, WholeNumber, TwoStates };

struct StoredChoice {
  const char* name;  // the key, or for an option group the group's control name
  Range range;
  bool (*applies)(const forms::MainForm& form);
};

bool always(const forms::MainForm&) { return true; }
bool ageCleanUpTicked(const forms::MainForm& form) { return form.chkDeleteArchive.ticked(); }

const StoredChoice kStoredChoices[] = {
    {"cmbBackupTypesListIndex", Range::ListPosition, always},
    {"optBuMode", Range::OptionGroup, always},
    {"optArchive", Range::OptionGroup, always},
    {"txtDeleteArchive", Range::WholeNumber, ageCleanUpTicked},
    {"chkEncrypt", Range::TwoStates, always},
    {"chkDrive", Range::TwoStates, always},
    {"chkFTP", Range::TwoStates, always},
    {"chkUseCDRecorder", Range::TwoStates, always},
};

template <class Number>
std::optional<Number> numberOf(const std::string& text, Number (*convert)(std::string_view)) {
  try {
    return convert(text);
  } catch (...) {
    return std::nullopt;
  }
}

class ChoiceCheck {
 public:
  ChoiceCheck(forms::MainForm& form, clsINI& ini) : form_(form), ini_(ini) {}

  std::string problem(const StoredChoice& choice) {
    switch (choice.range) {
      case Range::ListPosition:
        return listPositionProblem(*findProfileKey(choice.name));
      case Range::OptionGroup:
        return optionGroupProblem(choice.name);
      case Range::WholeNumber: {
        const ProfileKey& key = *findProfileKey(choice.name);
        const std::string text = stored(key);
        if (numberOf<std::int32_t>(text, textToLong)) return {};
        return shown(key, text) + " is not a whole number";
      }
      case Range::TwoStates: {
        const ProfileKey& key = *findProfileKey(choice.name);
        const std::string text = stored(key);
        const auto value = numberOf<std::int16_t>(text, textToInteger);
        if (value && (*value == 0 || *value == 1)) return {};
        return shown(key, text) + " is neither 0 nor 1";
      }
    }
    return {};
  }

 private:
  // The value the loader takes: the stored text, or the default for a missing or empty one.
  std::string stored(const ProfileKey& key) { return ini_.GetKeyValue(kSettingsSection, key.key, defaultText(key)); }
  static std::string shown(const ProfileKey& key, const std::string& text) { return std::string(key.key) + "=" + text; }

  std::string listPositionProblem(const ProfileKey& key) {
    const auto* list = dynamic_cast<const controls::ListControl*>(form_.findControl(key.control, key.index));
    const int count = list ? list->ListCount() : 0;
    const std::string text = stored(key);
    const auto position = numberOf<std::int16_t>(text, textToInteger);
    if (position && *position >= 0 && *position < count) return {};
    return shown(key, text) + " names no entry of the list (0 to " + std::to_string(count - 1) + ")";
  }

  std::string optionGroupProblem(const std::string& group) {
    std::vector<std::string> names;
    bool chosen = false;
    for (const ProfileKey& key : profileKeys()) {
      if (group != key.control) continue;
      names.push_back(key.key);
      const std::string text = stored(key);
      const auto value = numberOf<std::int16_t>(text, textToInteger);
      if (!value) return shown(key, text) + " is not a whole number";
      chosen = chosen || *value != 0;
    }
    if (chosen) return {};
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return "none of " + list + " is chosen";
  }

  forms::MainForm& form_;
  clsINI& ini_;
};

}  // namespace

std::string unusableStoredChoice(forms::MainForm& form) {
  clsINI ini;
  try {
    ini.INIFile(profileFile(currentProfileName(form)));
    ChoiceCheck check(form, ini);
    for (const StoredChoice& choice : kStoredChoices) {
      if (!choice.applies(form)) continue;
      if (std::string problem = check.problem(choice); !problem.empty()) return problem;
    }
  } catch (const std::exception& error) {
    return std::string("the profile file cannot be read: ") + error.what();
  }
  return {};
}

}  // namespace strovia::profiles
