/*
 * Keeps every live timer in a registry keyed by a growing id, so the event pump can fire the due
 * ones and ask when the next one is due. Construction adds a timer and destruction removes it.
 * setInterval and enabledChanged both restart the interval from the clock's current time. Each
 * restart, each destruction and each pass that fired something calls the installed schedule
 * listener. A failure escaping a Tick handler goes to the installed failure reporter together with
 * a place text.
 */
#include "platform/controls/timer.h"

#include "platform/clock.h"
#include "platform/controls/property_errors.h"
#include "platform/controls/window.h"

#include <map>
#include <string>
#include <vector>

namespace strovia::controls {
namespace {

// Ordered by id, so one pass fires timers in the order they were created.
std::map<std::uint64_t, Timer*>& registry() {
  static std::map<std::uint64_t, Timer*> timers;
  return timers;
}

// Ids start at 1 and are only incremented, so a new timer never takes the registry entry of a
// destroyed one.
std::uint64_t g_nextId = 1;

std::function<void()>& scheduleListener() {
  static std::function<void()> listener;
  return listener;
}

std::function<void(const std::string&)>& failureReporter() {
  static std::function<void(const std::string&)> reporter;
  return reporter;
}

void scheduleChanged() {
  // The listener is copied before the call, so a listener that replaces itself stays alive while
  // it runs.
  if (auto listener = scheduleListener()) listener();
}

}  // namespace

Timer::Timer(Window& owner, std::string name, int index) : Control(owner, std::move(name), index), id_(g_nextId++) {
  registry().emplace(id_, this);
}

Timer::~Timer() {
  registry().erase(id_);
  scheduleChanged();
}

void Timer::setInterval(int milliseconds) {
  if (milliseconds < 0 || milliseconds > 65535) throwInvalidPropertyValue();
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  restart();
}

void Timer::enabledChanged() { restart(); }

void Timer::restart() {
  // The due time counts from now: with Interval 1000 and the clock at 5.2 s, the timer is next due
  // at 6.2 s. It is set even when the timer is inactive, because every check also tests active().
  due_ = platform::clock().monotonicNow() + std::chrono::milliseconds(interval_);
  scheduleChanged();
}

void fireDueTimers() {
  auto& timers = registry();
  // The ids are copied first because a handler may create or destroy timers, which would
  // invalidate an iterator into the map.
  std::vector<std::uint64_t> ids;
  ids.reserve(timers.size());
  for (const auto& [id, timer] : timers) ids.push_back(id);

  bool fired = false;
  for (std::uint64_t id : ids) {
    // An earlier handler may have removed this timer (its window unloaded).
    auto it = timers.find(id);
    if (it == timers.end()) continue;
    Timer& timer = *it->second;
    // A timer whose handler is still running (a handler that pumps) is skipped, so a handler never
    // re-enters itself.
    if (!timer.active() || timer.running_) continue;
    // The clock is read for each timer, because earlier handlers in the same pass may have taken
    // time.
    const auto now = platform::clock().monotonicNow();
    if (now < timer.due_) continue;

    // The next interval counts from this pass, so missed intervals are dropped. If a timer was due
    // at 1.0 s with interval 1000 and the pump runs at 3.5 s, the handler runs once and the timer
    // is next due at 4.5 s.
    timer.due_ = now + std::chrono::milliseconds(timer.interval_);
    timer.running_ = true;
    fired = true;
    // The place text is built before the handler runs, because the handler may destroy the timer
    // and its window.
    const std::string place = timer.Name() + "_Timer of Formular " + timer.Parent().Name();
    try {
      raise(timer.Tick);
    } catch (...) {
      if (auto& report = failureReporter()) report(place);
    }
    // The handler may have destroyed its own timer.
    if (auto again = timers.find(id); again != timers.end()) again->second->running_ = false;
  }
  // The listener is told once per pass, and only when some due time or running flag changed.
  if (fired) scheduleChanged();
}

std::optional<std::chrono::steady_clock::time_point> nextTimerDue() {
  std::optional<std::chrono::steady_clock::time_point> next;
  for (const auto& [id, timer] : registry()) {
    // Gives nothing when no timer is enabled with a positive interval, or when every such timer is
    // running its handler.
    if (!timer->active() || timer->running_) continue;
    if (!next || timer->due_ < *next) next = timer->due_;
  }
  return next;
}

void setTimerScheduleListener(std::function<void()> listener) { scheduleListener() = std::move(listener); }

void setTimerFailureReporter(std::function<void(const std::string& place)> reporter) {
  failureReporter() = std::move(reporter);
}

}  // namespace strovia::controls
