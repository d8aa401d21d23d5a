#pragma once
// The program's entry in the desktop session's autostart list (the "Start with Windows" switch):
// the XDG autostart file $XDG_CONFIG_HOME/autostart/strovia.desktop, which a desktop session reads
// when the user logs in.
//
//   [Desktop Entry]
//   Type=Application
//   Name=Strovia
//   Exec="/opt/strovia/Strovia/strovia"

#include <filesystem>
#include <string>

namespace strovia::platform {

// $XDG_CONFIG_HOME/autostart/strovia.desktop ($HOME/.config when the variable is unset or relative).
std::filesystem::path autostartFile();

// The Exec value that starts `executable`: the path in double quotes, with `"`, `` ` ``, `$` and `\`
// escaped by a backslash and `%` written as `%%` (the Desktop Entry rules), then the key file's own
// escape of `\` applied, so a session starts exactly that file.
std::string desktopExecValue(const std::string& executable);

// Writes the entry that starts `executable`. A file that holds exactly that entry already is left
// untouched. Returns true when the file was written. Throws std::system_error on failure.
[[nodiscard]] bool writeAutostartEntry(const std::string& executable);
// Removes the entry; no entry is no error. Throws std::system_error on failure.
void removeAutostartEntry();

}  // namespace strovia::platform
