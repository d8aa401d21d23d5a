/*
 * Builds every path of the profile store from the program folder and g_UserName, and creates the
 * store's folders. The paths are plain concatenations, so the file paths rely on the trailing "/"
 * that the folder functions return.
 */
#include "profiles/profile_paths.h"

#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/system_info.h"
#include "platform/base/config_folder.h"

namespace strovia::profiles {

std::string profilesFolder() {
  // The program folder is fixed first so that "profiles" is joined after a separator.
  return QVZ_File_Dir::sFixDirString(QVZ_File_Dir::sFixDirString(programFolder()) + "profiles");
}

std::string userProfileFolder() { return QVZ_File_Dir::sFixDirString(profilesFolder() + g_UserName); }

// The settings file lies beside the user's folder, in the profiles folder itself, and not inside
// the user's folder.
std::string settingsFile() { return profilesFolder() + g_UserName + ".pfl"; }

// The name is joined as given; nothing here checks it.
std::string profileFile(const std::string& name) { return userProfileFolder() + name + ".pfl"; }

void createProfileFolders(bool userFolder) {
  // The profiles folder is created first because the user's folder lies inside it.
  ensurePrivateFolder(QVZ_File_Dir::sParsePath(profilesFolder()));
  if (userFolder) ensurePrivateFolder(QVZ_File_Dir::sParsePath(userProfileFolder()));
}

}  // namespace strovia::profiles
