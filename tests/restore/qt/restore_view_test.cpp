// The restore window's Qt view under the offscreen platform: every control has its widget, the
// password is masked, search results reach the table, and the user's header clicks, row selection
// and double click reach the model.

#include "restore/restore_fixture.h"

#include "support/qt/qt_application.h"
#include "ui/qt/restore_view.h"
#include "ui/qt/window_views.h"
#include "ui/restore_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::RestoreWindowTest;

class RestoreViewTest : public RestoreWindowTest {
 protected:
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
};

TEST_F(RestoreViewTest, ShowsTheWindowAndCarriesTheUsersGridActionsToTheModel) {
  archive("a.zip", {source("v/big.bin", std::string(1000, 'x')), source("v/small.bin", std::string(900, 'y')),
                    source("v/tiny.bin", std::string(25, 'z'))});
  ui::frmRestore& w = openWindowWithRoot();
  ui::RestoreView view(w);
  EXPECT_EQ(view.binder().unboundControls(), std::vector<std::string>{"FG3"});  // bound by its own binding

  bool masked = false;
  for (QLineEdit* edit : view.findChildren<QLineEdit*>())
    if (edit->text() == QString(kPassword)) masked = edit->echoMode() == QLineEdit::Password;
  EXPECT_TRUE(masked);

  search(w, "*.bin");
  QTableWidget* grid = view.grid();
  ASSERT_EQ(grid->rowCount(), 3);
  ASSERT_EQ(grid->columnCount(), 7);
  EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "File Size ");
  EXPECT_EQ(grid->item(0, 1)->text(), "big.bin");

  // A click on the size header selects the column, then the window widens it to whole rows.
  view.show();
  QHeaderView* header = grid->horizontalHeader();
  const QPoint sizeHeader(header->sectionViewportPosition(3) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
  EXPECT_EQ(w.SortColumn, 3);
  EXPECT_EQ(w.FG3.Col(), 1);
  EXPECT_EQ(w.FG3.ColSel(), 6);
  EXPECT_EQ(w.FG3.RowSel(), 3);
  EXPECT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges().front().columnCount(), 6);
  EXPECT_TRUE(w.tbTools.Buttons(ui::kRestoreButton).Enabled());

  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
  EXPECT_EQ(w.FG3.TextMatrix(0, 3), "File Size ^");
  EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "File Size ^");
  EXPECT_EQ(grid->item(0, 3)->text(), "25");
  EXPECT_EQ(grid->item(2, 3)->text(), "1000");

  // A click on a cell of the second row: it becomes the current row.
  const QRect cell = grid->visualItemRect(grid->item(1, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(w.FG3.Row(), 2);
  EXPECT_EQ(w.FG3.RowSel(), 2);
  EXPECT_EQ(w.FG3.ColSel(), 6);
  EXPECT_EQ(grid->selectedRanges().size(), 1);
  view.hide();
}

TEST_F(RestoreViewTest, TheProgramsWindowViewsShowEachOpenedWindow) {
  ui::QtWindowViews views;
  ui::plugRestoreWindow(*form);
  // The modal loop of a test closes the window as soon as it is up.
  bool shown = false;
  ScopedModalLoop loop([&](Window& window) {
    shown = window.viewCount() == 1 && views.viewCount() == 1;
    window.Unload();
  });
  form->openRestoreWindow();
  EXPECT_TRUE(shown);
  EXPECT_EQ(views.viewCount(), 0u);  // gone with its window
}

}  // namespace
