#pragma once
// QVZ_modShutDown: ends the user's session, optionally forced. The end of a backup run uses it to
// power the computer off when the profile asks for it ("Forced shutdown (PowerOff) after backup
// run"). The request goes to logind through platform/session_end.h.
//
// The mode and the force give the session-end flags as the program has always computed them:
//
//   mode  1 shut down  -> 1       force 1 force         -> + 4
//         2 restart    -> 3             2 force if hung -> + 0x10 from version number 22 on,
//         4 log off    -> 0                                else as force 1 (+ 4)
//         8 power off  -> 9             other           -> nothing
//         other        -> 0 (log off)
//
// and the flags say what logind is asked for: power off (a Linux computer that shuts down powers
// off), restart or log off. logind ends every program of the session in any case, so the force bits
// need no step of their own; inhibitor locks are respected (platform/session_end.h). The shutdown
// privilege and the end of the desktop shell of older systems have no Linux counterpart.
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

// The flags' bits.
inline constexpr std::uint32_t EWX_LOGOFF = 0;
inline constexpr std::uint32_t EWX_SHUTDOWN = 1;
inline constexpr std::uint32_t EWX_REBOOT = 2;
inline constexpr std::uint32_t EWX_FORCE = 4;
inline constexpr std::uint32_t EWX_POWEROFF = 8;
inline constexpr std::uint32_t EWX_FORCEIFHUNG = 0x10;

// The flags of a mode and a force on a system with version number `winVersion`.
std::uint32_t exitWindowsFlags(std::int32_t mode, std::int32_t force, int winVersion);

// What the flags ask of the session.
strovia::platform::SessionEnd sessionEndOfFlags(std::uint32_t flags);
// What a mode asks of the session.
strovia::platform::SessionEnd sessionEndOf(std::int32_t mode);

void ExitWindowsSession(std::int32_t mode, std::int32_t force);

}  // namespace QVZ_modShutDown
