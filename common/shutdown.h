#pragma once
// QVZ_modShutDown: ends the user's session, optionally forced. The end of a backup run uses it to
// power the computer off when the profile asks for it ("Forced shutdown (PowerOff) after backup
// run"). The request goes to logind through platform/session_end.h.
//
//   mode  1 shut down, 8 power off   -> power off (a Linux computer that shuts down powers off)
//         2 restart                  -> restart
//         4 log off, any other       -> log off
//   force 1 force, 2 force if hung   -> logind ends every program of the session in any case;
//                                       inhibitor locks are respected (platform/session_end.h)
//
// A refused request is written to the error log ("ExitWindowsSession of Modul QVZ_modShutDown");
// nothing is raised to the caller.

#include "platform/session_end.h"

#include <cstdint>

namespace QVZ_modShutDown {

inline constexpr std::int32_t kShutDown = 1;
inline constexpr std::int32_t kRestart = 2;
inline constexpr std::int32_t kLogOff = 4;
inline constexpr std::int32_t kPowerOff = 8;
inline constexpr std::int32_t kForce = 1;
inline constexpr std::int32_t kForceIfHung = 2;

// What a mode asks of the session.
strovia::platform::SessionEnd sessionEndOf(std::int32_t mode);

void ExitWindowsSession(std::int32_t mode, std::int32_t force);

}  // namespace QVZ_modShutDown
