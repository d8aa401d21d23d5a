#pragma once
// The folders beside the program folder that every installation shares: "Common" (error log,
// language files, animations, URL list) with its "language" sub-folder, and "temp".

#include <string>

namespace strovia {

// The folder "Common" beside the program folder: programFolder()'s parent followed by "/Common".
std::string commonFolder();
// commonFolder() followed by "/language".
std::string languageFolder();
// The folder "temp" beside the program folder: programFolder()'s parent followed by "/temp".
std::string sharedTempFolder();

}  // namespace strovia
