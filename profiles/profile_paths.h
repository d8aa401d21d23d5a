#pragma once
// Where the profile store keeps its files, below the program folder:
//
//   profiles/                  the profiles folder (mode 0700)
//   profiles/<USER>.pfl        the per-user settings file (mode 0600)
//   profiles/<USER>/           the user's profile folder (mode 0700)
//   profiles/<USER>/<name>.pfl one file per profile (mode 0600)
//
// <USER> is g_UserName (the login name in upper case). The settings file holds the FTP password
// and a profile may hold the archive password, so both folders are for their owner only.

#include <string>

namespace strovia::profiles {

// The profiles folder with a trailing "/".
std::string profilesFolder();
// The user's profile folder with a trailing "/".
std::string userProfileFolder();
// The per-user settings file.
std::string settingsFile();
// The file of the profile `name` (not checked: see profileFileOf).
std::string profileFile(const std::string& name);

// Creates the profiles folder, and with `userFolder` the user's profile folder too, each with
// mode 0700. Throws std::system_error when a folder cannot be created.
void createProfileFolders(bool userFolder);

}  // namespace strovia::profiles
