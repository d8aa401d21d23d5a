/*
 * Checks that a thousand DoEvents calls right after a forced pass reach the backend between one
 * and 49 times.
 */
#include "platform/event_pump.h"

#include <gtest/gtest.h>

namespace {

TEST(EventPump, TightLoopPumpsOnlyOncePerTimeSlice) {
  int passes = 0;
  strovia::platform::setEventPumpBackend([&] { ++passes; });
  strovia::platform::pumpEventsNow();
  for (int i = 0; i < 1000; ++i) DoEvents();
  strovia::platform::setEventPumpBackend(nullptr);
  EXPECT_GE(passes, 1);
  EXPECT_LT(passes, 50);
}

}  // namespace
