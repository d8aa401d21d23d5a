/*
 * Checks that runMainWindowEventLoop returns 0 once the main form's exit sequence has unloaded the
 * window, whether the exit runs inside the running loop or before the loop starts. A single-shot
 * watchdog in each test quits the application after ten seconds and sets timedOut_, so a loop that
 * never ends fails the test instead of hanging it.
 */
#include "ui/qt/main_window_loop.h"

#include "forms/main_form.h"
#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

using strovia::forms::MainForm;
using strovia::ui::runMainWindowEventLoop;

class MainWindowLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
  // Ends a loop that would not end by itself; stopped with the test.
  void SetUp() override {
    watchdog_.setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] {
      timedOut_ = true;
      QCoreApplication::quit();
    });
    watchdog_.start(10000);
  }

  QTimer watchdog_;
  bool timedOut_ = false;
};

TEST_F(MainWindowLoop, EndsWhenTheExitSequenceHasUnloadedTheWindow) {
  MainForm form;
  form.Load();
  QTimer exit;
  exit.setSingleShot(true);
  QObject::connect(&exit, &QTimer::timeout, [&] { form.mnuExit_Click(); });
  // A zero timeout fires on the loop's first pass, so mnuExit_Click runs inside the loop.
  exit.start(0);
  EXPECT_EQ(runMainWindowEventLoop(), 0);
  EXPECT_FALSE(timedOut_) << "the exit sequence did not end the loop";
  EXPECT_FALSE(form.isLoaded());
}

TEST_F(MainWindowLoop, WindowUnloadedBeforeTheLoopEndsTheProgramAtOnce) {
  MainForm form;
  form.Load();
  // The loop is entered with the form already unloaded and must return at once.
  form.mnuExit_Click();  // during start-up, before the loop runs
  EXPECT_EQ(runMainWindowEventLoop(), 0);
  EXPECT_FALSE(timedOut_);
}

}  // namespace
