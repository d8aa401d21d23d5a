#include "common/help.h"

#include "common/open_or_explain.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "platform/ui_services.h"

// g_HelpFilePath is defined with the other program-wide values (common/program_values.cpp).

namespace strovia {

std::string installedHelpFile() { return QVZ_File_Dir::sFixDirString(shippedProgramFolder()) + "help/index.html"; }

}  // namespace strovia

namespace QVZ_HTMLHelp {

std::string GetHelpFile(std::int16_t index) {
  if (index != 1) return "";
  return g_HelpFilePath.empty() ? strovia::installedHelpFile() : g_HelpFilePath;
}

void ShowHelp(std::int16_t index) {
  // A help page that the desktop cannot show is named in a box, with how to open it.
  static_cast<void>(strovia::openOrExplain(GetHelpFile(index), "ShowHelp of Modul QVZ_HTMLHelp", 1));
}

}  // namespace QVZ_HTMLHelp
