#include "common/waits.h"
#include "support/fake_clock.h"
#include "support/fake_process_runner.h"

#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/process_runner.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using strovia::platform::FakeClock;
using strovia::platform::FakeProcessRunner;
using strovia::platform::processRunner;
using strovia::platform::ScopedClock;

// Counts the real pump passes while it lives.
class PumpCounter {
 public:
  PumpCounter() {
    strovia::platform::setEventPumpBackend([this] { ++passes; });
  }
  ~PumpCounter() { strovia::platform::setEventPumpBackend(nullptr); }
  int passes = 0;
};

int startReal(const std::string& script) {
  const auto start = processRunner().start({"/bin/sh", {"-c", script}, {}});
  EXPECT_TRUE(start.started()) << start.text;
  return start.pid;
}

TEST(FWait, ReturnsTheExitCodeOfARealChild) {
  EXPECT_EQ(QVZ_ShellAndWait::fWait(startReal("exit 3")), 3);
  EXPECT_EQ(QVZ_ShellAndWait::fWait(startReal("exit 0")), 0);
  EXPECT_EQ(QVZ_ShellAndWait::fWait(startReal("kill -9 $$")), 128 + 9);
}

TEST(FWait, ReturnsOnlyAfterTheChildEndedAndPumpsMeanwhile) {
  const fs::path marker = strovia::test::makeTempDir("fwait") / "done";
  PumpCounter pump;
  const int pid = startReal("sleep 0.3; touch '" + marker.string() + "'; exit 7");
  EXPECT_EQ(QVZ_ShellAndWait::fWait(pid), 7);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_GE(pump.passes, 5);  // 0.3 s of waiting with a pass every 10 ms
}

TEST(FWait, AProgramThatHasAlreadyEndedGivesItsCode) {
  const int pid = startReal("exit 5");
  while (processRunner().status(pid).state == strovia::platform::ProcessState::Running) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(QVZ_ShellAndWait::fWait(pid), 5);
  EXPECT_EQ(QVZ_ShellAndWait::fWait(pid), 5);
}

TEST(FWait, ProcessesThatCannotBeWaitedForGiveTheFailureValue) {
  EXPECT_EQ(QVZ_ShellAndWait::fWait(getpid()), QVZ_ShellAndWait::kWaitFailed);
  EXPECT_EQ(QVZ_ShellAndWait::fWait(0), QVZ_ShellAndWait::kWaitFailed);
  EXPECT_EQ(QVZ_ShellAndWait::fWait(-1), QVZ_ShellAndWait::kWaitFailed);
  EXPECT_NE(QVZ_ShellAndWait::kWaitFailed, 0);
}

TEST(FWait, ExitCode259IsAnOrdinaryCodeAndEachPassYieldsTheProcessor) {
  FakeProcessRunner fake;
  strovia::platform::ScopedProcessRunner useFake(fake);
  FakeClock clock;
  ScopedClock useClock(clock);
  fake.queue({259, 500, 0});
  const int pid = fake.start({"/usr/bin/tool", {}, {}}).pid;
  const auto before = clock.monotonicNow();
  EXPECT_EQ(QVZ_ShellAndWait::fWait(pid), 259);
  // Every one of the 500 running passes paused for a moment instead of spinning.
  EXPECT_GE(clock.monotonicNow() - before, 500 * 1ms);
}

// A wall clock at hh:mm:ss plus a fraction on 1 March 2024.
std::chrono::system_clock::time_point at(int hour, int minute, int second, int millis) {
  return strovia::platform::fromLocalTime(2024, 3, 1, hour, minute, second) + std::chrono::milliseconds(millis);
}

// The program's own waits, at their real length.
class Wait : public ::testing::Test {
  strovia::test::ScopedRealWaits realWaits_;
};

TEST_F(Wait, RoundsTheStartToTheWholeSecondAndCountsOnTheMonotonicClock) {
  struct Case {
    int second;
    int millis;
    int seconds;
    std::chrono::milliseconds expected;
  };
  const Case cases[] = {
      {10, 400, 2, 1600ms},  // ends at 12 s
      {10, 600, 2, 2400ms},  // ends at 13 s
      {10, 500, 2, 1500ms},  // half to the even second: 10
      {11, 500, 2, 2500ms},  // half to the even second: 12
      {10, 0, 2, 2000ms},
      {10, 0, 30, 30000ms},
      {10, 400, 0, 0ms},
      {10, 600, 0, 400ms},  // within half a second
      {10, 400, -3, 0ms},
      {10, 600, -1, 0ms},
      {10, 999, -2147483647 - 1, 0ms},
  };
  for (const auto& c : cases) {
    FakeClock clock(at(12, 0, c.second, c.millis));
    ScopedClock useClock(clock);
    const auto before = clock.monotonicNow();
    QVZ_Time::Wait(c.seconds);
    EXPECT_EQ(clock.monotonicNow() - before, c.expected) << c.second << "." << c.millis << " s, " << c.seconds;
  }
}

TEST_F(Wait, EndsOnTimeAcrossMidnight) {
  FakeClock clock(at(23, 59, 59, 400));
  ScopedClock useClock(clock);
  const auto before = clock.monotonicNow();
  QVZ_Time::Wait(2);
  EXPECT_EQ(clock.monotonicNow() - before, 1600ms);
  EXPECT_EQ(strovia::platform::localTime(clock.wallNow()).tm_sec, 1);
}

// A clock whose wall time is set back by an hour during the wait (a clock change).
class JumpingClock : public FakeClock {
 public:
  using FakeClock::FakeClock;
  void pause(std::chrono::milliseconds duration) override {
    FakeClock::pause(duration);
    if (!jumped_) setWall(wallNow() - 1h);
    jumped_ = true;
  }

 private:
  bool jumped_ = false;
};

TEST_F(Wait, AClockChangeDoesNotStretchTheWait) {
  JumpingClock clock(at(12, 0, 10, 0));
  ScopedClock useClock(clock);
  const auto before = clock.monotonicNow();
  QVZ_Time::Wait(3);
  EXPECT_EQ(clock.monotonicNow() - before, 3000ms);
}

// A fake clock whose pauses also let a little real time pass, so the time-sliced pump runs.
class SlowFakeClock : public FakeClock {
 public:
  using FakeClock::FakeClock;
  void pause(std::chrono::milliseconds duration) override {
    FakeClock::pause(duration);
    std::this_thread::sleep_for(6ms);
  }
};

TEST_F(Wait, KeepsThePumpRunning) {
  SlowFakeClock clock(at(12, 0, 10, 700));
  ScopedClock useClock(clock);
  PumpCounter pump;
  QVZ_Time::Wait(0);  // 0.3 s of fake time in 10 ms passes
  EXPECT_GE(pump.passes, 10);
}

// What the test suite's variable does to a wait: N milliseconds a second from the call, with no
// rounding; a value that is not a whole number from 0 to 1000 leaves the waits as they are.
TEST(ShortenedWait, EachSecondLastsTheGivenMillisecondsAndABadValueChangesNothing) {
  struct Case {
    const char* value;
    int seconds;
    std::chrono::milliseconds expected;
  };
  const Case cases[] = {
      {"10", 10, 100ms}, {"10", 1, 10ms},      {"0", 30, 0ms},        {"1000", 2, 2000ms},
      {"10", 0, 0ms},    {"10", -5, 0ms},      {"-1", 2, 1600ms},     {"1001", 2, 1600ms},
      {"", 2, 1600ms},   {"10ms", 2, 1600ms},  {"99999999999999999999", 2, 1600ms},
  };
  for (const auto& c : cases) {
    strovia::test::ScopedEnvironmentVariable shortWaits(strovia::test::kShortWaitsVariable, c.value);
    FakeClock clock(at(12, 0, 10, 400));
    ScopedClock useClock(clock);
    const auto before = clock.monotonicNow();
    QVZ_Time::Wait(c.seconds);
    EXPECT_EQ(clock.monotonicNow() - before, c.expected) << '"' << c.value << "\", " << c.seconds << " s";
  }
}

}  // namespace
