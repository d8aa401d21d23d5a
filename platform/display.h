#pragma once
// Whether the program has a display to show windows on. Without one (a scheduled run from a timer
// unit, a shell over ssh) the program runs on its window models alone and no Qt application object
// is created.

namespace strovia::platform {

// True when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names a platform (the offscreen
// platform of the tests counts).
bool displayAvailable();

}  // namespace strovia::platform
