/*
 * Tests the Qt backends that installQtBackends puts in place: the UI services, the event pump,
 * window timers, message and input boxes, and the conversion of file filters. Each fixture test
 * installs the backends and removes them afterwards. Dialog tests queue an action on a zero-delay
 * timer, which runs inside the modal loop of the next box and answers it.
 */
#include "platform/controls/controls.h"
#include "platform/event_pump.h"
#include "platform/qt/gui_application.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace strovia::platform;
using strovia::qt::QtUiServices;

class QtBackendsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
  void SetUp() override { strovia::qt::installQtBackends(); }
  void TearDown() override { strovia::qt::removeQtBackends(); }

  // Runs `action` on the dialog that the next modal call shows.
  static void onNextDialog(std::function<void(QWidget*)> action) {
    // The timer fires only once an event loop runs, which here is the modal loop of the dialog
    // shown next, so the active modal widget is that dialog.
    QTimer::singleShot(0, [action] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      action(dialog);
    });
  }
};

// Waits (processing events) until `done` holds; false after a generous deadline.
bool waitUntil(const std::function<bool()>& done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    // Gives up after 10 seconds, waiting 5 ms between checks while processing events.
    if (elapsed.elapsed() > 10000) return false;
    QTest::qWait(5);
  }
  return true;
}

TEST_F(QtBackendsTest, InstallsTheQtServicesAndThePump) {
  EXPECT_NE(dynamic_cast<QtUiServices*>(&uiServices()), nullptr);
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  pumpEventsNow();
  EXPECT_TRUE(ran) << "DoEvents runs pending Qt events";
  // Removing the backends brings back the headless services. The test installs them again so that
  // TearDown has them to remove.
  strovia::qt::removeQtBackends();
  EXPECT_NE(dynamic_cast<HeadlessUiServices*>(&uiServices()), nullptr);
  strovia::qt::installQtBackends();
}

TEST_F(QtBackendsTest, WindowTimersFireWhileTheEventLoopIdles) {
  strovia::controls::Window owner("fMainForm");
  strovia::controls::Timer TimerRT(owner, "TimerRT");
  int ticks = 0;
  TimerRT.Tick = [&] { ++ticks; };
  TimerRT.setInterval(10);
  // Nobody calls DoEvents here: the Qt event loop alone must wake up for the timer.
  EXPECT_TRUE(waitUntil([&] { return ticks >= 2; }));
  // After disabling, 50 ms with events processed must add no tick.
  TimerRT.setEnabled(false);
  const int stopped = ticks;
  QTest::qWait(50);
  EXPECT_EQ(ticks, stopped);
}

TEST_F(QtBackendsTest, MessageBoxShowsTheButtonsIconAndDefaultOfItsStyle) {
  onNextDialog([](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Delete");
    EXPECT_EQ(box->text(), "Delete the profile?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->buttons().size(), 3);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    QTest::keyClick(box, Qt::Key_Return);
  });
  // vbDefaultButton2 makes No, the second of Yes, No and Cancel, the default, so Return answers
  // vbNo.
  EXPECT_EQ(MsgBox("Delete the profile?", vbYesNoCancel + vbQuestion + vbDefaultButton2, "Delete"), vbNo);

  onNextDialog([](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Retry)->click();
  });
  EXPECT_EQ(MsgBox("Drive not ready", vbRetryCancel + vbCritical + vbDefaultButton2), vbRetry);

  onNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_EQ(MsgBox("Saved", vbOKOnly + vbInformation, "Info"), vbOK) << "Escape closes a box with OK alone";
}

TEST_F(QtBackendsTest, InputBoxAnswersTheTextOrEmptyWhenCancelled) {
  onNextDialog([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->textValue(), "Standard");
    input->setTextValue("Photos");
    input->accept();
  });
  EXPECT_EQ(InputBox("Profile name", "Save as", "Standard"), "Photos");

  // Rejecting the dialog makes InputBox answer an empty string rather than the default text.
  onNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  EXPECT_EQ(InputBox("Profile name", "Save as", "Standard"), "");
}

TEST(QtFileFilter, ProgramFiltersBecomeQtFilters) {
  const std::pair<std::string, QString> cases[] = {
      {"Program Files (*.exe)|*.exe|All Files (*.*)|*.*", "Program Files (*.exe);;All Files (*)"},
      {"Backup Log Files (*.log)|*.log", "Backup Log Files (*.log)"},
      {"Archives|*.zip;*.cry", "Archives (*.zip *.cry)"},
      {"", ""},
  };
  // Each description and pattern pair becomes one Qt entry, with entries joined by ";;". A pattern
  // of *.* becomes *, a description without parentheses gets its patterns appended with ";" turned
  // into spaces, and an empty filter stays empty.
  for (const auto& [filter, expected] : cases) EXPECT_EQ(strovia::qt::qtFileFilter(filter), expected) << filter;
}

}  // namespace
