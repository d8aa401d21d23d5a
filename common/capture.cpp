/*
 * Saves a picture of the window named "fMainForm" to a file; any failure goes to the error log
 * with the last step reached and gives false.
 */
#include "common/capture.h"

#include "common/error_log.h"
#include "platform/base/error.h"
#include "platform/event_pump.h"
#include "platform/window_capture.h"

namespace QVZ_Capture {

bool Capture_Desktop(const std::string& path) {
  long step = 1;
  try {
    strovia::platform::pumpEventsNow();
    step = 3;
    strovia::platform::pumpEventsNow();
    step = 4;
    const std::string failure = strovia::platform::captureWindow("fMainForm", path);
    // captureWindow returns its failure as text; throwing sends it to the same report.
    if (!failure.empty()) throw strovia::Error(481, "Invalid picture: " + failure);
    return true;
  } catch (...) {
    strovia::reportCurrentException("Capture_Desktop of Modul QVZ_Capture", step);
    return false;
  }
}

}  // namespace QVZ_Capture
