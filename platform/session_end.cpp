/*
 * Ends the session by starting systemctl or loginctl through the process runner. It polls the
 * command every 10 ms until it exits or 30 seconds pass, then returns an empty text on success or
 * the reason it failed. sessionControl() returns the installed control, or the logind one when
 * none is installed. ScopedSessionControl installs its control while it lives and then restores
 * the previous pointer.
 */
#include "platform/session_end.h"

#include "platform/clock.h"
#include "platform/process_runner.h"

#include <chrono>
#include <cstdlib>

namespace strovia::platform {
namespace {

constexpr auto kPollPause = std::chrono::milliseconds(10);
// systemctl and loginctl only hand the request to logind; one that has not answered by then hangs.
constexpr auto kAnswerTimeout = std::chrono::seconds(30);

SessionControl* g_sessionControl = nullptr;

ProcessCommand commandFor(SessionEnd kind) {
  switch (kind) {
    case SessionEnd::PowerOff:
      return {"systemctl", {"--no-ask-password", "poweroff"}, {}};
    case SessionEnd::Reboot:
      return {"systemctl", {"--no-ask-password", "reboot"}, {}};
    case SessionEnd::LogOff:
      break;
  }
  // Only LogOff reaches this point; an unset or empty XDG_SESSION_ID falls back to "self".
  const char* session = std::getenv("XDG_SESSION_ID");
  return {"loginctl", {"terminate-session", session && *session ? session : "self"}, {}};
}

// Builds the command line for the error texts only; the arguments are joined with spaces, without
// quoting.
std::string commandText(const ProcessCommand& command) {
  std::string text = command.program;
  for (const std::string& argument : command.arguments) text += " " + argument;
  return text;
}

}  // namespace

SessionControl& sessionControl() {
  static LogindSessionControl logind;
  return g_sessionControl ? *g_sessionControl : logind;
}

void setSessionControl(SessionControl* replacement) { g_sessionControl = replacement; }

SessionControl* installedSessionControl() { return g_sessionControl; }

ScopedSessionControl::ScopedSessionControl(SessionControl& control) : previous_(g_sessionControl) {
  g_sessionControl = &control;
}

ScopedSessionControl::~ScopedSessionControl() { g_sessionControl = previous_; }

std::string LogindSessionControl::endSession(SessionEnd kind) {
  const ProcessCommand command = commandFor(kind);
  ProcessRunner& runner = processRunner();
  const ProcessStart start = runner.start(command);
  // When the command could not start, the runner's own text is the reason given back.
  if (!start.started()) return start.text;
  const auto deadline = clock().monotonicNow() + kAnswerTimeout;
  ProcessStatus status = runner.status(start.pid);
  while (status.state == ProcessState::Running) {
    if (clock().monotonicNow() >= deadline) {
      static_cast<void>(runner.terminate(start.pid));  // the answer below says it failed either way
      return commandText(command) + " did not answer";
    }
    clock().pause(kPollPause);
    status = runner.status(start.pid);
  }
  // A process whose end could not be observed is reported as a failure, never as an accepted
  // request.
  if (status.state == ProcessState::Unknown) return commandText(command) + ": its end could not be observed";
  if (status.exitCode != 0) return commandText(command) + " ended with exit code " + std::to_string(status.exitCode);
  return {};
}

}  // namespace strovia::platform
