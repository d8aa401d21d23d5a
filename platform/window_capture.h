#pragma once
// A picture of one of the program's own windows, saved as a Windows bitmap (".bmp") file. Only
// the program's window is taken: never the rest of the desktop, and never through the clipboard,
// which keeps what the user put there. Where no window can be grabbed (no display, a desktop that
// does not allow it, a window that is not shown) the capture fails with its reason.
//
// The Qt layer installs the backend that grabs the window's widget; tests install a fake.

#include <functional>
#include <string>

namespace strovia::platform {

// Saves the picture of the window named `windowName` (the window model's name, "fMainForm") to
// `bmpPath`. Returns an empty text on success, else why it failed.
using WindowCaptureBackend = std::function<std::string(const std::string& windowName, const std::string& bmpPath)>;

// Installs the backend (an empty function: none; every capture then fails).
void setWindowCaptureBackend(WindowCaptureBackend backend);

// Through the installed backend; without one: "no window can be captured without a display".
std::string captureWindow(const std::string& windowName, const std::string& bmpPath);

}  // namespace strovia::platform
