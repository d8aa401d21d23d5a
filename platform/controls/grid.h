#pragma once
// Grid: a table of text cells with fixed header rows and columns, a current cell, a selected
// range of cells and a row sort.
//
// - Rows and Cols count every row and column, the fixed ones included; the fixed rows (FixedRows,
//   usually the header row 0) and fixed columns stay in place and are never selected or sorted.
// - TextMatrix(row, col) is the text of a cell; AddItem appends (or inserts) a row from a text whose
//   cells are separated by TAB characters, or from its cells one by one. A cell whose text may hold
//   any byte (a file name may hold a TAB) is added by the second form, so that it stays one cell.
//   RowData is a number kept with each row; it moves with
//   its row when the rows are sorted, so a caller can find what a row stands for after a sort.
// - Row and Col name the current cell, where the selection began; RowSel and ColSel the other
//   corner of the selection, where it ended (a drag, a Shift+click or a Shift+arrow key moves only
//   that corner). Setting Row or Col makes the selection that one cell.
// - Setting Sort sorts the non-fixed rows on the columns Col to ColSel (ColSel to Col when it is
//   the lower one), with one of the sort kinds below; equal keys keep their order.
// - ColWidth is in twips.
// - Click and DblClick come from the view, after it reported the user's selection with
//   raiseUserSelection. Setting a property from code runs no handler.
//
// A row or column outside the grid is error 30009 or 30010, a bad value error 380.

#include "platform/controls/control.h"

#include <functional>
#include <string>
#include <vector>

namespace strovia::controls {

// The sort kinds.
inline constexpr int flexSortNone = 0;
inline constexpr int flexSortGenericAscending = 1;   // numbers by value (before texts), texts ignoring case
inline constexpr int flexSortGenericDescending = 2;
inline constexpr int flexSortNumericAscending = 3;   // each cell's leading number (0 when none)
inline constexpr int flexSortNumericDescending = 4;
inline constexpr int flexSortStringNoCaseAscending = 5;
inline constexpr int flexSortStringNoCaseDescending = 6;
inline constexpr int flexSortStringAscending = 7;    // character codes, so upper and lower case differ
inline constexpr int flexSortStringDescending = 8;

inline constexpr long kErrInvalidRowValue = 30009;
inline constexpr long kErrInvalidColValue = 30010;

class Grid : public Control {
 public:
  Grid(Window& owner, std::string name, int index = -1);
  const char* TypeName() const override { return "MSFlexGrid"; }

  int Rows() const { return static_cast<int>(cells_.size()); }
  // Cuts or extends the grid to `rows` rows (at least FixedRows); new rows are empty.
  void setRows(int rows);
  int Cols() const { return cols_; }
  void setCols(int cols);
  int FixedRows() const { return fixedRows_; }
  void setFixedRows(int rows);
  int FixedCols() const { return fixedCols_; }
  void setFixedCols(int cols);

  const std::string& TextMatrix(int row, int col) const;
  void setTextMatrix(int row, int col, std::string text);
  long RowData(int row) const;
  void setRowData(int row, long value);
  int ColWidth(int col) const;
  void setColWidth(int col, int twips);

  // Appends a row (`index` -1) or inserts it before row `index` (FixedRows..Rows); the text's
  // TAB-separated parts fill its cells from column 0, parts beyond the last column are dropped.
  void AddItem(const std::string& tabbedText, int index = -1);
  // The same with the row's cells given apart: each text is one cell, whatever bytes it holds.
  void AddItem(std::vector<std::string> cells, int index = -1);
  void RemoveItem(int row);
  // Empties every cell, keeping the size.
  void Clear();

  int Row() const { return row_; }
  void setRow(int row);
  int Col() const { return col_; }
  void setCol(int col);
  int RowSel() const { return rowSel_; }
  void setRowSel(int row);
  int ColSel() const { return colSel_; }
  void setColSel(int col);

  // The last sort kind set.
  int Sort() const { return sort_; }
  void setSort(int kind);

  // While false the view may hold back repainting; setting it true repaints.
  bool Redraw() const { return redraw_; }
  void setRedraw(bool redraw);

  // The view: the user began a selection at (row, col), the current cell, and ended it at
  // (rowSel, colSel). Values are clamped into the non-fixed part of the grid.
  void raiseUserSelection(int row, int col, int rowSel, int colSel);
  void raiseClick() { raise(Click); }
  void raiseDblClick() { raise(DblClick); }

  std::function<void()> Click;
  std::function<void()> DblClick;

 private:
  struct GridRow {
    std::vector<std::string> cells;
    long data = 0;
  };
  void checkRow(int row) const;
  void checkCol(int col) const;
  void keepSelectionInside();

  std::vector<GridRow> cells_;
  std::vector<int> colWidths_;
  int cols_ = 2;
  int fixedRows_ = 1;
  int fixedCols_ = 1;
  int row_ = 1;
  int col_ = 1;
  int rowSel_ = 1;
  int colSel_ = 1;
  int sort_ = flexSortNone;
  bool redraw_ = true;
};

// The leading number of a cell as the grid's numeric sort reads it ("1000 bytes" gives 1000,
// " -2.5e3" gives -2500, a text without one gives 0).
double gridLeadingNumber(const std::string& text);

}  // namespace strovia::controls
