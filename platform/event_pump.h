#pragma once
// "Let pending window messages run": the one call that long work makes between steps so that the
// window repaints and the Stop button stays usable. It is time-sliced: a call that comes within a
// few milliseconds of the last real pump returns at once, so hot loops may call it per block.

#include <functional>
#include <utility>

namespace strovia::platform {

// What one real pump does. The Qt backend installs QCoreApplication::processEvents; without a
// display there is nothing to pump and the default does nothing.
void setEventPumpBackend(std::function<void()> pumpOnce);

// Runs the backend now, ignoring the time slice (used where one pass must surely happen), then the
// handlers of the window timers that are due (platform/controls/timer.h).
void pumpEventsNow();

// Work that runs on every real pump pass, after the timers: the CD recorder's look at a write that
// runs in the recording library's own thread, so that its events reach the window's thread while a
// caller waits. Returns an id for removePumpTask.
int addPumpTask(std::function<void()> task);
void removePumpTask(int id);

// A pump task for the lifetime of the guard.
class ScopedPumpTask {
 public:
  explicit ScopedPumpTask(std::function<void()> task) : id_(addPumpTask(std::move(task))) {}
  ~ScopedPumpTask() { removePumpTask(id_); }
  ScopedPumpTask(const ScopedPumpTask&) = delete;
  ScopedPumpTask& operator=(const ScopedPumpTask&) = delete;

 private:
  int id_;
};

}  // namespace strovia::platform

// The pump under the name the program's code calls it by.
void DoEvents();
