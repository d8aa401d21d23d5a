// The main window on a small screen (800 by 600 pixels) under the offscreen platform:
// the window fits the screen, every control of every tab can be reached (the tabs scroll where they
// need to), and a backup run does not widen the window.

#include "common/date_text.h"
#include "support/file_times.h"
#include "ui/qt/backup_run_view_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

class SmallScreen : public BackupRunViewTest {
 protected:
  QMainWindow* window() const { return view->window(); }
  // A screen of 800 by 600 pixels: the top left of the offscreen one.
  QRect screen() const { return QRect(window()->screen()->availableGeometry().topLeft(), QSize(800, 600)); }

  // The window with its frame as large as the screen, as a user (or the window manager) makes it.
  void fillTheScreen() {
    QApplication::processEvents();
    const QRect frame = window()->frameGeometry();
    const QRect client = window()->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    window()->setGeometry(screen().marginsRemoved(margins));
    QApplication::processEvents();
  }

  // Shows the tabs, inner ones too, that hold `widget`.
  static void bringToFront(QWidget* widget) {
    for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
      if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget())) stack->setCurrentWidget(child);
    }
    QApplication::processEvents();
  }

  // Every widget of the window that the model binds, and shows, is on the screen: the page that
  // holds it lies on the screen and scrolls it into view.
  void expectEveryControlWithinReach() {
    for (const controls::Control* control : form->Controls()) {
      QWidget* widget = view->binder().widgetOf(*control);
      if (!widget || widget->isWindow()) continue;
      bringToFront(widget);
      if (!widget->isVisible()) continue;  // hidden by the model
      SCOPED_TRACE(control->displayName());
      QWidget* outer = widget;
      QScrollArea* page = nullptr;
      for (QWidget* up = widget->parentWidget(); up && !page; up = up->parentWidget()) {
        page = qobject_cast<QScrollArea*>(up);
        if (page && !page->widget()->isAncestorOf(widget)) page = nullptr;
      }
      if (page) {
        page->ensureWidgetVisible(widget, 0, 0);
        QApplication::processEvents();
        const QRect shown(widget->mapTo(page->viewport(), QPoint(0, 0)), widget->size());
        const QRect viewport = page->viewport()->rect();
        if (widget->width() <= viewport.width() && widget->height() <= viewport.height()) {
          EXPECT_TRUE(viewport.contains(shown)) << "scrolled into view";
        } else {
          EXPECT_TRUE(viewport.intersects(shown)) << "scrolled into view";
        }
        outer = page;
      }
      const QRect global(outer->mapToGlobal(QPoint(0, 0)), outer->size());
      EXPECT_TRUE(screen().contains(global)) << "on the screen: " << global.x() << "," << global.y() << " "
                                             << global.width() << "x" << global.height();
    }
  }

};

TEST_F(SmallScreen, EveryControlOfTheMainWindowCanBeReached) {
  form->Load();
  // The longest texts the window's labels and status line show: a date with its offset, a note.
  form->lblLastBackupDate.setCaption(zonedDateTimeText(clock.wallNow()));
  form->sbStatusBar.setPanelText(
      1, "The tray needs a notification area, which this desktop does not show: the window was minimised instead.");
  fillTheScreen();
  EXPECT_LE(window()->minimumSizeHint().width(), screen().width());
  EXPECT_LE(window()->minimumSizeHint().height(), screen().height());
  EXPECT_EQ(window()->frameGeometry(), screen()) << "as large as the screen, no larger";
  expectEveryControlWithinReach();
}

TEST_F(SmallScreen, ARunDoesNotWidenTheWindowAndItsDateKeepsItsOffset) {
  using namespace std::chrono;
  form->Load();
  fillTheScreen();
  const QSize size = window()->size();
  tick(docs);
  form->cmdBackUpNow();
  QApplication::processEvents();
  const std::string stored = statistic("lblLastBackupDate");
  EXPECT_TRUE(std::regex_match(stored, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d)")))
      << stored << ": the stored date carries its offset";
  EXPECT_EQ(form->lblLastBackupDate.Caption(), stored);
  EXPECT_EQ(window()->size(), size);
  EXPECT_LE(window()->minimumSizeHint().width(), screen().width());
  auto* date = qobject_cast<QLabel*>(view->binder().widgetOf(form->lblLastBackupDate));
  ASSERT_NE(date, nullptr);
  EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text())) << "on one line where there is room";

  // The next run of "since the last backup date" takes exactly the file changed since the first.
  const std::optional<system_clock::time_point> firstRun = parseDateText(stored);
  ASSERT_TRUE(firstRun.has_value());
  clock.advance(hours(1));
  setModificationTime((docs / "a.txt").string(), *firstRun - minutes(5));
  setModificationTime((docs / "b.txt").string(), *firstRun + minutes(5));
  form->cmbBackupTypes.setListIndex(1);
  delivered.clear();
  form->cmdBackUpNow();
  QApplication::processEvents();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(members(destination / delivered.front()), std::vector<std::string>{memberName(docs / "b.txt")});
  EXPECT_EQ(window()->size(), size);
  expectEveryControlWithinReach();
}

}  // namespace
}  // namespace strovia::test
