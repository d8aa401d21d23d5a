#pragma once
// QVZ_HTMLHelp: the program's help, HTML pages in the program folder's "help" folder, opened in the
// desktop's browser at their first page.

#include <cstdint>
#include <string>

// The first page of the help, a program-wide value of the start-up (common/program_values.h);
// GetHelpFile falls back to the installed page while it is empty.
extern std::string g_HelpFilePath;

namespace QVZ_HTMLHelp {

// Opens the help file of `index` (only 1, the program's help, is defined). A failure reaches the
// calling handler.
void ShowHelp(std::int16_t index);
// g_HelpFilePath for index 1, "" for any other.
std::string GetHelpFile(std::int16_t index);

}  // namespace QVZ_HTMLHelp

namespace strovia {

// The program folder's help page: <program folder>/help/index.html.
std::string installedHelpFile();

}  // namespace strovia
