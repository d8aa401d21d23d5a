#pragma once
// Whether the program has a display to show windows on. Without one (a scheduled run from a timer
// unit, a shell over ssh) the program runs on its window models alone and no Qt application object
// is created. A display that is named but cannot be opened (a timer after logout, a dead ssh
// session) is told apart from none at all: opening it would end the program inside Qt.

namespace strovia::platform {

enum class DisplayState {
  None,         // no display is named
  Unreachable,  // DISPLAY or WAYLAND_DISPLAY names a display that cannot be opened
  Open,         // a display that can be opened, or a Qt platform that needs none (offscreen)
};

// The state of the display the environment names: QT_QPA_PLATFORM set to a platform other than
// "xcb" or "wayland" (the tests' "offscreen") counts as open; otherwise an X server named by
// DISPLAY that accepts a connection, or a Wayland compositor whose socket (WAYLAND_DISPLAY,
// relative to XDG_RUNTIME_DIR) accepts one. Probed on every call.
DisplayState displayState();

// displayState() is Open.
bool displayAvailable();

}  // namespace strovia::platform
