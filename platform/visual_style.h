#pragma once
// The visual-style switch ("Windows XP style"): the desktop's own Qt style, or Qt's plain Fusion
// style. The choice is kept in $XDG_CONFIG_HOME/strovia/visual-style ("desktop" or "fusion") and
// takes effect at the next start, when the application object is created.

#include <filesystem>

namespace strovia::platform {

std::filesystem::path visualStyleFile();

// Keeps the choice for the next start; a file that holds it already is left alone. Throws
// std::system_error when it cannot be written.
void storeDesktopStyle(bool desktopStyle);
// The kept choice: true (the desktop's style) unless "fusion" was kept.
bool desktopStyleStored();

}  // namespace strovia::platform
