#pragma once
// Which files of a folder the restore window offers as archives: the regular files whose names end
// in ".zip" or ".cry" in any letter case (archives copied from other systems often carry ".ZIP"),
// without hidden files (names beginning with ".") and without anything that is not a regular file.

#include <string>
#include <string_view>
#include <vector>

namespace strovia::restore {

// ".zip" or ".cry" at the end, any letter case.
bool isArchiveName(std::string_view name);
// ".cry" at the end, any letter case: an encrypted archive, decrypted before it is read.
bool isEncryptedArchiveName(std::string_view name);

// The archive names of `folder`, sorted by name ignoring letter case. Throws
// std::filesystem::filesystem_error when the folder cannot be listed (missing, no access).
std::vector<std::string> archiveNames(const std::string& folder);

}  // namespace strovia::restore
