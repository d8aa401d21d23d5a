#pragma once
// Paths longer than the system takes as one (PATH_MAX, 4,096 bytes with the end), as deep trees
// have on a real disk: a call that names such a path whole fails with ENAMETOOLONG, so it is
// reached one folder at a time.

#include <string>

namespace strovia {

// Opens the folder `folder` for reading (symbolic links on the way followed), one folder at a time
// where its whole path is too long. The descriptor, or -1 with errno set.
int openFolderOfAnyLength(const std::string& folder);

}  // namespace strovia
