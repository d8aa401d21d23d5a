#pragma once
// Whether a folder's file system tells apart names that differ only in letter case: the usual file
// systems of Linux do ("A.txt" and "a.txt" are two files), a FAT or exFAT medium and most network
// shares of Windows servers do not (the second name opens the first file).
//
// The folder is asked, not guessed from the kind of its file system: a hidden file with a small
// letter in its name is made in it and looked up under its name in capitals, then removed. The file
// has the form of a staged copy's name (common/staged_leftovers.h), so one that a killed program
// left is removed by a later run's clean-up of that folder, and is never taken for a user's file.

#include <string>

namespace strovia {

// True when names that differ only in letter case name different files in `folder`. Throws
// std::system_error when the folder cannot be asked (no file can be made in it).
bool namesDifferInCase(const std::string& folder);

}  // namespace strovia
