/*
 * Checks the current profile's stored values before an unattended run. unusableStoredChoice walks
 * the key table in table order, skips each key that runGoesBy says the run does not use, and
 * returns the first text that StoredValues::problem gives. recorderNotAvailable compares the
 * stored recorder tick with the window's box. Both read the profile file fresh through
 * withProfileFile, which turns a std::exception (an unreadable file, a missing control) into a
 * message. StoredValues reads each key with its default, so a missing or empty value is checked as
 * that default.
 */
#include "profiles/stored_choices.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "common/number_text.h"
#include "forms/main_form.h"
#include "platform/controls/controls.h"
#include "profiles/number_readings.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"
#include "profiles/profile_values.h"

namespace strovia::profiles {
namespace {

constexpr const char* kSettingsSection = "Settings";

// Whether the run of `form` goes by a value of the rule `use`: the window's controls hold what the
// run reads.
bool runGoesBy(RunUse use, forms::MainForm& form) {
  const bool zip = form.optBuMode(forms::kModeZip).Value();
  const bool fileCopy = form.optBuMode(forms::kModeFileCopy).Value();
  // Walk covers zip and file copy only, so in "File sync" no filter, recorder or walk key is
  // checked.
  const bool walk = zip || fileCopy;
  const bool filters = walk && form.chkUsingFilters.ticked();
  const bool specialBackups = zip && form.Frame14.Visible();
  switch (use) {
    case RunUse::Never:
      return false;
    case RunUse::Always:
      return true;
    case RunUse::Walk:
      return walk;
    case RunUse::Zip:
      return zip;
    case RunUse::FileCopy:
      return fileCopy;
    case RunUse::FileSync:
      return form.optBuMode(forms::kModeFileSync).Value();
    case RunUse::Filters:
      return filters;
    case RunUse::DateFilter:
      return filters && (form.chkExclOldFiles.ticked() || form.chkExclYoungFiles.ticked());
    case RunUse::DayFilter:
      return filters && form.chkExclYoungDayFiles.ticked();
    case RunUse::AgeCleanUp:
      return zip && form.chkDeleteArchive.ticked();
    case RunUse::SpecialBackups:
      return specialBackups;
    case RunUse::RegistryExport:
      return specialBackups && form.chkInclRegistry.ticked();
    case RunUse::Recorder:
      return walk && form.chkUseCDRecorder.ticked();
  }
  // Reached only when `use` holds a value outside the enum's named cases.
  return false;
}

// Any exception the converter throws, for text that is no number or is out of the type's range,
// becomes nullopt, so callers treat both alike.
template <class Number>
std::optional<Number> numberOf(const std::string& text, Number (*convert)(std::string_view)) {
  try {
    return convert(text);
  } catch (...) {
    return std::nullopt;
  }
}

class StoredValues {
 public:
  StoredValues(forms::MainForm& form, clsINI& ini) : form_(form), ini_(ini) {}

  // The value the loader takes: the stored text, or the default for a missing or empty one.
  std::string stored(const ProfileKey& key) { return ini_.GetKeyValue(kSettingsSection, key.key, defaultText(key)); }

  std::string problem(const ProfileKey& key) {
    const std::string text = stored(key);
    switch (key.kind) {
      case KeyKind::Check: {
        const auto value = numberOf<std::int16_t>(text, textToInteger);
        // A greyed "2" is refused here, as is any text that reads as no 16-bit integer.
        if (value && (*value == 0 || *value == 1)) return {};
        return shown(key, text) + " is neither 0 nor 1";
      }
      case KeyKind::Option:
        return optionGroupProblem(key);
      case KeyKind::Position:
        return listPositionProblem(key, text, false);
      case KeyKind::Index:
        return listPositionProblem(key, text, true);
      case KeyKind::Slider: {
        const auto& slider = control<controls::Slider>(key);
        const auto value = numberOf<std::int32_t>(text, textToLong);
        if (value && *value >= slider.Min() && *value <= slider.Max()) return {};
        return shown(key, text) + " is not a whole number from " + std::to_string(slider.Min()) + " to " +
               std::to_string(slider.Max());
      }
      case KeyKind::Date:
        try {
          // The parsed date is discarded; only whether pickerDate throws decides.
          static_cast<void>(pickerDate(text));
          return {};
        } catch (...) {
          return shown(key, text) + " is no date";
        }
      case KeyKind::Text: {
        const std::string why = unusableNumber(key.key, text);
        // An empty reason from unusableNumber means the number is usable and is returned as no
        // problem.
        return why.empty() ? why : shown(key, text) + " " + why;
      }
    }
    // Reached only for a kind outside the listed cases.
    return {};
  }

 private:
  static std::string shown(const ProfileKey& key, const std::string& text) { return std::string(key.key) + "=" + text; }

  template <class Control>
  Control& control(const ProfileKey& key) {
    // The cast is null when the window has no control of that name and index or it has another
    // type; the thrown runtime_error reaches withProfileFile.
    auto* typed = dynamic_cast<Control*>(form_.findControl(key.control, key.index));
    if (!typed) throw std::runtime_error(std::string("the window has no control ") + key.control + " for " + key.key);
    return *typed;
  }

  // A list position names an entry of the key's list; the CD recorder's positions may also be -1.
  std::string listPositionProblem(const ProfileKey& key, const std::string& text, bool noneAllowed) {
    const int count = control<controls::ListControl>(key).ListCount();
    const auto position = numberOf<std::int16_t>(text, textToInteger);
    // For a list of 3 entries, 0 to 2 pass, and -1 also passes for the recorder; "5" gives "key=5
    // names no entry of the list (0 to 2, or -1)".
    if (position && *position >= (noneAllowed ? -1 : 0) && *position < count) return {};
    return shown(key, text) + " names no entry of the list (0 to " + std::to_string(count - 1) +
           (noneAllowed ? ", or -1)" : ")");
  }

  // The keys of the group of `key`'s button, in table order.
  std::vector<const ProfileKey*> groupOf(const ProfileKey& key) {
    const controls::OptionGroup& group = control<controls::OptionButton>(key).group();
    std::vector<const ProfileKey*> keys;
    for (const ProfileKey& other : profileKeys()) {
      // Buttons are matched by the identity of their group object, and every Option key's control
      // is looked up, so any missing button throws.
      if (other.kind == KeyKind::Option && &control<controls::OptionButton>(other).group() == &group)
        keys.push_back(&other);
    }
    return keys;
  }

  // A group is checked once, at its first key: every value a whole number, exactly one chosen.
  std::string optionGroupProblem(const ProfileKey& key) {
    const std::vector<const ProfileKey*> group = groupOf(key);
    // The key's own button is always in its group, so front() exists; only the first key reports,
    // and the group's problem appears once.
    if (group.front() != &key) return {};
    std::string names;
    std::string chosen;
    int chosenCount = 0;
    for (const ProfileKey* button : group) {
      names += (names.empty() ? "" : ", ") + std::string(button->key);
      const std::string text = stored(*button);
      const auto value = numberOf<std::int16_t>(text, textToInteger);
      // A non-number ends the check at once, before the choices are counted.
      if (!value) return shown(*button, text) + " is not a whole number";
      // Any nonzero whole number counts as chosen: stored values 0, -1, 1 give two choices and the
      // "only one" text.
      if (*value == 0) continue;
      ++chosenCount;
      chosen += (chosen.empty() ? "" : ", ") + shown(*button, text);
    }
    if (chosenCount == 0) return "none of " + names + " is chosen";
    if (chosenCount > 1) return chosen + ": only one of " + names + " may be chosen";
    return {};
  }

  forms::MainForm& form_;
  clsINI& ini_;
};

// Runs `check` on the current profile's file; a file that cannot be read gives a text that says so.
template <class Check>
std::string withProfileFile(forms::MainForm& form, Check&& check) {
  // A new reader for each call, so the check sees the file as it is now.
  clsINI ini;
  try {
    ini.INIFile(profileFile(currentProfileName(form)));
    StoredValues values(form, ini);
    return check(values);
  } catch (const std::exception& error) {
    return std::string("the profile file cannot be read: ") + error.what();
  }
}

}  // namespace

std::string unusableStoredChoice(forms::MainForm& form) {
  return withProfileFile(form, [&](StoredValues& values) -> std::string {
    for (const ProfileKey& key : profileKeys()) {
      // The first problem in table order is the one reported.
      if (!runGoesBy(key.runUse, form)) continue;
      if (std::string problem = values.problem(key); !problem.empty()) return problem;
    }
    return {};
  });
}

std::string recorderNotAvailable(forms::MainForm& form) {
  const ProfileKey& recorder = *findProfileKey("chkUseCDRecorder");
  // A ticked box means loading found the recorder; the file is read only when the box is unticked
  // and the run uses the recorder.
  if (form.chkUseCDRecorder.ticked() || !runGoesBy(recorder.runUse, form)) return {};
  return withProfileFile(form, [&](StoredValues& values) -> std::string {
    const std::string ticked = values.stored(recorder);
    // An unreadable or missing number compares unequal to 1, so only a stored 1 is reported.
    if (numberOf<std::int16_t>(ticked, textToInteger) != std::int16_t{1}) return {};
    const ProfileKey& position = *findProfileKey("cboDevices");
    return std::string(recorder.key) + "=" + ticked + ", " + position.key + "=" + values.stored(position);
  });
}

}  // namespace strovia::profiles
