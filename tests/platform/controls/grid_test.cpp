/*
 * Tests the Grid control through a window holding one grid. Rows are added from tab-split text or
 * from cell lists, and sorting by the current column moves RowData with its row. The current cell
 * and selection are kept off the fixed row and column. Cells and values out of range raise error
 * numbers. Row 0 and column 0 act as the fixed header in these tests, so data starts at row 1.
 */
#include "platform/controls/controls.h"
#include "support/error_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia::controls;

class GridWindow : public Window {
 public:
  GridWindow() : Window("frmGrid") {}
  Grid FG3{*this, "FG3"};
};

// Column `col` of the data rows, top to bottom.
std::vector<std::string> column(const Grid& grid, int col) {
  std::vector<std::string> texts;
  // Starting at FixedRows() leaves out the header. After setRows(1) only the header exists, and
  // each AddItem appends a data row.
  for (int row = grid.FixedRows(); row < grid.Rows(); ++row) texts.push_back(grid.TextMatrix(row, col));
  return texts;
}

using strovia::test::errorNumberOf;

TEST(Grid, AddItemSplitsAtTabsAndRowDataMovesWithItsRowWhenSorted) {
  GridWindow form;
  Grid& grid = form.FG3;
  grid.setCols(3);
  grid.setRows(1);
  // Text before the first tab fills column 0, so the leading tab leaves that column empty. With
  // three columns, a fourth cell is dropped.
  grid.AddItem("\tbanana\t20");
  grid.AddItem("\tapple\t3\textra cell dropped");
  grid.AddItem("\tcherry");  // missing cells stay empty
  grid.setRowData(1, 101);
  grid.setRowData(2, 102);
  grid.setRowData(3, 103);
  ASSERT_EQ(grid.Rows(), 4);
  EXPECT_EQ(grid.TextMatrix(2, 2), "3");
  EXPECT_EQ(grid.TextMatrix(3, 2), "");

  grid.setCol(1);
  grid.setSort(flexSortStringAscending);
  EXPECT_EQ(column(grid, 1), (std::vector<std::string>{"apple", "banana", "cherry"}));
  // Sorting by column 1 puts apple first, and the RowData 102 given to apple's row follows it to
  // row 1; cherry's 103 stays on row 3.
  EXPECT_EQ(grid.RowData(1), 102);
  EXPECT_EQ(grid.RowData(3), 103);
}

TEST(Grid, ARowGivenCellByCellKeepsEachCellWhateverBytesItHolds) {
  GridWindow form;
  Grid& grid = form.FG3;
  grid.setCols(3);
  grid.setRows(1);
  const std::string odd = "tab\there\nline\r\xff\xfe.txt";
  grid.AddItem(std::vector<std::string>{"", odd, "7", "extra cell dropped"});
  // Position 1 inserts before the existing data row, which moves down to row 2. Position 0 would
  // land in the header and is refused.
  grid.AddItem(std::vector<std::string>{"", "first"}, 1);  // inserted before; missing cells stay empty
  ASSERT_EQ(grid.Rows(), 3);
  EXPECT_EQ(column(grid, 1), (std::vector<std::string>{"first", odd}));
  EXPECT_EQ(column(grid, 2), (std::vector<std::string>{"", "7"}));
  EXPECT_EQ(errorNumberOf([&] { grid.AddItem(std::vector<std::string>{"x"}, 0); }), kErrInvalidRowValue);
}

TEST(Grid, SortKindsCompareAsTheirNamesSay) {
  struct SortCase {
    int kind;
    std::vector<std::string> expected;
  };
  // Seven cells mixing whole numbers, letter case, an empty text and a number with a unit. The
  // grid is rebuilt from them for each sort kind.
  const std::vector<std::string> cells = {"1000", "900", "b", "B", "a", "", "25 kB"};
  const SortCase cases[] = {
      {flexSortStringAscending, {"", "1000", "25 kB", "900", "B", "a", "b"}},
      {flexSortStringDescending, {"b", "a", "B", "900", "25 kB", "1000", ""}},
      // Numeric: the leading number, 0 for a text without one; equal keys keep their order.
      {flexSortNumericAscending, {"b", "B", "a", "", "25 kB", "900", "1000"}},
      {flexSortNumericDescending, {"1000", "900", "25 kB", "b", "B", "a", ""}},
      // Generic: whole numbers by value first, then texts ignoring case.
      {flexSortGenericAscending, {"900", "1000", "", "25 kB", "a", "b", "B"}},
      {flexSortStringNoCaseAscending, {"", "1000", "25 kB", "900", "a", "b", "B"}},
  };
  for (const auto& c : cases) {
    GridWindow form;
    Grid& grid = form.FG3;
    grid.setRows(1);
    for (const auto& cell : cells) grid.AddItem("\t" + cell);
    grid.setCol(1);
    grid.setSort(c.kind);
    EXPECT_EQ(column(grid, 1), c.expected) << "sort kind " << c.kind;
  }
}

TEST(Grid, CurrentCellAndSelection) {
  GridWindow form;
  Grid& grid = form.FG3;
  grid.setCols(7);
  grid.setRows(6);
  // Row 2, RowSel 4 and ColSel 6 span a range, which the following setCol collapses to row 2,
  // column 3.
  grid.setRow(2);
  grid.setRowSel(4);
  grid.setColSel(6);
  // Setting Col makes the selection that one cell again.
  grid.setCol(3);
  EXPECT_EQ(grid.RowSel(), 2);
  EXPECT_EQ(grid.ColSel(), 3);

  // The user's selection never lands on the fixed header row or column.
  int clicks = 0;
  grid.Click = [&] { ++clicks; };
  // A selection from 0,0 to 9,9 is clamped to rows 1 to 5 and columns 1 to 6 of the 6 by 7 grid.
  // raiseClick then calls Click once.
  grid.raiseUserSelection(0, 0, 9, 9);
  grid.raiseClick();
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.RowSel(), 5);
  EXPECT_EQ(grid.ColSel(), 6);
  EXPECT_EQ(clicks, 1);

  // Cutting the grid keeps the selection inside it.
  grid.setRows(3);
  EXPECT_EQ(grid.RowSel(), 2);
}

TEST(Grid, CellsOutsideTheGridAreErrors) {
  GridWindow form;
  Grid& grid = form.FG3;
  grid.setCols(3);
  // Row 2 and column 3 fall outside the grid. A row count of 0 and sort kind 9 are invalid values
  // and raise 380.
  EXPECT_EQ(errorNumberOf([&] { (void)grid.TextMatrix(2, 0); }), kErrInvalidRowValue);
  EXPECT_EQ(errorNumberOf([&] { grid.setTextMatrix(0, 3, "x"); }), kErrInvalidColValue);
  EXPECT_EQ(errorNumberOf([&] { grid.setRows(0); }), 380);
  EXPECT_EQ(errorNumberOf([&] { grid.setSort(9); }), 380);
  EXPECT_EQ(errorNumberOf([&] { grid.AddItem("x", 0); }), kErrInvalidRowValue);  // before the header
}

}  // namespace
