#include "platform/event_pump.h"

#include "platform/controls/timer.h"

#include <chrono>
#include <utility>

namespace strovia::platform {
namespace {

constexpr auto kTimeSlice = std::chrono::milliseconds(5);

std::function<void()>& backend() {
  static std::function<void()> pump;
  return pump;
}

std::chrono::steady_clock::time_point g_lastPump{};
int g_depth = 0;

}  // namespace

void setEventPumpBackend(std::function<void()> pumpOnce) { backend() = std::move(pumpOnce); }

void pumpEventsNow() {
  g_lastPump = std::chrono::steady_clock::now();
  // Handlers may pump again from inside a pump (nested waits); each level runs its own pass.
  ++g_depth;
  try {
    if (backend()) backend()();
    // The window timers run from the pump, so that they fire the same with and without a display.
    controls::fireDueTimers();
  } catch (...) {
    --g_depth;
    throw;
  }
  --g_depth;
}

}  // namespace strovia::platform

void DoEvents() {
  using namespace strovia::platform;
  if (std::chrono::steady_clock::now() - g_lastPump < kTimeSlice) return;
  pumpEventsNow();
}
