/*
 * Tests the Timer control against a fake clock that each test installs, so time moves only when a
 * test advances it, and ticks run only when the event pump makes a pass. The tests pin down when a
 * tick is due, and that a late pass runs the handler once and restarts the interval from then.
 * They also show that a disabled timer or one with a zero interval is never scheduled, and that
 * enabling again restarts the interval. A handler that pumps is not re-entered while other timers
 * keep firing, and a handler that throws is logged and keeps its timer.
 */
#include "common/error_log.h"
#include "platform/clock.h"
#include "platform/controls/controls.h"
#include "platform/event_pump.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace strovia::controls;
using strovia::platform::FakeClock;
using strovia::platform::pumpEventsNow;
using strovia::platform::ScopedClock;
using namespace std::chrono_literals;

// A window with one timer that counts its ticks. The timer starts disabled with a 5000 ms
// interval, so each test picks the moment the interval begins by enabling it.
class TimerWindow : public Window {
 public:
  TimerWindow() : Window("fMainForm") {
    TimerRT.setEnabled(false);
    TimerRT.setInterval(5000);
    TimerRT.Tick = [this] { ++ticks; };
  }
  int ticks = 0;
  Timer TimerRT{*this, "TimerRT"};
};

class TimerTest : public ::testing::Test {
 protected:
  FakeClock fakeClock;
  // Declared after fakeClock, so it is destroyed first; while it lives, every timer in the test
  // reads fakeClock.
  ScopedClock installed{fakeClock};
};

TEST_F(TimerTest, FiresOncePerElapsedIntervalWhenThePumpRuns) {
  TimerWindow w;
  w.TimerRT.setEnabled(true);
  // 4999 ms is one short of the interval, so the pass finds nothing due. The next millisecond
  // makes it due, and a second pass at the same instant must not fire again.
  fakeClock.advance(4999ms);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 0);
  fakeClock.advance(1ms);
  pumpEventsNow();
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 1);
  fakeClock.advance(5000ms);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 2);
}

TEST_F(TimerTest, LatePumpRunsTheHandlerOnceWithoutCatchingUp) {
  TimerWindow w;
  w.TimerRT.setEnabled(true);
  // 16000 ms covers three whole intervals and more, yet the pass fires once. The next due time is
  // 16000 + 5000, so nothing is due 4999 ms later.
  fakeClock.advance(16000ms);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 1);
  fakeClock.advance(4999ms);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 1) << "the next interval starts at the late tick";
}

TEST_F(TimerTest, DisabledOrZeroIntervalNeverFires) {
  TimerWindow w;
  fakeClock.advance(60s);
  pumpEventsNow();
  w.TimerRT.setEnabled(true);
  // An enabled timer with a zero interval schedules nothing either, so nextTimerDue stays empty.
  w.TimerRT.setInterval(0);
  fakeClock.advance(60s);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 0);
  EXPECT_FALSE(nextTimerDue().has_value());
}

TEST_F(TimerTest, EnablingAgainStartsAFreshInterval) {
  TimerWindow w;
  w.TimerRT.setEnabled(true);
  fakeClock.advance(4000ms);
  w.TimerRT.setEnabled(false);
  w.TimerRT.setEnabled(true);
  fakeClock.advance(4000ms);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 0);
  // Enabling again at 4000 ms makes the timer due at 4000 + 5000 = 9000. The clock now reads 8000,
  // which is 1000 ms short.
  EXPECT_EQ(nextTimerDue(), fakeClock.monotonicNow() + 1000ms);
}

TEST_F(TimerTest, HandlerThatPumpsIsNotReenteredButOtherTimersRun) {
  TimerWindow w;
  Timer tmrOther{w, "tmrOther"};
  int otherTicks = 0;
  int depth = 0;
  int deepest = 0;
  tmrOther.setInterval(100);
  tmrOther.Tick = [&] { ++otherTicks; };
  // Each loop pass moves the clock past a whole interval, so TimerRT is due again while its own
  // handler runs. deepest staying 1 shows it is not re-entered, while tmrOther, at 100 ms, fires
  // on each of the three pumps.
  w.TimerRT.Tick = [&] {
    ++w.ticks;
    ++depth;
    deepest = std::max(deepest, depth);
    // A long handler that waits while letting messages run, as the waits do.
    for (int i = 0; i < 3; ++i) {
      fakeClock.advance(6000ms);
      pumpEventsNow();
    }
    --depth;
  };
  w.TimerRT.setEnabled(true);
  fakeClock.advance(5000ms);
  pumpEventsNow();
  EXPECT_EQ(w.ticks, 1);
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(otherTicks, 3);
}

TEST_F(TimerTest, HandlerMayStopOrDestroyItsTimer) {
  auto w = std::make_unique<TimerWindow>();
  w->TimerRT.Tick = [&] { w->TimerRT.setEnabled(false); };
  w->TimerRT.setEnabled(true);
  fakeClock.advance(5s);
  pumpEventsNow();
  EXPECT_FALSE(w->TimerRT.Enabled());

  // The handler destroys the window and its timer during the pass; the later pass has no timer
  // left to run.
  w->TimerRT.Tick = [&] { w.reset(); };
  w->TimerRT.setEnabled(true);
  fakeClock.advance(5s);
  pumpEventsNow();
  EXPECT_EQ(w, nullptr);
  fakeClock.advance(5s);
  pumpEventsNow();
}

TEST_F(TimerTest, FailureInAHandlerIsLoggedAndTheTimerGoesOn) {
  TimerWindow w;
  w.TimerRT.Tick = [&] {
    ++w.ticks;
    throw strovia::Error(53, "File not found");
  };
  w.TimerRT.setEnabled(true);
  // The log is removed first, so the searches below find only this test's entries.
  std::filesystem::remove(strovia::errorlog::logFile());
  fakeClock.advance(5s);
  pumpEventsNow();
  fakeClock.advance(5s);
  pumpEventsNow();
  std::ostringstream content;
  content << std::ifstream(strovia::errorlog::logFile()).rdbuf();
  const std::string log = content.str();
  EXPECT_EQ(w.ticks, 2);
  // The logged context names the handler as TimerRT_Timer and the window by the name given to
  // Window.
  EXPECT_NE(log.find("TimerRT_Timer of Formular fMainForm"), std::string::npos) << log;
  EXPECT_NE(log.find("File not found"), std::string::npos);
}

TEST_F(TimerTest, DoEventsFiresDueTimers) {
  TimerWindow w;
  w.TimerRT.setEnabled(true);
  fakeClock.advance(5s);
  // DoEvents is time-sliced on real time; a pass that must happen uses pumpEventsNow, and a loop
  // of DoEvents calls reaches a pass within a few milliseconds.
  for (int i = 0; i < 1000000 && w.ticks == 0; ++i) DoEvents();
  // The loop stops at the first tick, so exactly one pass fired it.
  EXPECT_EQ(w.ticks, 1);
}

}  // namespace
