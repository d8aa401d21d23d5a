#pragma once
// Timer: while Enabled and Interval (milliseconds) is above 0, its handler runs each time Interval
// has elapsed on the program's clock (platform/clock.h). Timers run from the event pump: every pump
// pass (DoEvents, and the Qt backend's own wake-ups) calls fireDueTimers, so they behave the same
// with and without a display, and a test fires them by advancing a FakeClock and pumping.
// Enabling a timer or changing its Interval starts a new interval. A handler never re-enters
// itself: while it runs (and pumps), its own timer is not fired again. Missed intervals are not
// caught up: a late pass runs the handler once and the next interval starts then.

#include "platform/controls/control.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace strovia::controls {

class Timer : public Control {
 public:
  Timer(Window& owner, std::string name, int index = -1);
  ~Timer() override;
  const char* TypeName() const override { return "Timer"; }
  bool hasView() const override { return false; }

  int Interval() const { return interval_; }
  // 0..65535 ms, else error 380. 0 stops the timer.
  void setInterval(int milliseconds);
  // True while its handler runs.
  bool running() const { return running_; }

  // The timer's event, raised once per elapsed interval.
  std::function<void()> Tick;

 protected:
  void enabledChanged() override;

 private:
  friend void fireDueTimers();
  friend std::optional<std::chrono::steady_clock::time_point> nextTimerDue();
  bool active() const { return Enabled() && interval_ > 0; }
  void restart();

  std::uint64_t id_;
  int interval_ = 0;
  bool running_ = false;
  std::chrono::steady_clock::time_point due_{};
};

// Runs the handler of every enabled timer whose interval has elapsed. A failure that escapes a
// handler goes to the failure reporter (the error log installs itself as that reporter).
void fireDueTimers();
// When the next timer is due; nothing when no timer runs.
std::optional<std::chrono::steady_clock::time_point> nextTimerDue();
// Told whenever a timer starts, stops, changes its interval or has fired (the Qt backend re-arms
// its wake-up from it). An empty function removes the listener.
void setTimerScheduleListener(std::function<void()> listener);
// Called, inside the catch block, with the place text ("<timer>_Timer of Formular <window>") of a
// failure that escaped a timer's handler.
void setTimerFailureReporter(std::function<void(const std::string& place)> reporter);

}  // namespace strovia::controls
