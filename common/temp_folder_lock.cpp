/*
 * Opens an InstanceLock on kTempLockName inside the folder text as QVZ_File_Dir::sFixDirString
 * returns it.
 */
#include "common/temp_folder_lock.h"

#include "common/path_strings.h"

namespace strovia {

std::unique_ptr<platform::InstanceLock> takeTempFolderLock(const std::string& tempFolder) {
  return std::make_unique<platform::InstanceLock>(QVZ_File_Dir::sFixDirString(tempFolder) + kTempLockName);
}

}  // namespace strovia
