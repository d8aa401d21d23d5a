// The mouse wheel over the main window's fields, under the offscreen platform: a user who scrolls a
// tab passes the pointer over drop-down lists, dates, the compression slider and the inner tabs;
// none of them changes unless it has the focus, and the turn is left to the page. With the focus,
// the wheel works as usual.

#include "ui/qt/main_form_view_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace strovia;
using namespace std::chrono;

class WheelOverFields : public test::MainFormViewFixture {
 protected:
  // One notch of the wheel, turned towards the user, over the middle of `widget`; whether a widget
  // took it (an event not taken goes on to the widget's parent: the page scrolls).
  static bool turnWheel(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
  }

  // Shows the tabs that hold `widget` (the main tabs and the inner ones).
  static void bringToFront(QWidget* widget) {
    for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
      for (QWidget* up = child->parentWidget(); up; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
          const int index = tabs->indexOf(child);
          if (index >= 0) tabs->setCurrentIndex(index);
        }
      }
    }
    QApplication::processEvents();
  }

};

TEST_F(WheelOverFields, NoFieldChangesUnderTheWheelUnlessItHasTheFocus) {
  form->Load();
  for (controls::ComboBox* list : {&form->cmbProfiles, &form->cmbLanguage, &form->cboDevices, &form->cboWriteSpeed}) {
    list->Clear();
    for (const char* entry : {"first", "second", "third"}) list->AddItem(entry);
    list->setVisible(true);
  }
  form->cmbProfiles.setListIndex(0);
  form->cmbLanguage.setListIndex(0);
  form->cboDevices.setListIndex(0);
  form->cboWriteSpeed.setListIndex(0);
  form->cmbBackupTypes.setListIndex(0);
  ASSERT_GE(form->cmbBackupTypes.ListCount(), 2);
  form->DTPicker1.setValue(year_month_day{year{2026}, December, day{14}});
  form->DTPicker2.setValue(year_month_day{year{2026}, December, day{14}});
  form->Slider1.setValue((form->Slider1.Min() + form->Slider1.Max()) / 2);
  form->SSTab2.setTab(0);

  const auto days = [](const controls::DatePicker& date) {
    return static_cast<long>(sys_days(date.Value()).time_since_epoch().count());
  };
  const auto widgetOf = [&](const controls::Control& control) { return view->binder().widgetOf(control); };
  QTabWidget* innerTabs = qobject_cast<QTabWidget*>(widgetOf(form->SSTab2));
  ASSERT_NE(innerTabs, nullptr);
  struct Field {
    const char* name;
    QWidget* widget;
    std::function<long()> value;
  };
  const Field fields[] = {
      {"profile list", widgetOf(form->cmbProfiles), [&] { return long{form->cmbProfiles.ListIndex()}; }},
      {"backup type", widgetOf(form->cmbBackupTypes), [&] { return long{form->cmbBackupTypes.ListIndex()}; }},
      {"language", widgetOf(form->cmbLanguage), [&] { return long{form->cmbLanguage.ListIndex()}; }},
      {"recorder", widgetOf(form->cboDevices), [&] { return long{form->cboDevices.ListIndex()}; }},
      {"write speed", widgetOf(form->cboWriteSpeed), [&] { return long{form->cboWriteSpeed.ListIndex()}; }},
      {"older than", widgetOf(form->DTPicker1), [&] { return days(form->DTPicker1); }},
      {"younger than", widgetOf(form->DTPicker2), [&] { return days(form->DTPicker2); }},
      {"compression", widgetOf(form->Slider1), [&] { return long{form->Slider1.Value()}; }},
      {"inner tabs", innerTabs->tabBar(), [&] { return long{form->SSTab2.Tab()}; }},
  };

  view->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
  for (const Field& field : fields) {
    SCOPED_TRACE(field.name);
    ASSERT_NE(field.widget, nullptr);
    bringToFront(field.widget);
    ASSERT_TRUE(field.widget->isVisible());
    view->window()->setFocus();
    ASSERT_FALSE(field.widget->hasFocus());
    const long before = field.value();
    EXPECT_FALSE(turnWheel(field.widget)) << "the turn is left to the page";
    EXPECT_EQ(field.value(), before) << "unchanged without the focus";
    EXPECT_FALSE(field.widget->hasFocus()) << "the wheel gives no focus";

    field.widget->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field.widget->hasFocus());
    turnWheel(field.widget);
    EXPECT_NE(field.value(), before) << "with the focus the wheel changes it";
  }
}

}  // namespace
