#pragma once
// The folders beside the program folder that every installation shares: "Common" (error log,
// language files, animations, URL list) with its "language" sub-folder, and "temp".

#include <string>
#include <vector>

namespace strovia {

// The folder "Common" beside the program folder: programFolder()'s parent followed by "/Common".
std::string commonFolder();
// commonFolder() followed by "/language": the user's own language files.
std::string languageFolder();
// The folders that hold language files, the user's first: languageFolder(), then the shipped
// Common folder's "language" (once, when both are the same folder).
std::vector<std::string> languageFolders();
// The file `relative` (for example "license/UrlList.txt") of the Common folders, the user's first:
// commonFolder()'s when it exists there, else the shipped Common folder's (which need not exist).
std::string commonFile(const std::string& relative);
// The folder "temp" beside the program folder: programFolder()'s parent followed by "/temp".
std::string sharedTempFolder();

}  // namespace strovia
