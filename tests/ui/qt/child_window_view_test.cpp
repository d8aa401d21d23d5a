// The main window's view around a modal child window (wizard, restore window) under the offscreen
// platform: hidden while the child is open, shown again afterwards in the normal or maximised
// state it had before, never minimised (with no task bar a minimised window seems gone).

#include "ui/main_form_fixture.h"
#include "platform/controls/tray_icon.h"
#include "support/qt/qt_application.h"
#include "ui/qt/main_form_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace strovia;
using namespace strovia::controls;

class ChildWindowView : public test::MainFormTest {
 protected:
  static void SetUpTestSuite() { test::qtApplication(); }
  void SetUp() override {
    MainFormTest::SetUp();
    // As on the offscreen platform: no notification area, so Minimize minimises the window.
    setTrayAvailable(false);
    view = std::make_unique<ui::MainFormView>(*form);
    form->Load();
    QApplication::processEvents();
  }
  void TearDown() override {
    view.reset();
    MainFormTest::TearDown();
  }
  void trigger(const char* key) {
    QAction* action = view->binder().toolbarAction(form->tbTools, key);
    ASSERT_NE(action, nullptr) << key;
    action->trigger();
    QApplication::processEvents();
  }

  std::unique_ptr<ui::MainFormView> view;
};

TEST_F(ChildWindowView, TheMainWindowComesBackAsItWasBeforeTheChildNeverMinimised) {
  struct Case {
    const char* before;
    std::function<void()> arrange;
    bool maximised;  // afterwards
  };
  const Case cases[] = {
      {"normal", [] {}, false},
      {"maximised", [&] { view->window()->showMaximized(); }, true},
      {"minimised by the toolbar's Minimize", [&] { trigger("Minimize"); }, false},
  };
  for (const char* key : {"New", "Restore"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + ", window " + c.before);
      c.arrange();
      QApplication::processEvents();
      bool hiddenMeanwhile = false;
      const auto child = [&] { hiddenMeanwhile = !view->window()->isVisible(); };
      form->openWizard = child;
      form->openRestoreWindow = child;
      trigger(key);
      EXPECT_TRUE(hiddenMeanwhile);
      EXPECT_TRUE(view->window()->isVisible());
      EXPECT_FALSE(view->window()->isMinimized());
      EXPECT_EQ(view->window()->isMaximized(), c.maximised);
      EXPECT_EQ(form->WindowState(), c.maximised ? vbMaximized : vbNormal);
      view->window()->showNormal();
    }
  }
}

}  // namespace
