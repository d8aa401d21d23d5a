/*
 * Keeps one capture backend in a function-local static and forwards each capture to it, or fails
 * with a fixed reason while the installed function is empty.
 */
#include "platform/window_capture.h"

namespace strovia::platform {
namespace {

WindowCaptureBackend& backend() {
  static WindowCaptureBackend installed;
  return installed;
}

}  // namespace

void setWindowCaptureBackend(WindowCaptureBackend replacement) { backend() = std::move(replacement); }

std::string captureWindow(const std::string& windowName, const std::string& bmpPath) {
  if (!backend()) return "no window can be captured without a display";
  return backend()(windowName, bmpPath);
}

}  // namespace strovia::platform
