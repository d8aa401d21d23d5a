#pragma once
// Folders that belong to the kernel's virtual file systems (/proc, /sys, /dev and the like): their
// "files" are live views of the system, endless or blocking to read, so no folder walk (the folder
// tree, the backup list, the file listing) ever enters them.

#include <string>

#include <sys/types.h>

namespace strovia {

// True for /proc, /sys and /dev and everything below them, and for a folder on a virtual file
// system (procfs, sysfs, devpts, cgroup, debugfs, securityfs and their kin). A folder that cannot
// be examined counts as not virtual (the walk then meets the real error).
bool isVirtualFileSystem(const std::string& folder);

// The same test for a folder met during a walk whose parent lies on device `parentDevice`: the file
// system is asked only where the walk crosses into another mount (`device` differs), so a walk pays
// one extra system call per mount point, not per folder.
bool isVirtualFileSystem(const std::string& folder, dev_t device, dev_t parentDevice);

}  // namespace strovia
