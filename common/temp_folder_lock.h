#pragma once
// The run lock of a temporary folder: an exclusive lock (platform/instance_lock.h) on the file
// ".strovia-run.lock" in it. Two program folders may share one temporary folder, so whatever
// deletes there holds this lock meanwhile: a run for its whole length, from before it empties the
// folder to its end; the clean-up of old work files at a settings load only for that clean-up.

#include "platform/instance_lock.h"

#include <memory>
#include <string>

namespace strovia {

// The lock file's name in the temporary folder; emptying the folder keeps it.
inline constexpr const char* kTempLockName = ".strovia-run.lock";

// Tries the run lock of the existing folder `tempFolder` once, without waiting.
std::unique_ptr<platform::InstanceLock> takeTempFolderLock(const std::string& tempFolder);

}  // namespace strovia
