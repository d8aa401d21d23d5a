#pragma once
// QVZ_ErrorLog's feature notices: an option that cannot be used tells the user why. The main window
// leaves the always-on-top layer while the box is shown and goes back into it when its switch
// "Window always on top" is ticked.

#include <string>

namespace QVZ_ErrorLog {

// "This function is only available for Win NT,2k,XP,2003": the option needs a system that this one
// is not (on Linux every such option answers with it).
void InNTVersion();
// Texts 21 and 22: the feature comes in a later version.
void InNextVersion();

}  // namespace QVZ_ErrorLog
