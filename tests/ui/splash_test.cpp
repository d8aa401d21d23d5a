/*
 * Tests the splash form: it counts starts in the UseCounter setting, shows the product name,
 * version and user, and stays on screen for its display time while pumping events before clearing
 * g_SplashWait. Each test starts with the registry file removed and g_SplashWait set, and a
 * FakeClock is installed for the fixture's lifetime, so the splash's three-second wait moves fake
 * time. A test may put a folder in the registry file's place; TearDown removes it together with
 * any event pump hook.
 */
#include "support/fake_clock.h"
#include "ui/frm_splash.h"

#include "common/log_capture.h"
#include "common/program_values.h"
#include "common/registry.h"
#include "common/system_info.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace strovia;
using namespace std::chrono_literals;

class Splash : public test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    std::filesystem::remove_all(platform::registryFile());
    QVZ_GetSystemInfos::GetPCInfos();
    // The flag is raised before every test so that a test can observe the splash clearing it.
    g_SplashWait = true;
  }
  // A test may leave a store that cannot be written (a folder in the file's place): the tests after
  // it in the same program start without one.
  void TearDown() override {
    platform::setEventPumpBackend(nullptr);
    std::filesystem::remove_all(platform::registryFile());
  }

  // These helpers use the same application key, section and name as frmSplash, so they read and
  // write the splash's own counter.
  static RegValue storedCounter() {
    return QVZ_Registry::GetSettingLM(frmSplash::counterApplicationKey(), "Settings", "UseCounter", RegValue());
  }
  static void storeCounter(const RegValue& value) {
    QVZ_Registry::SaveSettingLM(frmSplash::counterApplicationKey(), "Settings", "UseCounter", value);
  }

  platform::FakeClock clock;
  platform::ScopedClock installedClock{clock};
};

TEST_F(Splash, CountsTheStartsOfThisUser) {
  struct Case {
    const char* what;
    RegValue stored;
    std::string shown;
  };
  // The shown count is the stored value plus one: no value counts as 0 and shows "1 times", 9
  // shows "10", and the text "41" is read as 41 and shows "42".
  const Case cases[] = {
      {"first start: no value counts as 0", RegValue(), "1 times"},
      {"tenth start", RegValue(9), "10 times"},
      {"a value stored as text", RegValue("41"), "42 times"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty store, so the previous case's count does not carry over.
    std::filesystem::remove_all(platform::registryFile());
    if (!c.stored.isEmpty()) storeCounter(c.stored);
    frmSplash splash;
    splash.Show();
    EXPECT_EQ(splash.lblUseCounter.Caption(), c.shown);
    // std::stoi reads "42 times" as 42, which must now be stored as a number rather than as text.
    EXPECT_EQ(storedCounter(), RegValue(std::stoi(c.shown))) << "stored back as a number";
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(Splash, CounterThatCannotBeReadOrWrittenStillShowsACount) {
  // "many" is not a number, so the splash counts from 0, shows 1, logs one report and stores 1.
  storeCounter(RegValue("many"));
  {
    frmSplash splash;
    splash.Show();
    EXPECT_EQ(splash.lblUseCounter.Caption(), "1 times");
  }
  EXPECT_EQ(reportsOf("Form_Load of Formular frmSplash"), 1) << "the unreadable value";
  EXPECT_EQ(storedCounter(), RegValue(1));

  // A store that cannot be written (here: a folder in the file's place) keeps the old value.
  std::filesystem::remove_all(platform::registryFile());
  // A folder in the registry file's place makes saving fail, yet the splash still shows a count
  // and clears the flag.
  std::filesystem::create_directories(platform::registryFile());
  frmSplash splash;
  splash.Show();
  EXPECT_EQ(splash.lblUseCounter.Caption(), "1 times");
  EXPECT_FALSE(g_SplashWait);
}

TEST_F(Splash, NamesProductVersionAndUser) {
  frmSplash splash;
  splash.Show();
  const std::string version = "v. " + std::to_string(product::kVersionMajor) + "." +
                              std::to_string(product::kVersionMinor) + "." + std::to_string(product::kVersionRevision);
  EXPECT_EQ(splash.lblVersion.Caption(), version);
  EXPECT_EQ(splash.lblVersion2.Caption(), version);
  EXPECT_EQ(splash.lblTitle.Caption(), product::kProductName);
  EXPECT_EQ(splash.lblTitel2.Caption(), product::kProductName);
  EXPECT_EQ(splash.lblUserID.Caption(), g_UserName);
  EXPECT_EQ(splash.lblLoading.Caption(), "loading ...");
  EXPECT_EQ(splash.lblUsedText.Caption(), "You have used this application");
}

TEST_F(Splash, StaysOnTheScreenThreeSecondsOnTheClockThenClearsTheFlag) {
  controls::setScreenSizePixels(1920, 1080);
  frmSplash splash;
  int pumpsWhileShown = 0;
  bool flagFellTooEarly = false;
  const auto shownAt = clock.monotonicNow();
  // The hook runs on each pump during the wait; it counts the pumps while the splash is visible
  // and notes whether the flag fell before kDisplayTime had passed.
  platform::setEventPumpBackend([&] {
    if (splash.Visible()) ++pumpsWhileShown;
    if (!g_SplashWait && clock.monotonicNow() - shownAt < frmSplash::kDisplayTime) flagFellTooEarly = true;
  });
  splash.Show();
  // Show returns only after the wait ends, so the elapsed fake time is how long the splash waited.
  const auto waited = clock.monotonicNow() - shownAt;

  EXPECT_GE(waited, 3s);
  EXPECT_LT(waited, 3s + 50ms) << "the wait ends soon after its three seconds";
  EXPECT_FALSE(g_SplashWait);
  EXPECT_FALSE(flagFellTooEarly);
  EXPECT_GT(pumpsWhileShown, 0) << "window messages run while the splash waits";
  EXPECT_TRUE(splash.Visible());
  EXPECT_EQ(splash.ProgressBar1.Value(), splash.ProgressBar1.Max());
  // The splash is centred: 1920 pixels converted to twips, minus the form's width, then halved.
  EXPECT_EQ(splash.Left(), (controls::pixelsToTwips(1920) - splash.Width()) / 2);
  EXPECT_EQ(splash.Top(), (controls::pixelsToTwips(1080) - splash.Height()) / 2);
  // The screen size is set back to 1024 by 768 for the tests that run later.
  controls::setScreenSizePixels(1024, 768);
}

}  // namespace
