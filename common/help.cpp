#include "common/help.h"

#include "common/path_strings.h"
#include "common/program_folder.h"
#include "platform/ui_services.h"

// g_HelpFilePath is defined with the other program-wide values (profiles/program_values.cpp).

namespace strovia {

std::string installedHelpFile() { return QVZ_File_Dir::sFixDirString(shippedProgramFolder()) + "help/index.html"; }

}  // namespace strovia

namespace QVZ_HTMLHelp {

std::string GetHelpFile(std::int16_t index) {
  if (index != 1) return "";
  return g_HelpFilePath.empty() ? strovia::installedHelpFile() : g_HelpFilePath;
}

void ShowHelp(std::int16_t index) {
  // The viewer is a program of its own: its answer is not examined.
  strovia::platform::uiServices().openLinkOrFile(GetHelpFile(index));
}

}  // namespace QVZ_HTMLHelp
