#pragma once
// The per-user application-settings store: text values addressed by an application name, a
// section and a key, read with a default. The program only reads it (the language name, the
// profile index, the restore window's start values); a user or an administrator puts values there
// by hand, and they are honoured at the next start.
//
// File $XDG_CONFIG_HOME/strovia/app-settings.ini, one section per application and section name
// joined by "\", keys and section names compared ignoring case, blanks around keys and values
// dropped:
//   [QVZ\Strovia\BOB\Settings]
//   Language=english
//   ProfileIndex=0

#include <filesystem>
#include <string>

namespace strovia::platform {

std::filesystem::path appSettingsFile();

// The value of `key` in section `appName` + "\" + `section`, or `defaultValue` when the file, the
// section or the key is missing or the file cannot be read.
std::string getAppSetting(const std::string& appName, const std::string& section, const std::string& key,
                          const std::string& defaultValue);

}  // namespace strovia::platform
