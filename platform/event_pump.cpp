#include "platform/event_pump.h"

#include "platform/controls/timer.h"

#include <chrono>
#include <map>
#include <utility>

namespace strovia::platform {
namespace {

constexpr auto kTimeSlice = std::chrono::milliseconds(5);

std::function<void()>& backend() {
  static std::function<void()> pump;
  return pump;
}

std::map<int, std::function<void()>>& pumpTasks() {
  static std::map<int, std::function<void()>> tasks;
  return tasks;
}
int g_nextTaskId = 1;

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
    // A copy: a task may add or remove tasks while it runs.
    const std::map<int, std::function<void()>> tasks = pumpTasks();
    for (const auto& [id, task] : tasks) {
      if (pumpTasks().count(id) != 0) task();
    }
  } catch (...) {
    --g_depth;
    throw;
  }
  --g_depth;
}

int addPumpTask(std::function<void()> task) {
  const int id = g_nextTaskId++;
  pumpTasks()[id] = std::move(task);
  return id;
}

void removePumpTask(int id) { pumpTasks().erase(id); }

}  // namespace strovia::platform

void DoEvents() {
  using namespace strovia::platform;
  if (std::chrono::steady_clock::now() - g_lastPump < kTimeSlice) return;
  pumpEventsNow();
}
