#pragma once
// Where the user's profiles live: the program folder, "profiles/", the user name and "/". The
// profile files and the archive-state store of the user lie in this folder. Both levels are private
// (mode 0700): profile files may hold passwords.

#include <string>

namespace strovia::profiles {

// The program folder followed by "/profiles/", g_UserName and "/" (with the trailing "/").
std::string userProfilesFolder();

// userProfilesFolder() after creating it (and "profiles/") with mode 0700 where missing; an existing
// folder is tightened to 0700. Throws std::system_error when it cannot be created.
std::string ensureUserProfilesFolder();

}  // namespace strovia::profiles
