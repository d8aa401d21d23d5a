#pragma once
// Ending the desktop session: power off, restart or log off, through systemd's logind. The
// requests are programs started from argument lists through the process runner (never a shell):
//
//   power off   systemctl --no-ask-password poweroff
//   restart     systemctl --no-ask-password reboot
//   log off     loginctl terminate-session <XDG_SESSION_ID, or "self">
//
// logind itself ends every program of the session on the way down, so nothing more is needed to
// force applications to close. Inhibitor locks are respected: a program that holds one to protect a
// write in progress (a package manager, a disc burner) delays or refuses the power-off instead of
// being cut off. No password is ever asked for: a request that needs one is refused and said so.
//
// Tests never end the real session: the test environment installs a FakeSessionControl, and tests
// that look at the requests install their own.

#include <string>
#include <vector>

namespace strovia::platform {

enum class SessionEnd { PowerOff, Reboot, LogOff };

class SessionControl {
 public:
  virtual ~SessionControl() = default;
  // Asks for the end of the session. Returns an empty text when the request was accepted, else why
  // it was not (for the error log).
  virtual std::string endSession(SessionEnd kind) = 0;
};

// The control in use: logind's unless a test installed another.
SessionControl& sessionControl();
// Installs `replacement` (not owned); nullptr restores logind's.
void setSessionControl(SessionControl* replacement);
// The control installed now (nullptr: logind's).
SessionControl* installedSessionControl();

// Installs `control` while it lives and then puts back what was installed before.
class ScopedSessionControl {
 public:
  explicit ScopedSessionControl(SessionControl& control);
  ~ScopedSessionControl();
  ScopedSessionControl(const ScopedSessionControl&) = delete;
  ScopedSessionControl& operator=(const ScopedSessionControl&) = delete;

 private:
  SessionControl* previous_;
};

// logind through systemctl and loginctl, started by the process runner in use and waited for.
class LogindSessionControl : public SessionControl {
 public:
  std::string endSession(SessionEnd kind) override;
};

}  // namespace strovia::platform
