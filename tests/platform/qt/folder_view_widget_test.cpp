/*
 * Tests FolderViewWidget, the Qt tree view over a platform FolderView, against a temporary home
 * directory. The fixture builds Data/Letters, Data/Photos/2024, a hidden .cache folder, a file and
 * a symbolic link. It resets the tree before the widget is made, and records each NodeChecked
 * call, unticking the node again when refuse is set. The helpers open folders by display name and
 * tick boxes through setData, as the item delegate would. The tests cover ticks, hidden folders,
 * the shared current node, refreshing and the no-click period while folders are opened.
 */
#include "platform/qt/folder_view_widget.h"

#include "platform/controls/window.h"
#include "platform/qt/folder_tree_model.h"
#include "support/qt/qt_application.h"
#include "support/scoped_home.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace strovia::qt {
namespace {

namespace fs = std::filesystem;
using platform::FolderNode;
using platform::FolderView;

class FolderViewWidgetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::qtApplication(); }

  FolderViewWidgetTest() {
    fs::create_directories(home / "Data/Letters");
    fs::create_directories(home / "Data/Photos/2024");
    fs::create_directories(home / ".cache/x");
    test::writeFile(home.path() / "Data/notes.txt", "n");
    // The symbolic link to Letters appears as the Shortcut entry in Data.
    fs::create_symlink(home / "Data/Letters", home / "Data/Shortcut");
    tree->Reset();
    tree->NodeChecked = [this](FolderNode& node) {
      events.push_back(node.DisplayName());
      if (refuse) node.setChecked(false);
    };
    widget = std::make_unique<FolderViewWidget>(*tree);
    widget->resize(400, 500);
    widget->show();
    QApplication::processEvents();
  }

  FolderTreeModel& model() { return *widget->treeModel(); }
  // The index reached by display names from the top node, opening each level (and the last) as a
  // person would.
  QModelIndex open(const std::vector<std::string>& names) {
    QModelIndex index = model().index(0, 0);
    for (const auto& name : names) {
      widget->expand(index);
      QApplication::processEvents();
      QModelIndex found;
      for (int row = 0; row < model().rowCount(index); ++row) {
        const QModelIndex child = model().index(row, 0, index);
        if (child.data().toString().toStdString() == name) found = child;
      }
      EXPECT_TRUE(found.isValid()) << name;
      index = found;
    }
    widget->expand(index);
    QApplication::processEvents();
    return index;
  }
  std::vector<std::string> rowNames(const QModelIndex& parent) {
    std::vector<std::string> names;
    for (int row = 0; row < model().rowCount(parent); ++row)
      names.push_back(model().index(row, 0, parent).data().toString().toStdString());
    return names;
  }
  static Qt::CheckState checkOf(const QModelIndex& index) {
    return static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
  }
  // What the item delegate does when the person clicks a box.
  void click(const QModelIndex& index) {
    // Toggles between Checked and Unchecked, as one click on the box would. The assertion stops
    // the click on a node that offers no box.
    const bool ticked = checkOf(index) == Qt::Checked;
    ASSERT_TRUE(model().flags(index) & Qt::ItemIsUserCheckable);
    model().setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }

  test::ScopedHome home;
  controls::Window form{"frmTest"};
  std::unique_ptr<FolderView> tree = std::make_unique<FolderView>(form, "fldrView");
  std::unique_ptr<FolderViewWidget> widget;
  std::vector<std::string> events;
  bool refuse = false;
};

TEST_F(FolderViewWidgetTest, ShowsTheTopNodeWithHomeAndTheRootThenFoldersAsTheyAreOpened) {
  EXPECT_EQ(rowNames({}), std::vector<std::string>{"Computer"});
  EXPECT_EQ(rowNames(model().index(0, 0)), (std::vector<std::string>{"Home", "/"}));
  const QModelIndex data = open({"Home", "Data"});
  EXPECT_EQ(rowNames(data), (std::vector<std::string>{"Letters", "Photos", "notes.txt", "Shortcut"}));
  const QModelIndex link = model().index(3, 0, data);
  // The link row has neither a check box nor children.
  EXPECT_FALSE(link.data(Qt::CheckStateRole).isValid()) << "a shortcut has no box";
  EXPECT_FALSE(model().hasChildren(link));
  EXPECT_FALSE(widget->grab().toImage().isNull());
}

TEST_F(FolderViewWidgetTest, ATickShowsOnTheNodeItsFoldersAndTheSamePathElsewhere) {
  const QModelIndex letters = open({"Home", "Data", "Letters"});
  click(letters);
  EXPECT_EQ(events, std::vector<std::string>{"Letters"});
  EXPECT_EQ(checkOf(letters), Qt::Checked);
  // The tick shows as partial on each ancestor. It also shows on "/", because the home path lies
  // under the root as well.
  EXPECT_EQ(checkOf(letters.parent()), Qt::PartiallyChecked);
  EXPECT_EQ(checkOf(letters.parent().parent()), Qt::PartiallyChecked);
  EXPECT_EQ(checkOf(model().index(1, 0, model().index(0, 0))), Qt::PartiallyChecked) << "\"/\" holds it too";

  // Ticking Data makes Photos show ticked and takes away its own box. Unticking Data clears Photos
  // again but leaves the separate tick on Letters.
  click(letters.parent());  // the whole of Data
  const QModelIndex photos = open({"Home", "Data", "Photos"});
  EXPECT_EQ(checkOf(photos), Qt::Checked);
  EXPECT_FALSE(model().flags(photos) & Qt::ItemIsUserCheckable) << "inside a ticked folder";
  click(letters.parent());
  EXPECT_EQ(checkOf(photos), Qt::Unchecked);
  EXPECT_EQ(checkOf(letters), Qt::Checked);
}

TEST_F(FolderViewWidgetTest, ARefusedTickIsShownTakenBack) {
  refuse = true;
  const QModelIndex letters = open({"Home", "Data", "Letters"});
  // The handler's untick runs within the same tick without raising a second event, and no path
  // stays ticked.
  click(letters);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(checkOf(letters), Qt::Unchecked);
  EXPECT_TRUE(tree->tickedPaths().empty());
}

TEST_F(FolderViewWidgetTest, HiddenFoldersFollowTheSwitchAndOpenFoldersStayOpen) {
  const QModelIndex homeIndex = open({"Home"});
  EXPECT_EQ(rowNames(homeIndex), std::vector<std::string>{"Data"});
  open({"Home", "Data"});
  // Turning hidden folders on adds .cache before Data, moving Data to row 1, and Data keeps its
  // expanded state.
  tree->setShowHiddenFolders(true);
  QApplication::processEvents();
  const QModelIndex again = open({"Home"});
  EXPECT_EQ(rowNames(again), (std::vector<std::string>{".cache", "Data"}));
  EXPECT_TRUE(widget->isExpanded(model().index(1, 0, again))) << "Data stays open";
}

TEST_F(FolderViewWidgetTest, TheCurrentNodeIsSharedBothWays) {
  const QModelIndex photos = open({"Home", "Data", "Photos"});
  // A current index set in the widget becomes the tree's selected node. SelectPath with the last
  // argument true moves the widget's current index to 2024.
  widget->setCurrentIndex(photos);
  ASSERT_NE(tree->SelectedNode(), nullptr);
  EXPECT_EQ(tree->SelectedNode()->Path(), home / "Data/Photos");
  ASSERT_TRUE(tree->SelectPath(home / "Data/Photos/2024", 0, true));
  QApplication::processEvents();
  EXPECT_EQ(widget->currentIndex().data().toString().toStdString(), "2024");
}

TEST_F(FolderViewWidgetTest, OpeningAFolderAgainShowsNewEntriesAndRemovedShortcutsLeave) {
  const QModelIndex data = open({"Home", "Data"});
  fs::create_directories(home / "Data/Archive");
  // Collapsing and expanding Data lists it again, so the new Archive folder appears. Removing the
  // Shortcut node takes its row away at once.
  widget->collapse(data);
  widget->expand(data);
  QApplication::processEvents();
  EXPECT_EQ(rowNames(data), (std::vector<std::string>{"Archive", "Letters", "Photos", "notes.txt", "Shortcut"}));
  ASSERT_TRUE(tree->SelectPath(home / "Data/Shortcut", 0, false));
  tree->SelectedNode()->Remove();
  EXPECT_EQ(rowNames(data), (std::vector<std::string>{"Archive", "Letters", "Photos", "notes.txt"}));
}

// Loading a profile's ticks opens the folders that lead to them. Meanwhile the tree takes no click,
// and once they are open the folder that lay under the mouse lies there again, although a long
// folder opened above it.
TEST_F(FolderViewWidgetTest, WhileTheProgramOpensFoldersTheTreeTakesNoClickAndKeepsTheFolderUnderTheMouse) {
  // Home holds Albums, Data and 40 Zeta folders, 42 rows. Zeta10 sorts third, at row 2. The cursor
  // is placed over it before anything is opened.
  for (int i = 0; i < 40; ++i) fs::create_directories(home.path() / "Albums" / ("a" + std::to_string(10 + i)));
  // Below it, enough folders for the tree to scroll that far.
  for (int i = 0; i < 40; ++i) fs::create_directories(home.path() / ("Zeta" + std::to_string(10 + i)));
  const QModelIndex homeIndex = open({"Home"});
  ASSERT_EQ(rowNames(homeIndex).size(), 42u);
  const QModelIndex zeta = model().index(2, 0, homeIndex);
  const QModelIndex data = model().index(1, 0, homeIndex);
  const QPoint mouse = widget->visualRect(zeta).center();
  QCursor::setPos(widget->viewport()->mapToGlobal(mouse));
  ASSERT_EQ(widget->indexAt(widget->viewport()->mapFromGlobal(QCursor::pos())), zeta);

  FolderNode* current = nullptr;
  {
    // While the Rearranging guard lives, SelectPath opens Albums and its 40 rows above Zeta10, and
    // clicks on Data change neither the selection nor its expansion. When the guard ends, Zeta10
    // is back under the mouse position.
    const FolderView::Rearranging opening(*tree);
    ASSERT_TRUE(tree->SelectPath(home / "Albums/a15", 0, true));
    current = tree->SelectedNode();
    QApplication::processEvents();
    // A click meanwhile changes nothing.
    const QRect dataRow = widget->visualRect(data);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, dataRow.center());
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, dataRow.center());
    EXPECT_EQ(tree->SelectedNode(), current);
    EXPECT_FALSE(widget->isExpanded(data));
  }
  EXPECT_TRUE(widget->isExpanded(model().index(0, 0, homeIndex))) << "Albums is open";
  EXPECT_EQ(widget->indexAt(mouse), zeta) << "under the mouse: "
                                          << widget->indexAt(mouse).data().toString().toStdString();
  QApplication::processEvents();
  EXPECT_EQ(widget->indexAt(mouse), zeta);

  // Afterwards the tree takes clicks again.
  const QRect dataRow = widget->visualRect(data);
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, dataRow.center());
  ASSERT_NE(tree->SelectedNode(), nullptr);
  EXPECT_EQ(tree->SelectedNode()->Path(), home / "Data");
}

TEST_F(FolderViewWidgetTest, TheWidgetOutlivesTheTreeModel) {
  open({"Home", "Data"});
  // Resetting the tree leaves the widget's model empty, and repainting must still work.
  tree.reset();
  QApplication::processEvents();
  EXPECT_EQ(model().rowCount({}), 0);
  widget->repaint();
}

}  // namespace
}  // namespace strovia::qt
