#pragma once
// QVZ_Capture: a picture of the program's main window in a bitmap file, for the error report.
// Only the program's own window is taken (platform/window_capture.h), never the whole desktop and
// never through the clipboard.

#include <string>

namespace QVZ_Capture {

// Lets window messages run (so the window shows its newest state), saves the picture of the main
// window to `path` and returns true; a failure is reported to the error log ("Capture_Desktop of
// Modul QVZ_Capture") and gives false.
[[nodiscard]] bool Capture_Desktop(const std::string& path);

}  // namespace QVZ_Capture
