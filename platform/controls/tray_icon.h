#pragma once
// The window's icon in the desktop's notification area (the tray): Visible shows the icon,
// ToolTipText is its tip. The view reports the user's clicks on it: Activate for a click or a
// double click (most Linux panels send a single click), and it answers a right click itself with
// the pop-up menu it was given. Many Linux desktops have no notification area, and a start without
// a display has none: trayAvailable() says whether an icon can be seen at all.

#include "platform/controls/control.h"

#include <functional>

namespace strovia::controls {

class TrayIcon : public Control {
 public:
  TrayIcon(Window& owner, std::string name);
  const char* TypeName() const override { return "TrayIcon"; }
  // Its view is an icon in the notification area, not a widget of the window.
  bool hasView() const override { return false; }

  void raiseActivate() { raise(Activate); }
  std::function<void()> Activate;
};

// Whether the desktop shows a notification area. False until the Qt backend finds one.
bool trayAvailable();
void setTrayAvailable(bool available);

}  // namespace strovia::controls
