// The restore window's Qt view under the offscreen platform: every control has its widget, the
// password is masked, search results reach the table, and the user's header clicks, row selection
// and double click reach the model.

#include "restore/restore_fixture.h"

#include "support/qt/qt_application.h"
#include "ui/qt/restore_view.h"
#include "ui/qt/window_views.h"
#include "ui/restore_window.h"
#include "restore/result_row.h"
#include "platform/clock.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

#include <chrono>
#include <cmath>
#include <set>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::RestoreWindowTest;
namespace fs = std::filesystem;

class RestoreViewTest : public RestoreWindowTest {
 protected:
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
};

TEST_F(RestoreViewTest, ShowsTheWindowAndCarriesTheUsersGridActionsToTheModel) {
  archive("a.zip", {source("v/big.bin", std::string(1000, 'x')), source("v/small.bin", std::string(900, 'y')),
                    source("v/tiny.bin", std::string(25, 'z'))});
  forms::frmRestore& w = openWindowWithRoot();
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
  EXPECT_TRUE(w.tbTools.Buttons(forms::kRestoreButton).Enabled());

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

// How the user selects rows of the grid, from one row to another (model rows, 1 the first). Arrow
// keys without Shift move a selection of one row.
enum class Gesture { Drag, ShiftClick, ShiftArrows, Arrows };

struct SelectionCase {
  const char* name;
  Gesture gesture;
  int from;  // the row pressed, or clicked before the other click or the arrow keys
  int to;    // the row the gesture ends on
};

// The restore window's view showing the rows that a search for "*.bin" finds in an archive of
// `files`.
class ShownResults : public RestoreViewTest {
 protected:
  void TearDown() override {
    view.reset();
    RestoreViewTest::TearDown();
  }
  QTableWidget* showResults(const std::vector<fs::path>& files) {
    archive("a.zip", files);
    forms::frmRestore& w = openWindowWithRoot();
    view = std::make_unique<ui::RestoreView>(w);
    search(w, "*.bin");
    view->show();
    return view->grid();
  }
  std::unique_ptr<ui::RestoreView> view;
};

class GridSelection : public ShownResults, public ::testing::WithParamInterface<SelectionCase> {};

// The grid's Row is where the selection began and RowSel where it ended, whichever way it went;
// the restore runs from the one to the other.
TEST_P(GridSelection, RowIsWhereItBeganAndRowSelWhereItEnded) {
  const SelectionCase& c = GetParam();
  std::vector<fs::path> files;
  for (int i = 1; i <= 5; ++i) files.push_back(source("g/" + std::to_string(i) + ".bin", std::to_string(i)));
  QTableWidget* grid = showResults(files);
  forms::frmRestore& w = *restore;
  ASSERT_EQ(grid->rowCount(), 5);
  const auto cell = [&](int modelRow) { return grid->visualItemRect(grid->item(modelRow - 1, 2)).center(); };
  QWidget* cells = grid->viewport();
  switch (c.gesture) {
    case Gesture::Drag:
      QTest::mousePress(cells, Qt::LeftButton, {}, cell(c.from));
      for (int row = c.from; row != c.to;) {
        row += c.to > c.from ? 1 : -1;
        QTest::mouseMove(cells, cell(row));
      }
      QTest::mouseRelease(cells, Qt::LeftButton, {}, cell(c.to));
      break;
    case Gesture::ShiftClick:
      QTest::mouseClick(cells, Qt::LeftButton, {}, cell(c.from));
      QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, cell(c.to));
      break;
    case Gesture::ShiftArrows:
    case Gesture::Arrows:
      QTest::mouseClick(cells, Qt::LeftButton, {}, cell(c.from));
      for (int row = c.from; row != c.to; row += c.to > c.from ? 1 : -1) {
        QTest::keyClick(grid, c.to > c.from ? Qt::Key_Down : Qt::Key_Up,
                        c.gesture == Gesture::Arrows ? Qt::NoModifier : Qt::ShiftModifier);
      }
      break;
  }
  const int began = c.gesture == Gesture::Arrows ? c.to : c.from;
  EXPECT_EQ(w.FG3.Row(), began);
  EXPECT_EQ(w.FG3.RowSel(), c.to);
  // The table shows the same rows.
  ASSERT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges().front().topRow(), std::min(began, c.to) - 1);
  EXPECT_EQ(grid->selectedRanges().front().bottomRow(), std::max(began, c.to) - 1);
  view->hide();
}

INSTANTIATE_TEST_SUITE_P(Gestures, GridSelection,
                         ::testing::Values(SelectionCase{"DragDown", Gesture::Drag, 1, 4},
                                           SelectionCase{"DragUp", Gesture::Drag, 5, 2},
                                           SelectionCase{"ShiftClickDown", Gesture::ShiftClick, 2, 5},
                                           SelectionCase{"ShiftClickUp", Gesture::ShiftClick, 4, 1},
                                           SelectionCase{"ShiftDown", Gesture::ShiftArrows, 2, 4},
                                           SelectionCase{"ShiftUp", Gesture::ShiftArrows, 5, 3},
                                           SelectionCase{"Down", Gesture::Arrows, 2, 4}),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) {
                           return std::string(info.param.name);
                         });

// How the user selects rows with the keyboard or the mouse, from a clicked row on.
enum class RowsGesture { Keys, DragUp };

struct ShownSelectionCase {
  const char* name;
  RowsGesture gesture;
  bool sortedByDate;  // the grid is sorted by its date column first
  int from;           // the row clicked or pressed first (model rows, 1 the first)
  int to;             // a drag's last row
  Qt::Key key = Qt::Key_unknown;  // the key pressed after the click (Keys)
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
void PrintTo(const ShownSelectionCase& c, std::ostream* os) { *os << c.name; }

class ShownSelection : public ShownResults, public ::testing::WithParamInterface<ShownSelectionCase> {};

// The restore writes the files of exactly the rows the table shows selected, however they were
// selected: the grid's selection, Row to RowSel, is those rows.
TEST_P(ShownSelection, TheRowsRestoredAreTheRowsShownSelected) {
  const ShownSelectionCase& c = GetParam();
  constexpr int kFiles = 40;
  std::vector<fs::path> files;
  for (int i = 1; i <= kFiles; ++i) {
    const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + ".bin";
    files.push_back(source("g/" + name, name));
    // Dated against the order of the names, so that a sort by date turns the rows round.
    const auto date = platform::fromLocalTime(2005, 2, 15, 10) - std::chrono::minutes(i);
    test::setModificationTime(files.back().string(), date);
  }
  QTableWidget* grid = showResults(files);
  forms::frmRestore& w = *restore;
  ASSERT_EQ(grid->rowCount(), kFiles);
  if (c.sortedByDate) {
    QHeaderView* header = grid->horizontalHeader();
    const QPoint dateHeader(header->sectionViewportPosition(restore::kColDate) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
    ASSERT_EQ(w.FG3.TextMatrix(1, restore::kColName), std::to_string(kFiles) + ".bin");
  }
  const auto cell = [&](int modelRow) {
    grid->scrollToItem(grid->item(modelRow - 1, 2));
    return grid->visualItemRect(grid->item(modelRow - 1, 2)).center();
  };
  QWidget* cells = grid->viewport();
  switch (c.gesture) {
    case RowsGesture::DragUp:
      QTest::mousePress(cells, Qt::LeftButton, {}, cell(c.from));
      for (int row = c.from - 1; row >= c.to; --row) QTest::mouseMove(cells, cell(row));
      QTest::mouseRelease(cells, Qt::LeftButton, {}, cell(c.to));
      break;
    case RowsGesture::Keys:
      QTest::mouseClick(cells, Qt::LeftButton, {}, cell(c.from));
      QTest::keyClick(grid, c.key, c.modifiers);
      break;
  }

  // The rows shown selected, as the table shows them (model rows).
  std::set<int> shown;
  for (const QModelIndex& index : grid->selectionModel()->selectedIndexes()) shown.insert(index.row() + 1);
  ASSERT_GT(shown.size(), 1u);
  std::set<int> inModel;
  for (int row = std::min(w.FG3.Row(), w.FG3.RowSel()); row <= std::max(w.FG3.Row(), w.FG3.RowSel()); ++row)
    inModel.insert(row);
  EXPECT_EQ(inModel, shown);

  std::set<std::string> expected;
  for (const int row : shown) expected.insert(w.FG3.TextMatrix(row, restore::kColName));
  ui.answerNextBox(platform::vbNo);
  w.cmdRestore_Click();
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) written.insert(entry.path().filename().string());
  EXPECT_EQ(written, expected);
  view->hide();
}

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Gestures, ShownSelection,
    ::testing::Values(ShownSelectionCase{"CtrlAFromRow5", RowsGesture::Keys, false, 5, 0, Qt::Key_A, kCtrl},
                      ShownSelectionCase{"CtrlAFromRow9", RowsGesture::Keys, false, 9, 0, Qt::Key_A, kCtrl},
                      ShownSelectionCase{"CtrlAFromRow6SortedByDate", RowsGesture::Keys, true, 6, 0, Qt::Key_A, kCtrl},
                      ShownSelectionCase{"CtrlAFromTheFirstRow", RowsGesture::Keys, false, 1, 0, Qt::Key_A, kCtrl},
                      ShownSelectionCase{"CtrlAFromTheLastRow", RowsGesture::Keys, false, 40, 0, Qt::Key_A, kCtrl},
                      ShownSelectionCase{"ShiftPageDown", RowsGesture::Keys, false, 3, 0, Qt::Key_PageDown, kShift},
                      ShownSelectionCase{"ShiftPageDownSortedByDate", RowsGesture::Keys, true, 2, 0, Qt::Key_PageDown,
                                         kShift},
                      ShownSelectionCase{"ShiftPageUp", RowsGesture::Keys, false, 30, 0, Qt::Key_PageUp, kShift},
                      ShownSelectionCase{"DragUp", RowsGesture::DragUp, false, 8, 3},
                      ShownSelectionCase{"DragUpSortedByDate", RowsGesture::DragUp, true, 7, 2}),
    [](const ::testing::TestParamInfo<ShownSelectionCase>& info) { return std::string(info.param.name); });

// The widgets of one container that a user sees side by side (the tool and status bars' own
// inner widgets are theirs).
std::vector<QWidget*> placedWidgets(QWidget* container) {
  std::vector<QWidget*> widgets;
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisibleTo(container) && !child->isWindow()) widgets.push_back(child);
  return widgets;
}

// At the window's initial size and at a larger one: no two widgets overlap, no label or check box is
// narrower than its text (large counters included), the fields and the grid grow with the window,
// and the date column shows its whole text.
TEST_F(RestoreViewTest, TheLayoutGrowsWithTheWindowWithoutOverlapsOrCutTexts) {
  archive("a.zip", {source("v/a.bin", "x")});
  forms::frmRestore& w = openWindowWithRoot();
  ui::RestoreView view(w);
  search(w, "*.bin");
  for (Label* counter : {&w.lblSearchedFiles, &w.lblSearchedArchives, &w.lblFoundFiles, &w.lblFoundArchives})
    counter->setCaption("300900");
  QLineEdit* fileSearch = nullptr;
  for (QLineEdit* edit : view.findChildren<QLineEdit*>())
    if (edit->text() == "*.bin") fileSearch = edit;
  ASSERT_NE(fileSearch, nullptr);

  view.show();
  std::vector<int> searchWidths;
  std::vector<int> gridSizes;
  for (const QSize size : {QSize(626, 562), QSize(1100, 850)}) {
    SCOPED_TRACE(size.width());
    view.resize(size);
    QApplication::processEvents();
    std::vector<QWidget*> containers = {&view};
    for (QGroupBox* frame : view.findChildren<QGroupBox*>()) containers.push_back(frame);
    for (QWidget* container : containers) {
      const std::vector<QWidget*> widgets = placedWidgets(container);
      for (std::size_t i = 0; i < widgets.size(); ++i) {
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
          EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
              << widgets[i]->metaObject()->className() << " " << widgets[i]->property("text").toString().toStdString()
              << " overlaps " << widgets[j]->metaObject()->className() << " "
              << widgets[j]->property("text").toString().toStdString();
        }
      }
    }
    for (QLabel* text : view.findChildren<QLabel*>()) {
      if (text->isVisibleTo(&view) && !text->text().isEmpty()) {
        EXPECT_GE(text->width(), text->sizeHint().width()) << text->text().toStdString();
      }
    }
    for (QCheckBox* box : view.findChildren<QCheckBox*>())
      EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    const QTableWidget* grid = view.grid();
    EXPECT_GE(grid->columnWidth(restore::kColDate),
              grid->fontMetrics().horizontalAdvance(QString::fromStdString(grid->item(0, restore::kColDate)->text().toStdString())));
    searchWidths.push_back(fileSearch->width());
    gridSizes.push_back(grid->width() * grid->height());
  }
  EXPECT_GT(searchWidths[1], searchWidths[0]);
  EXPECT_GT(gridSizes[1], gridSizes[0]);
  view.hide();
}

// The grid's columns fill its width with no scroll bar at the window's initial size and at a larger
// one; the path takes what the others leave, and every header reads in full.
TEST_F(RestoreViewTest, TheColumnsShareTheGridsWidthAndTheirHeadersReadInFull) {
  archive("a.zip", {source("v/a.bin", "x")});
  forms::frmRestore& w = openWindowWithRoot();
  ui::RestoreView view(w);
  search(w, "*.bin");
  view.show();
  QTableWidget* grid = view.grid();
  QHeaderView* header = grid->horizontalHeader();
  std::vector<int> pathWidths;
  // The initial size, and the largest the offscreen screen (800 by 600) holds.
  for (const QSize size : {QSize(626, 562), QSize(790, 590)}) {
    SCOPED_TRACE(size.width());
    view.resize(size);
    QApplication::processEvents();
    int total = 0;
    int widestOther = 0;
    for (int col = 0; col < grid->columnCount(); ++col) {
      total += grid->columnWidth(col);
      if (col != restore::kColPath) widestOther = std::max(widestOther, grid->columnWidth(col));
      EXPECT_GE(grid->columnWidth(col), header->sectionSizeHint(col))
          << grid->horizontalHeaderItem(col)->text().toStdString();
    }
    EXPECT_EQ(total, grid->viewport()->width());
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    pathWidths.push_back(grid->columnWidth(restore::kColPath));
  }
  EXPECT_GT(pathWidths[1], pathWidths[0]);
  for (int col = 0; col < restore::kColPath; ++col)
    EXPECT_GT(pathWidths[1], grid->columnWidth(col)) << "the larger window's room goes to the path, column " << col;
  view.hide();
}

// Places the view at the window's initial size and at the largest the screen holds; at each, the
// window keeps that size and `check` runs with the screen's free area.
void atInitialAndLargestSize(QWidget& view, const std::function<void(const QRect& screen)>& check) {
  const QRect screen = view.screen()->availableGeometry();
  for (const QSize size : {QSize(626, 562), screen.size()}) {
    SCOPED_TRACE(size.width());
    view.setGeometry(QRect(screen.topLeft(), size));
    QApplication::processEvents();
    EXPECT_EQ(view.size(), size);
    check(screen);
  }
}

// A long archive folder, a long mount point in the drive list and a long status text: at the
// window's initial size and on a screen of 800 by 600 the window keeps the size it is given, and
// every control lies inside it.
TEST_F(RestoreViewTest, LongPathsNeitherWidenTheWindowNorPushControlsOutOfIt) {
  fs::path deep = archives;
  while (deep.string().size() < 300) deep /= "a folder of archives with a long name";
  fs::create_directories(deep);
  archives = deep;
  form->txtPathBackUp.setText(deep.string());
  archive("Documents_of_the_office_Strovia_d_20050215__1.zip", {source("v/a.bin", "x")});
  forms::frmRestore& w = openWindowWithRoot();
  w.Drive1.AddItem(deep.string());
  w.sbStatusBar.setPanelText(1, "Restored into " + deep.string());
  ui::RestoreView view(w);
  search(w, "*.bin");
  ASSERT_EQ(view.grid()->rowCount(), 1);
  view.show();
  atInitialAndLargestSize(view, [&](const QRect& screen) {
    EXPECT_TRUE(screen.contains(view.geometry()));
    for (const Control* control : w.Controls()) {
      QWidget* widget = view.binder().widgetOf(*control);
      if (!widget || !widget->isVisible() || widget == &view) continue;
      const QRect placed(widget->mapTo(&view, QPoint(0, 0)), widget->size());
      EXPECT_TRUE(view.rect().contains(placed)) << control->displayName();
    }
  });
  view.hide();
}

// Each column is as wide as its widest text where the grid's width allows: a long archive name
// reads in full while the path has room to spare. Where the width does not allow, the short
// columns still read in full.
TEST_F(RestoreViewTest, TheColumnsFitTheirTextsWhereTheWidthAllows) {
  craftedArchive("Documents_of_the_office_Strovia_d_20050215__1.zip", {{"v/a.bin", "x"}});
  forms::frmRestore& w = openWindowWithRoot();
  ui::RestoreView view(w);
  search(w, "*.bin");
  view.show();
  QTableWidget* grid = view.grid();
  ASSERT_EQ(grid->rowCount(), 1);
  struct Case {
    QSize size;
    std::vector<int> inFull;
  };
  const Case cases[] = {
      // The largest the offscreen screen holds.
      {view.screen()->availableGeometry().size(),
       {restore::kColName, restore::kColDate, restore::kColSize, restore::kColArchive, restore::kColIndex,
        restore::kColPath}},
      {QSize(626, 562), {restore::kColName, restore::kColDate, restore::kColSize, restore::kColIndex}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.width());
    view.resize(c.size);
    QApplication::processEvents();
    int total = 0;
    for (int col = 0; col < grid->columnCount(); ++col) total += grid->columnWidth(col);
    EXPECT_EQ(total, grid->viewport()->width());
    for (const int col : c.inFull) {
      const QString text = grid->item(0, col)->text();
      EXPECT_GE(grid->columnWidth(col), grid->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
  }
  view.hide();
}

// Whether the cell's text is drawn whole: the style lays the text out on one line and cuts it
// when its natural width does not fit in the cell less the text margins and the grid line.
bool readsWhole(const QTableWidget& grid, int row, int col) {
  QTextLayout layout(grid.item(row, col)->text(), grid.font());
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  const int needed = static_cast<int>(std::ceil(line.naturalTextWidth())) + 2 * margin + (grid.showGrid() ? 1 : 0);
  return grid.columnWidth(col) >= needed;
}

// A member of ten-digit size among long names: at the window's initial size the long names are
// cut, never the size, the date or the index; on the largest screen everything reads whole.
TEST_F(RestoreViewTest, SizesDatesAndIndexesReadWholeWhereLongNamesAreCut) {
  const std::string longName = "a report with a rather long name that the user gave it " + std::string(40, 'n') + ".bin";
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 12; ++i) members.push_back({"v/" + std::string(60, 'p') + "/" + std::to_string(i) + longName, "x"});
  const fs::path part = craftedArchive("Documents_of_the_office_Strovia_d_20050215__1.zip", members);
  // The listing says each member is 1048255664 bytes long (the data stays one byte: the search
  // reads only the listing).
  const std::string patch =
      "import struct, sys\n"
      "data = bytearray(open(sys.argv[1], 'rb').read())\n"
      "at = data.find(b'PK\\x01\\x02')\n"
      "while at >= 0:\n"
      "    struct.pack_into('<I', data, at + 24, 1048255664)\n"
      "    at = data.find(b'PK\\x01\\x02', at + 4)\n"
      "open(sys.argv[1], 'wb').write(data)\n";
  ASSERT_EQ(strovia::test::runProgram({"/usr/bin/python3", "-c", patch, part.string()}), 0);
  // The desktop's font, whose digits are a fraction of a pixel wide, and one a few points larger,
  // with which the long names leave the other columns less room.
  for (const double fontScale : {1.0, 1.3}) {
    SCOPED_TRACE(fontScale);
    forms::frmRestore& w = openWindowWithRoot();
    ui::RestoreView view(w);
    QTableWidget* grid = view.grid();
    QFont font = grid->font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    grid->setFont(font);
    search(w, "*.bin");
    ASSERT_EQ(grid->rowCount(), 12);
    ASSERT_EQ(w.FG3.TextMatrix(1, restore::kColSize), "1048255664");
    view.show();
    atInitialAndLargestSize(view, [&](const QRect&) {
      for (int row = 0; row < grid->rowCount(); ++row) {
        for (const int col : {restore::kColDate, restore::kColSize, restore::kColIndex})
          EXPECT_TRUE(readsWhole(*grid, row, col)) << grid->item(row, col)->text().toStdString();
      }
      int total = 0;
      for (int col = 0; col < grid->columnCount(); ++col) total += grid->columnWidth(col);
      EXPECT_EQ(total, grid->viewport()->width());
    });
    EXPECT_FALSE(readsWhole(*grid, 0, restore::kColPath)) << "the screen is too small for every name";
    view.hide();
  }
}

// A name holding a TAB or a line break shows in its own cell on one line, its control characters
// as visible escapes; the other cells of its row stay in their columns.
TEST_F(RestoreViewTest, ANameWithControlCharactersShowsInItsCellOnOneLine) {
  craftedArchive("a.zip", {{"v/tab\there.bin", "x"}, {"v/new\nline.bin", "y"}});
  forms::frmRestore& w = openWindowWithRoot();
  ui::RestoreView view(w);
  search(w, "*.bin");
  const QTableWidget* grid = view.grid();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, restore::kColName)->text(), "tab\\there.bin");
  EXPECT_EQ(grid->item(1, restore::kColName)->text(), "new\\nline.bin");
  EXPECT_EQ(grid->item(0, restore::kColArchive)->text(), "a.zip");
  EXPECT_EQ(grid->item(1, restore::kColIndex)->text(), "1");
}

TEST_F(RestoreViewTest, EscapeClosesTheWindow) {
  forms::frmRestore& w = openWindowWithRoot();
  ui::RestoreView view(w);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(w.isLoaded() && w.Visible());
  EXPECT_FALSE(view.isVisible());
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
