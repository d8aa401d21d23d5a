// The option handlers through the main window's widgets under the offscreen platform: the
// toolbar's Save, the destination picker, leaving a box, and the notification icon.

#include "common/tray.h"
#include "profiles/profile_store_fixture.h"
#include "support/qt/qt_application.h"
#include "support/scoped_home.h"
#include "platform/qt/qt_ui_services.h"
#include "ui/qt/main_form_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace strovia;
using namespace strovia::controls;
namespace fs = std::filesystem;

class OptionViews : public test::ProfileStoreTest {
 protected:
  static void SetUpTestSuite() { test::qtApplication(); }
  void SetUp() override {
    ProfileStoreTest::SetUp();
    openWindow();
  }
  void TearDown() override {
    view.reset();
    ProfileStoreTest::TearDown();
  }
  void openWindow() {
    view = std::make_unique<ui::MainFormView>(*form);
    form->Load();
    A_Strovia_Sub::Load_Settings();
    QApplication::processEvents();
  }
  // The widget of a model control, found by a tool tip given to it for the test.
  template <class Widget>
  Widget* widgetOf(Control& control) {
    const std::string marker = "test:" + control.Name();
    control.setToolTipText(marker);
    for (Widget* widget : view->window()->findChildren<Widget*>())
      if (widget->toolTip().toStdString() == marker) return widget;
    return nullptr;
  }
  // The archive size and file count boxes, in the shown and active window.
  std::pair<QLineEdit*, QLineEdit*> sizeAndFileBoxes() {
    auto* size = widgetOf<QLineEdit>(form->txtMaxZIPsize);
    auto* files = widgetOf<QLineEdit>(form->txtMaxFiles);
    view->window()->show();
    view->window()->activateWindow();
    return {size, files};
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < form->cmbProfiles.ListCount(); ++i) names.push_back(form->cmbProfiles.List(i));
    return names;
  }

  test::ScopedHome home;
  std::unique_ptr<ui::MainFormView> view;
};

TEST_F(OptionViews, ToolbarSaveCreatesAProfileThatTheNextStartLists) {
  QAction* save = view->binder().toolbarAction(form->tbTools, "SaveAs");
  ASSERT_NE(save, nullptr);
  ui.answerNextDialog("Weekly");
  save->trigger();
  EXPECT_TRUE(fs::is_regular_file(profilePath("Weekly")));
  EXPECT_EQ(form->cmbProfiles.Text(), "Weekly");

  // The next start: a new window reads the settings and the profile folder.
  view.reset();
  form = std::make_unique<forms::MainForm>();
  app::connectMainFormEvents(*form);
  profiles::connectProfileStore(*form);
  openWindow();
  const auto names = listed();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Weekly"), 1);
  EXPECT_EQ(form->cmbProfiles.Text(), "Weekly");
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(OptionViews, DestinationPickerSetsTheDestinationBox) {
  auto* button = widgetOf<QAbstractButton>(form->cmdSelectPath);
  auto* box = widgetOf<QLineEdit>(form->txtPathBackUp);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(box, nullptr);
  const fs::path chosen = test::makeTempDir("picked") / "archives";
  fs::create_directories(chosen);
  ui.answerNextDialog(chosen.string());
  button->click();
  QApplication::processEvents();
  EXPECT_EQ(box->text().toStdString(), chosen.string());
  EXPECT_EQ(form->txtPathBackUp.Text(), chosen.string());
}

TEST_F(OptionViews, LeavingTheArchiveSizeBoxChecksIt) {
  const auto [size, files] = sizeAndFileBoxes();
  ASSERT_NE(size, nullptr);
  ASSERT_NE(files, nullptr);
  size->setFocus(Qt::TabFocusReason);
  size->selectAll();
  QTest::keyClicks(size, "2.6");
  EXPECT_EQ(form->txtMaxZIPsize.Text(), "2.6") << "typing alone runs no check";
  files->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(form->txtMaxZIPsize.Text(), "3");
  EXPECT_EQ(size->text().toStdString(), "3");
}

// A real box, closed with Enter, takes the window's focus away and gives it back: the box that
// one box's check shows must not keep the next box from being checked when the user leaves it.
TEST_F(OptionViews, ABoxClosedWithEnterLeavesTheNextBoxChecked) {
  qt::QtUiServices realBoxes;
  platform::ScopedUiServices boxesOnScreen{realBoxes};
  int closed = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      QTest::keyClick(box, Qt::Key_Return);
      ++closed;
    }
  });
  closer.start(5);
  const auto [size, files] = sizeAndFileBoxes();
  ASSERT_NE(size, nullptr);
  ASSERT_NE(files, nullptr);
  QApplication::processEvents();

  files->setFocus(Qt::TabFocusReason);
  files->selectAll();
  QTest::keyClicks(files, "0");
  size->setFocus(Qt::TabFocusReason);  // leaves the file count: its box, closed with Enter
  // The closed box gives the window back its activation and the focus to the archive size (its
  // focus arrives as the window's, not as a move of the user's).
  view->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
  size->setFocus(Qt::ActiveWindowFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), size);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(form->txtMaxFiles.Text(), "1000");

  size->selectAll();
  QTest::keyClicks(size, "-5");
  files->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(closed, 2) << "leaving the archive size runs its check";
  EXPECT_EQ(form->txtMaxZIPsize.Text(), "100");
}

TEST_F(OptionViews, AlwaysOnTopSetsTheWindowHint) {
  view->window()->show();
  form->chkWinOnTop.setValue(vbChecked);
  EXPECT_TRUE(view->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(view->window()->isVisible()) << "the window is shown again after the flag changed";
  form->chkWinOnTop.setValue(vbUnchecked);
  EXPECT_FALSE(view->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OptionViews, TheNotificationIconFollowsTheModel) {
  ASSERT_NE(view->trayIcon(), nullptr);
  EXPECT_FALSE(view->trayIcon()->isVisible());
  EXPECT_EQ(view->trayIcon()->contextMenu(), view->popupMenu());
  setTrayAvailable(true);
  form->cmdSetTray();
  EXPECT_TRUE(view->trayIcon()->isVisible());
  EXPECT_EQ(view->trayIcon()->toolTip().toStdString(), "qvz Strovia XP");
  emit view->trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(view->trayIcon()->isVisible());
  EXPECT_TRUE(form->Visible());
  setTrayAvailable(false);
}

TEST_F(OptionViews, WithoutANotificationAreaTheWindowIsMinimisedAndTheStatusLineSaysWhy) {
  // As the program's Qt backend sets it: the offscreen platform shows no notification area.
  setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());
  ASSERT_FALSE(trayAvailable());
  QLabel* status = view->window()->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Start in sys tray", [&] { form->cmdSetTray(); }},
      {"Minimize", [&] { view->binder().toolbarAction(form->tbTools, "Minimize")->trigger(); }},
  };
  for (const auto& [way, intoTheTray] : ways) {
    SCOPED_TRACE(way);
    intoTheTray();
    QApplication::processEvents();
    EXPECT_TRUE(view->window()->isMinimized()) << "minimised, so the task bar still reaches it";
    EXPECT_TRUE(view->window()->isVisible()) << "not hidden without an icon to bring it back";
    EXPECT_FALSE(view->trayIcon()->isVisible());
    EXPECT_EQ(status->text().toStdString(), QVZ_API::kNoTrayNote) << "said once, not once per minimise";
    view->window()->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form->WindowState(), vbNormal);
  }
  EXPECT_TRUE(ui.boxes().empty()) << "the status line says it, no box";
}

}  // namespace
