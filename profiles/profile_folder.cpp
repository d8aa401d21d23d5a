/*
 * Builds the per-user profiles path under the program folder and creates it when asked, parent
 * level first.
 */
#include "profiles/profile_folder.h"

#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/system_info.h"
#include "platform/base/config_folder.h"

namespace strovia::profiles {

std::string userProfilesFolder() {
  return QVZ_File_Dir::sFixDirString(QVZ_File_Dir::sFixDirString(programFolder()) + "profiles/" + g_UserName);
}

std::string ensureUserProfilesFolder() {
  const std::string folder = userProfilesFolder();
  ensurePrivateFolder(QVZ_File_Dir::sFixDirString(programFolder()) + "profiles");
  // The trailing "/" is cut off before the folder itself is created.
  ensurePrivateFolder(folder.substr(0, folder.size() - 1));
  return folder;
}

}  // namespace strovia::profiles
