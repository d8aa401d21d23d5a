#include "common/shutdown.h"

#include "common/error_log.h"
#include "common/program_values.h"
#include "platform/base/error.h"
#include "platform/base/product.h"

namespace QVZ_modShutDown {
namespace {

constexpr const char* kPlace = "ExitWindowsSession of Modul QVZ_modShutDown";

}  // namespace

std::uint32_t exitWindowsFlags(std::int32_t mode, std::int32_t force, int winVersion) {
  std::uint32_t flags = EWX_LOGOFF;
  switch (mode) {
    case kShutDown:
      flags = EWX_SHUTDOWN;
      break;
    case kRestart:
      flags = EWX_SHUTDOWN | EWX_REBOOT;
      break;
    case kPowerOff:
      flags = EWX_SHUTDOWN | EWX_POWEROFF;
      break;
    default:
      flags = EWX_LOGOFF;
      break;
  }
  if (force == kForceIfHung && winVersion < 22) force = kForce;
  if (force == kForce) flags |= EWX_FORCE;
  if (force == kForceIfHung) flags |= EWX_FORCEIFHUNG;
  return flags;
}

strovia::platform::SessionEnd sessionEndOfFlags(std::uint32_t flags) {
  using strovia::platform::SessionEnd;
  if (flags & EWX_REBOOT) return SessionEnd::Reboot;
  if (flags & (EWX_SHUTDOWN | EWX_POWEROFF)) return SessionEnd::PowerOff;
  return SessionEnd::LogOff;
}

strovia::platform::SessionEnd sessionEndOf(std::int32_t mode) { return sessionEndOfFlags(exitWindowsFlags(mode, 0, 0)); }

void ExitWindowsSession(std::int32_t mode, std::int32_t force) {
  std::uint32_t flags = EWX_LOGOFF;
  try {
    flags = exitWindowsFlags(mode, force, g_WinVersion);
  } catch (...) {
    strovia::reportCurrentException(kPlace, 3);
  }
  try {
    const std::string refusal = strovia::platform::sessionControl().endSession(sessionEndOfFlags(flags));
    if (!refusal.empty()) {
      QVZ_ErrorLog::ReportError(true, strovia::product::kProductName, kPlace, 5, 0, refusal);
    }
  } catch (...) {
    strovia::reportCurrentException(kPlace, 5);
  }
}

}  // namespace QVZ_modShutDown
