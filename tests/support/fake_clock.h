#pragma once
// A clock for tests.

#include "platform/clock.h"
#include <chrono>

namespace strovia::platform {

// A clock that moves only when told to, or by the pauses it is asked for.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point wall = std::chrono::system_clock::time_point{})
      : wall_(wall) {}
  std::chrono::steady_clock::time_point monotonicNow() override { return monotonic_; }
  std::chrono::system_clock::time_point wallNow() override { return wall_; }
  void pause(std::chrono::milliseconds duration) override { advance(duration); }
  void advance(std::chrono::nanoseconds duration) {
    monotonic_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
  }
  void setWall(std::chrono::system_clock::time_point wall) { wall_ = wall; }

 private:
  std::chrono::steady_clock::time_point monotonic_{};
  std::chrono::system_clock::time_point wall_;
};

}  // namespace strovia::platform
