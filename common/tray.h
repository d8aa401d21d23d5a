#pragma once
// QVZ_API: the main window in and out of the desktop's notification area (the tray).
//
//   in the tray:    the icon is shown with its tip, the window is hidden
//   no tray there:  the window is minimised instead, so that it can always be reached from the
//                   task bar (many Linux desktops, and every start without a display, have none)
//   back:           the icon goes away and the window is shown in its normal state
//
// The icon's clicks are the window's business: a click or double click brings the window back, a
// right click opens its pop-up menu (the view shows that menu).

#include "platform/controls/tray_icon.h"
#include "platform/controls/window.h"

namespace QVZ_API {

// g_TrayTip: the icon's tip.
inline constexpr const char* kTrayTip = "qvz Strovia XP";
// The status line's note when the window was minimised for want of a notification area: a start
// in the tray then shows no window, and this says why once the window is opened again.
inline constexpr const char* kNoTrayNote =
    "The tray needs a notification area, which this desktop does not show: the window was minimised instead.";

// Into the notification area. Called again while there, it changes nothing (one icon).
void enterTray(strovia::controls::Window& window, strovia::controls::TrayIcon& icon);
// Out of it: the icon is removed and the window shown in its normal state.
void leaveTray(strovia::controls::Window& window, strovia::controls::TrayIcon& icon);
// Whether the window is in the notification area (icon shown, or minimised for want of one).
bool inTray(const strovia::controls::Window& window, const strovia::controls::TrayIcon& icon);

// The animation between the window and the notification area. The desktop animates its own
// windows, so this draws nothing; the result is always false.
bool AnimateTray(int mode, const strovia::controls::Window& window);

}  // namespace QVZ_API

namespace QVZ_WindowsTopMost {

// The window above all other windows, or back among them.
void MakeTopMost(strovia::controls::Window& window);
void MakeNotTopMost(strovia::controls::Window& window);

}  // namespace QVZ_WindowsTopMost
