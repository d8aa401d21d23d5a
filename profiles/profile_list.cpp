/*
 * Reads the profile names found in the user's profile folder and keeps the main window's profile
 * list free of entries that differ only in case. profileFileNames walks the folder and keeps
 * regular files ending in ".pfl" whose stem passes isValidProfileName, then sorts them.
 * normalizeProfileText settles the list's text on a listed spelling, and currentProfileName adds
 * the name check on top of that. add_profile and cmdClearProfile_Click catch their own failures
 * and report each one under a place name and a step number.
 */
#include "profiles/profile_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/error_log.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_name.h"
#include "profiles/profile_paths.h"

namespace strovia::profiles {
namespace {

namespace fs = std::filesystem;

// The error number that currentProfileName throws for a name that cannot name a file.
constexpr long kErrBadFileName = 52;
constexpr const char* kExtension = ".pfl";

// The entry of the list that equals `name` ignoring case; -1 when there is none.
int listedPosition(const forms::MainForm& form, const std::string& name) {
  // Both sides are upper-cased, so case alone never makes a mismatch: "daily" finds the entry
  // "Daily".
  const std::string wanted = upperAscii(name);
  for (int position = 0; position < form.cmbProfiles.ListCount(); ++position) {
    if (upperAscii(form.cmbProfiles.List(position)) == wanted) return position;
  }
  return -1;
}

}  // namespace

std::vector<std::string> profileFileNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads end the walk quietly on any failure, so a missing or unreadable
  // folder gives an empty list instead of an exception.
  for (fs::directory_iterator it(userProfileFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The 4 is the length of ".pfl". A file named ".pfl" alone has size 4 and is skipped, so the
    // stem taken below is never empty.
    if (file.size() <= 4 || !endsWith(file, kExtension)) continue;
    std::error_code typeError;
    // A folder named "x.pfl" is passed over, and so is an entry whose type check fails.
    if (!it->is_regular_file(typeError)) continue;
    std::string name = file.substr(0, file.size() - 4);
    if (isValidProfileName(name)) names.push_back(std::move(name));
  }
  // std::sort compares the bytes, so upper case sorts first: "Zeta" comes before "alpha".
  std::sort(names.begin(), names.end());
  return names;
}

std::string normalizeProfileText(forms::MainForm& form) {
  // A text holding only blanks counts as blank and becomes "Standard".
  if (trimBlanks(form.cmbProfiles.Text()).empty()) form.cmbProfiles.setText(kStandardProfile);
  const int position = listedPosition(form, form.cmbProfiles.Text());
  // The text is rewritten only when the spelling differs. Example: the text "daily" with "Daily"
  // at position 2 becomes "Daily".
  if (position >= 0 && form.cmbProfiles.List(position) != form.cmbProfiles.Text())
    form.cmbProfiles.setText(form.cmbProfiles.List(position));
  return form.cmbProfiles.Text();
}

std::string currentProfileName(forms::MainForm& form) {
  const std::string name = normalizeProfileText(form);
  // The check runs on the normalized text, so a blank text is checked as "Standard".
  if (!isValidProfileName(name))
    throw Error(kErrBadFileName,
                "Bad file name or number: the profile name \"" + name + "\" cannot name a file in the profile folder");
  return name;
}

}  // namespace strovia::profiles

namespace A_Strovia_Sub {

using strovia::forms::MainForm;

void add_profile(const std::string& name, int count) {
  const std::string place = "add_profile of Modul A_Strovia_Sub";
  try {
    // A blank name is never added.
    if (strovia::trimBlanks(name).empty()) return;
    MainForm& form = fMainForm();
    const std::string wanted = strovia::upperAscii(name);
    // Only the first `count` entries are compared, so the caller decides how much of the list the
    // duplicate check covers.
    for (int position = 0; position < count; ++position) {
      if (strovia::upperAscii(form.cmbProfiles.List(position)) == wanted) return;
    }
    form.cmbProfiles.AddItem(name);
  } catch (...) {
    // Any failure is reported under step 0 and the list is left as it was.
    strovia::reportCurrentException(place, 0);
  }
}

void cmdClearProfile_Click() {
  const std::string place = "cmdClearProfile_Click of Formular frmMain_Strovia";
  try {
    fMainForm().List1.Clear();
  } catch (...) {
    strovia::reportCurrentException(place, 1);
  }
  // This is a separate try, so the text is still cleared when clearing List1 fails; each failure
  // is reported under its own step.
  try {
    fMainForm().cmbProfiles.setText("");
  } catch (...) {
    strovia::reportCurrentException(place, 2);
  }
}

}  // namespace A_Strovia_Sub
