#include "common/shutdown.h"

#include "common/error_log.h"
#include "platform/base/error.h"
#include "platform/base/product.h"

namespace QVZ_modShutDown {
namespace {

constexpr const char* kPlace = "ExitWindowsSession of Modul QVZ_modShutDown";

}  // namespace

strovia::platform::SessionEnd sessionEndOf(std::int32_t mode) {
  using strovia::platform::SessionEnd;
  switch (mode) {
    case kShutDown:
    case kPowerOff:
      return SessionEnd::PowerOff;
    case kRestart:
      return SessionEnd::Reboot;
    default:
      return SessionEnd::LogOff;
  }
}

void ExitWindowsSession(std::int32_t mode, std::int32_t force) {
  // logind closes every program of the session itself: the force needs no step of its own.
  (void)force;
  try {
    const std::string refusal = strovia::platform::sessionControl().endSession(sessionEndOf(mode));
    if (!refusal.empty()) {
      QVZ_ErrorLog::ReportError(true, strovia::product::kProductName, kPlace, 5, 0, refusal);
    }
  } catch (...) {
    strovia::reportCurrentException(kPlace, 5);
  }
}

}  // namespace QVZ_modShutDown
