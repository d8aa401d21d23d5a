/*
 * Decides whether a graphical session can be reached before Qt starts. It reads QT_QPA_PLATFORM,
 * DISPLAY and WAYLAND_DISPLAY, then actually connects to the X server or the Wayland socket.
 * displayState tells apart a session with no display set at all from one whose display is set but
 * cannot be reached. displayAvailable reduces that to a yes or no.
 */
#include "platform/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace strovia::platform {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// xcb reads DISPLAY itself and checks the authorisation too, as Qt's own connection will.
bool xServerAccepts(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool accepted = connection != nullptr && xcb_connection_has_error(connection) == 0;
  if (connection != nullptr) xcb_disconnect(connection);
  return accepted;
}

bool waylandSocketAccepts(const std::string& display) {
  std::string path = display;
  // The caller passes only a non-empty name, so front() is valid. A relative name such as
  // "wayland-0" is joined to XDG_RUNTIME_DIR, and an absolute path is used as it is.
  if (path.front() != '/') {
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = runtime + "/" + path;
  }
  sockaddr_un address{};
  // sun_path needs room for the terminating NUL, so a path as long as the array is rejected.
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // SOCK_CLOEXEC keeps the descriptor out of any child process started while it is open.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The connection serves only as a test and is closed right away.
  const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return accepted;
}

}  // namespace

DisplayState displayState() {
  const std::string platform = variable("QT_QPA_PLATFORM");
  const std::string x = variable("DISPLAY");
  const std::string wayland = variable("WAYLAND_DISPLAY");
  // rfind at position 0 is a prefix test, so "wayland-egl" counts as Wayland; an unset platform
  // tries both.
  const bool wantsX = platform.empty() || platform.rfind("xcb", 0) == 0;
  const bool wantsWayland = platform.empty() || platform.rfind("wayland", 0) == 0;
  // Any other platform name, such as "offscreen", is reported Open without a connection attempt.
  if (!wantsX && !wantsWayland) return DisplayState::Open;
  if (wantsX && !x.empty() && xServerAccepts(x)) return DisplayState::Open;
  if (wantsWayland && !wayland.empty() && waylandSocketAccepts(wayland)) return DisplayState::Open;
  // None requires all three variables to be unset. DISPLAY set to ":0" with no server behind it,
  // or QT_QPA_PLATFORM=xcb without DISPLAY, gives Unreachable.
  return x.empty() && wayland.empty() && platform.empty() ? DisplayState::None : DisplayState::Unreachable;
}

bool displayAvailable() { return displayState() == DisplayState::Open; }

}  // namespace strovia::platform
