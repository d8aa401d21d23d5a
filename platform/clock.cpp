/*
 * Supplies the program's time: a static system clock built on std::chrono and a thread sleep,
 * reached through a pointer that setClock can swap for a test clock and later reset.
 */
#include "platform/clock.h"

#include <thread>

namespace strovia::platform {
namespace {

class SystemClock : public Clock {
 public:
  std::chrono::steady_clock::time_point monotonicNow() override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wallNow() override { return std::chrono::system_clock::now(); }
  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

Clock& clock() { return *g_clock; }
// A null replacement falls back to the system clock, so clock() always has an object to return.
void setClock(Clock* replacement) { g_clock = replacement ? replacement : &g_systemClock; }

std::tm localTime(std::chrono::system_clock::time_point instant) {
  std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

std::chrono::system_clock::time_point fromLocalTime(int year, int month, int day, int hour, int minute,
                                                     int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // tm_isdst of -1 lets mktime decide whether daylight saving applies on that date; month 3
  // becomes tm_mon 2.
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(mktime(&parts));
}

}  // namespace strovia::platform
