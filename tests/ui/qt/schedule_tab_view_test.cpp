// The Schedule tab in the main window's Qt view under the offscreen platform: showing it by a
// click on its tab or by the keyboard fills the task list and starts the refresh; leaving it ends
// the refresh. A click on a tab bar gives no focus, so this must not wait for one. A task the user
// clicked stays chosen through the refresh, so the buttons act on it.

#include "platform/controls/timer.h"
#include "platform/task_scheduler.h"
#include "support/fake_systemctl.h"
#include "ui/qt/main_form_view_fixture.h"
#include "ui/scheduled_tasks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace strovia;

class ScheduleTabView : public test::MainFormViewFixture {
 protected:
  void SetUp() override {
    MainFormViewFixture::SetUp();
    form->Load();
    form->RefreshList = [this] { ++refreshed; };
    view->window()->show();
    QApplication::processEvents();
    for (QTabWidget* tabs : view->window()->findChildren<QTabWidget*>())
      if (tabs->count() == 6) bar = tabs->tabBar();
  }
  void clickTab(int tab) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
    QApplication::processEvents();
  }

  QTabBar* bar = nullptr;
  int refreshed = 0;
};

TEST_F(ScheduleTabView, AClickOnTheTabListsTheTasksAndLeavingItEndsTheRefresh) {
  ASSERT_NE(bar, nullptr);
  clickTab(forms::kTabSchedule);
  EXPECT_EQ(form->SSTab1.Tab(), forms::kTabSchedule);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(form->TimerRT.Enabled());
  clickTab(forms::kTabSchedule);
  EXPECT_EQ(refreshed, 1) << "a click on the tab already shown changes nothing";
  clickTab(forms::kTabBackup);
  EXPECT_FALSE(form->TimerRT.Enabled());
  EXPECT_EQ(refreshed, 1);
}

TEST_F(ScheduleTabView, TheKeyboardReachesTheTabToo) {
  ASSERT_NE(bar, nullptr);
  form->SSTab1.setTab(forms::kTabZipOptions);
  QApplication::processEvents();
  EXPECT_EQ(refreshed, 0);
  bar->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bar, Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_EQ(form->SSTab1.Tab(), forms::kTabSchedule);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(form->TimerRT.Enabled());
  QTest::keyClick(bar, Qt::Key_Left);
  QApplication::processEvents();
  EXPECT_FALSE(form->TimerRT.Enabled());
}

// The task list on the real systemd scheduler (a fake systemctl on PATH).
class ScheduleTabTasks : public ScheduleTabView {
 protected:
  void SetUp() override {
    ScheduleTabView::SetUp();
    platform::setTaskScheduler(&scheduler);
    ui::plugScheduledTasks(*form);
    for (const char* name : {"A task", "B task"}) {
      platform::TaskUnitValues task;
      task.name = name;
      task.program = "/opt/strovia/strovia";
      task.arguments = {"/run", "/profile:Standard"};
      task.workingFolder = "/opt/strovia";
      task.programHome = "/opt/strovia";
      scheduler.save(task);
    }
    list = widgetOf<QListWidget>(form->lstTasks);
  }
  void TearDown() override {
    platform::setTaskScheduler(nullptr);
    ScheduleTabView::TearDown();
  }
  // The widget of a model control, found by a tool tip given to it for the test.
  template <class Widget>
  Widget* widgetOf(controls::Control& control) {
    const std::string marker = "test:" + control.Name();
    control.setToolTipText(marker);
    for (Widget* widget : view->window()->findChildren<Widget*>())
      if (widget->toolTip().toStdString() == marker) return widget;
    return nullptr;
  }

  test::FakeSystemctl systemctl;
  platform::SystemdTaskScheduler scheduler{test::makeTempDir("units")};
  QListWidget* list = nullptr;
};

TEST_F(ScheduleTabTasks, TheTimersRefreshKeepsTheClickedTaskChosenForRunNow) {
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(list, nullptr);
  clickTab(forms::kTabSchedule);
  ASSERT_EQ(list->count(), 2);
  const QListWidgetItem* second = list->item(1);
  ASSERT_EQ(second->text().toStdString(), "B task");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(second).center());
  QApplication::processEvents();
  ASSERT_EQ(form->lstTasks.ListIndex(), 1);

  for (int tick = 0; tick < 2; ++tick) {
    clock.advance(std::chrono::seconds(5));
    controls::fireDueTimers();
    QApplication::processEvents();
  }
  EXPECT_EQ(form->lstTasks.ListIndex(), 1);
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text().toStdString(), "B task");
  EXPECT_TRUE(list->currentItem()->isSelected());

  QAbstractButton* runNow = widgetOf<QAbstractButton>(form->cmdRun);
  ASSERT_NE(runNow, nullptr);
  systemctl.clearCalls();
  runNow->click();
  QApplication::processEvents();
  EXPECT_EQ(systemctl.callLines(), std::vector<std::string>{"start --no-block strovia-B\\x20task.service"});
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
