#pragma once
// The profile list of the main window (cmbProfiles): its entries are the user's profiles, "Standard"
// first, each name once ignoring case; its text names the current profile.

#include <string>
#include <vector>

namespace strovia::forms {
class MainForm;
}

namespace strovia::profiles {

inline constexpr const char* kStandardProfile = "Standard";

// The names of the profile files in the user's profile folder ("name.pfl" gives "name"), sorted by
// name. Files whose name leaves no profile name (".pfl" alone) or an invalid one are passed over.
std::vector<std::string> profileFileNames();

// The profile list's text made fit to name the current profile: a blank text becomes "Standard",
// and a text that equals an entry ignoring case takes that entry's spelling (so "daily" opens and
// saves the listed "Daily" instead of a second file that no list shows). Returns the text.
std::string normalizeProfileText(forms::MainForm& form);
// normalizeProfileText, and then the check that the name can name a file in the user's profile
// folder (profiles/profile_name.h); throws strovia::Error 52 "Bad file name or number" when not.
std::string currentProfileName(forms::MainForm& form);

}  // namespace strovia::profiles
