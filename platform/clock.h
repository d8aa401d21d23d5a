#pragma once
// Time for the whole program behind one replaceable clock, so that tests control the date and
// never sleep for real seconds. Elapsed times use the monotonic reading; dates use the wall one.

#include <chrono>
#include <ctime>

namespace strovia::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time, for durations and waits (never jumps at midnight or with a clock change).
  virtual std::chrono::steady_clock::time_point monotonicNow() = 0;
  // Wall-clock time, for dates shown, stored and compared with file times.
  virtual std::chrono::system_clock::time_point wallNow() = 0;
  // Lets real time pass for a short moment (a polling pass that yields the processor).
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// The clock in use; the system clock unless a test installed another.
Clock& clock();
// Installs `replacement` (not owned); nullptr restores the system clock.
void setClock(Clock* replacement);

// Installs a clock for the lifetime of the guard.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) { setClock(&c); }
  ~ScopedClock() { setClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// Local broken-down time of a wall-clock instant (uses the TZ of the process).
std::tm localTime(std::chrono::system_clock::time_point instant);
// The wall-clock instant of a local date and time (month 1-12).
std::chrono::system_clock::time_point fromLocalTime(int year, int month, int day, int hour = 0,
                                                     int minute = 0, int second = 0);

}  // namespace strovia::platform
