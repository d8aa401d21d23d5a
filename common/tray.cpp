/*
 * Carries out the tray moves: enterTray chooses between icon and minimising by trayAvailable,
 * leaveTray undoes either way, and inTray reads both states back.
 */
#include "common/tray.h"

namespace QVZ_API {

using strovia::controls::TrayIcon;
using strovia::controls::Window;

void enterTray(Window& window, TrayIcon& icon) {
  // Without a notification area no icon is shown, so inTray can tell this case only from the
  // minimised state.
  if (strovia::controls::trayAvailable()) {
    icon.setToolTipText(kTrayTip);
    icon.setVisible(true);
    AnimateTray(1, window);
    window.Hide();
  } else {
    // Hidden without an icon, the window could only be ended from outside.
    window.setWindowState(strovia::controls::vbMinimized);
  }
}

void leaveTray(Window& window, TrayIcon& icon) {
  // The icon is hidden even when the window was only minimised, so one call serves both ways in.
  icon.setVisible(false);
  AnimateTray(0, window);
  window.setWindowState(strovia::controls::vbNormal);
}

bool inTray(const Window& window, const TrayIcon& icon) {
  // A window the user minimised while a tray exists also counts as in the tray.
  return icon.Visible() || window.WindowState() == strovia::controls::vbMinimized;
}

bool AnimateTray(int, const Window&) { return false; }

}  // namespace QVZ_API

namespace QVZ_WindowsTopMost {

void MakeTopMost(strovia::controls::Window& window) { window.setTopMost(true); }
void MakeNotTopMost(strovia::controls::Window& window) { window.setTopMost(false); }

}  // namespace QVZ_WindowsTopMost
