/*
 * Creates the tray icon hidden and holds the process-wide flag that trayAvailable reports and
 * setTrayAvailable sets.
 */
#include "platform/controls/tray_icon.h"

namespace strovia::controls {
namespace {
bool g_trayAvailable = false;
}

TrayIcon::TrayIcon(Window& owner, std::string name) : Control(owner, std::move(name)) { setVisible(false); }

bool trayAvailable() { return g_trayAvailable; }
void setTrayAvailable(bool available) { g_trayAvailable = available; }

}  // namespace strovia::controls
