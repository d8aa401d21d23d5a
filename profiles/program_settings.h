#pragma once
// The per-user program settings file (profiles/<USER>.pfl, section "Settings"): window placement,
// the current profile's name, the program-wide switches and the FTP account. One table of its keys
// for the writer (A_Strovia_Sub::Save_Settings) and the readers (the main window's loading,
// Load_Settings, loadProfile). The restore window keeps "txtFileSearch" and "chkCaseSensitive" in
// the same section (settingsFile() in profiles/profile_paths.h).

#include <string>
#include <vector>

namespace strovia::profiles {

inline constexpr const char* kSettingsSection = "Settings";
// The FTP server box's default: a name that names no real server.
inline constexpr const char* kFtpServerPlaceholder = "ftp.example.com";

enum class SettingKind {
  Placement,  // the main window's left, top, width or height in twips
  Text,       // a text box's text as typed
  Check,      // a check box's state "0", "1" or "2"
  Current,    // the profile list's text: the current profile's name
};

struct SettingsKey {
  const char* key;  // also the control's name for Text and Check keys
  SettingKind kind;
  long saveStep;  // the step number Save_Settings reports when the key cannot be written
};

// The keys in the order Save_Settings writes them.
const std::vector<SettingsKey>& settingsKeys();
// The default a reader takes for `key` when the file has no value for it; "" for other keys.
std::string settingsDefault(const std::string& key);

}  // namespace strovia::profiles
