// The Schedule tab in the main window's Qt view under the offscreen platform: showing it by a
// click on its tab or by the keyboard fills the task list and starts the refresh; leaving it ends
// the refresh. A click on a tab bar gives no focus, so this must not wait for one.

#include "ui/main_form_fixture.h"
#include "support/qt/qt_application.h"
#include "ui/qt/main_form_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

using namespace strovia;

class ScheduleTabView : public test::MainFormTest {
 protected:
  static void SetUpTestSuite() { test::qtApplication(); }
  void SetUp() override {
    MainFormTest::SetUp();
    view = std::make_unique<ui::MainFormView>(*form);
    form->Load();
    form->RefreshList = [this] { ++refreshed; };
    view->window()->show();
    QApplication::processEvents();
    for (QTabWidget* tabs : view->window()->findChildren<QTabWidget*>())
      if (tabs->count() == 6) bar = tabs->tabBar();
  }
  void TearDown() override {
    view.reset();
    MainFormTest::TearDown();
  }
  void clickTab(int tab) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
    QApplication::processEvents();
  }

  std::unique_ptr<ui::MainFormView> view;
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

}  // namespace
