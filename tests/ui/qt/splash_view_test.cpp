/*
 * Checks the splash form's Qt view. The first test builds the view directly: every control is
 * bound, and Show puts up a window with the "1 times" label, the product name, a progress bar at
 * its maximum and the form's width in pixels. Unload hides that window. The second test makes the
 * view through platform::createWindowView while a ui::QtWindowViews registry exists. When the form
 * goes out of scope, the registry loses the view and the window leaves the screen.
 */
#include "ui/qt/splash_view.h"
#include "ui/qt/window_views.h"

#include "common/program_values.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/window_views.h"
#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace {

using namespace strovia;

// Looks only at visible top-level windows, so a hidden or destroyed splash no longer matches. It
// returns the window with a label whose text equals `text` exactly, or null.
QWidget* visibleWindowShowing(const QString& text) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QLabel* label : top->findChildren<QLabel*>()) {
      if (label->text() == text) return top;
    }
  }
  return nullptr;
}

class SplashView : public ::testing::Test {
 protected:
  // Widgets need a QApplication, so the suite sets it up once through the shared helper before any
  // test builds a view.
  static void SetUpTestSuite() { test::qtApplication(); }
  // Removes the registry file so that settings stored by an earlier test do not carry over into
  // what the splash shows.
  void SetUp() override { std::filesystem::remove_all(platform::registryFile()); }

  platform::FakeClock clock;
  // Installs the fake clock for the test's lifetime. It is declared after `clock`, so it is
  // destroyed first and never outlives the clock it refers to.
  platform::ScopedClock installedClock{clock};
};

TEST_F(SplashView, EveryControlHasAWidgetAndTheWindowShowsTheCount) {
  frmSplash splash;
  ui::SplashView view(splash);
  EXPECT_TRUE(view.unboundControls().empty());

  g_SplashWait = true;
  splash.Show();
  EXPECT_TRUE(view.window()->isVisible());
  EXPECT_EQ(visibleWindowShowing("1 times"), view.window());
  EXPECT_NE(visibleWindowShowing(product::kProductName), nullptr);
  const auto* bar = view.window()->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The model keeps its width in twips, and the window's pixel width must match the converted
  // value.
  EXPECT_EQ(view.window()->width(), controls::twipsToPixels(splash.Width()));

  splash.Unload();
  EXPECT_FALSE(view.window()->isVisible());
}

// The view is made by the platform hook, not by the test, so only the registry's count shows that
// it exists and when it goes.
TEST_F(SplashView, StartUpsViewGoesWithItsWindow) {
  ui::QtWindowViews views;
  {
    frmSplash splash;
    platform::createWindowView(splash);
    EXPECT_EQ(views.viewCount(), 1u);
    g_SplashWait = true;
    splash.Show();
    EXPECT_NE(visibleWindowShowing("1 times"), nullptr);
  }
  // The form was destroyed at the end of the inner block, and its view must go with it.
  EXPECT_EQ(views.viewCount(), 0u);
  EXPECT_EQ(visibleWindowShowing("1 times"), nullptr);
}

}  // namespace
