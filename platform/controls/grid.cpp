/*
 * Implements the grid as a vector of rows, each holding its cells and a row number, with
 * per-column widths and the corners of the current cell and selection. Setters check row and
 * column indexes against the current size, and size changes clamp the selection back inside.
 * Sorting reorders whole rows with a stable sort on the columns between Col and ColSel, using the
 * comparison chosen by the sort kind. Most setters notify the views but none runs a handler; Click
 * and DblClick run only through the view's raise calls.
 */
#include "platform/controls/grid.h"

#include "platform/controls/property_errors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace strovia::controls {
namespace {

constexpr int kDefaultColWidth = 975;  // twips

[[noreturn]] void throwInvalidRow() { throw Error(kErrInvalidRowValue, "Invalid Row value"); }
[[noreturn]] void throwInvalidCol() { throw Error(kErrInvalidColValue, "Invalid Col value"); }

// The number at the start of `text` and where it ends; nullopt when it holds none.
std::optional<double> parseLeadingNumber(const std::string& text, size_t* end) {
  // Leading spaces and tabs are skipped and left out of the parsed text; a sign belongs to the
  // number.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits before and after the point are counted together, so ".5" and "5." both parse, but a
  // lone "." or "-" does not.
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  // The exponent is taken only when a digit follows the e and its optional sign; otherwise i stays
  // before the e, so "12e" and "12e+" read as 12.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
      while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
      i = k;
    }
  }
  if (end) *end = i;
  // strtod reads the same digits; the text was checked above, so no locale or hex form comes in.
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

// The whole cell as a number (blanks around it allowed), for the generic sort.
std::optional<double> wholeNumber(const std::string& text) {
  size_t end = 0;
  const auto value = parseLeadingNumber(text, &end);
  if (!value) return std::nullopt;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  // Anything other than trailing blanks after the number disqualifies the cell: "12 " is 12, but
  // "12 kB" is a text.
  if (end != text.size()) return std::nullopt;
  return value;
}

// Compares byte by byte after passing each byte through std::tolower; when one text is a prefix of
// the other, the shorter sorts first, so "ab" precedes "Abc".
int compareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareNumbers(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Negative, zero or positive as `a` sorts before, with or after `b` in ascending order.
int compareCells(const std::string& a, const std::string& b, int kind) {
  switch (kind) {
    case flexSortGenericAscending:
    case flexSortGenericDescending: {
      // In the generic order two numbers compare by value, a number precedes any text, and two
      // texts compare ignoring case; "10" sorts before "9a" because "9a" is not a whole number.
      const auto na = wholeNumber(a);
      const auto nb = wholeNumber(b);
      if (na && nb) return compareNumbers(*na, *nb);
      if (na) return -1;
      if (nb) return 1;
      return compareNoCase(a, b);
    }
    case flexSortNumericAscending:
    case flexSortNumericDescending:
      // Cells without a leading number count as 0, so "abc" and "0 kB" tie and keep their order.
      return compareNumbers(gridLeadingNumber(a), gridLeadingNumber(b));
    case flexSortStringNoCaseAscending:
    case flexSortStringNoCaseDescending:
      return compareNoCase(a, b);
    // Only the string kinds 7 and 8 reach this case; setSort returns before comparing anything for
    // kind 0.
    default:
      return a.compare(b);  // char_traits<char> compares as unsigned bytes: character codes
  }
}

}  // namespace

double gridLeadingNumber(const std::string& text) { return parseLeadingNumber(text, nullptr).value_or(0.0); }

Grid::Grid(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
  // A new grid has 2 rows of cols_ (2) cells, with row 0 and column 0 fixed and the current cell
  // at (1, 1).
  cells_.resize(2, GridRow{std::vector<std::string>(static_cast<size_t>(cols_)), 0});
  colWidths_.assign(static_cast<size_t>(cols_), kDefaultColWidth);
}

void Grid::checkRow(int row) const {
  if (row < 0 || row >= Rows()) throwInvalidRow();
}

void Grid::checkCol(int col) const {
  if (col < 0 || col >= cols_) throwInvalidCol();
}

// Rows() and cols_ are kept at 1 or more by the setters, so these clamp ranges are never empty;
// unlike raiseUserSelection, this clamp lets the selection sit on fixed rows and columns.
void Grid::keepSelectionInside() {
  const int lastRow = Rows() - 1;
  const int lastCol = cols_ - 1;
  row_ = std::clamp(row_, 0, lastRow);
  rowSel_ = std::clamp(rowSel_, 0, lastRow);
  col_ = std::clamp(col_, 0, lastCol);
  colSel_ = std::clamp(colSel_, 0, lastCol);
}

void Grid::setRows(int rows) {
  // The grid must keep at least one row and every fixed row; a size equal to FixedRows is
  // accepted.
  if (rows < fixedRows_ || rows < 1) throwInvalidPropertyValue();
  if (rows == Rows()) return;
  // Growing appends empty rows with row data 0; shrinking drops rows, and their data, from the
  // end.
  cells_.resize(static_cast<size_t>(rows), GridRow{std::vector<std::string>(static_cast<size_t>(cols_)), 0});
  keepSelectionInside();
  notify({Prop::Range});
}

void Grid::setCols(int cols) {
  if (cols < fixedCols_ || cols < 1) throwInvalidPropertyValue();
  if (cols == cols_) return;
  cols_ = cols;
  // Every row is resized so that each keeps exactly cols_ cells, which the cell indexing relies
  // on.
  for (auto& row : cells_) row.cells.resize(static_cast<size_t>(cols));
  colWidths_.resize(static_cast<size_t>(cols), kDefaultColWidth);
  keepSelectionInside();
  notify({Prop::Range});
}

void Grid::setFixedRows(int rows) {
  // At least one row must stay below the fixed ones: with 3 rows, 0 to 2 are accepted.
  if (rows < 0 || rows >= Rows()) throwInvalidPropertyValue();
  if (assign(fixedRows_, rows, {Prop::Range})) keepSelectionInside();
}

void Grid::setFixedCols(int cols) {
  if (cols < 0 || cols >= cols_) throwInvalidPropertyValue();
  if (assign(fixedCols_, cols, {Prop::Range})) keepSelectionInside();
}

const std::string& Grid::TextMatrix(int row, int col) const {
  checkRow(row);
  checkCol(col);
  return cells_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
}

void Grid::setTextMatrix(int row, int col, std::string text) {
  checkRow(row);
  checkCol(col);
  // The notice carries the row; an unchanged text sends no notice.
  assign(cells_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)], std::move(text), {Prop::ItemText, row});
}

long Grid::RowData(int row) const {
  checkRow(row);
  return cells_[static_cast<size_t>(row)].data;
}

void Grid::setRowData(int row, long value) {
  checkRow(row);
  cells_[static_cast<size_t>(row)].data = value;
}

int Grid::ColWidth(int col) const {
  checkCol(col);
  return colWidths_[static_cast<size_t>(col)];
}

void Grid::setColWidth(int col, int twips) {
  checkCol(col);
  if (twips < 0) throwInvalidPropertyValue();
  assign(colWidths_[static_cast<size_t>(col)], twips, {Prop::Range});
}

void Grid::AddItem(const std::string& tabbedText, int index) {
  std::vector<std::string> cells;
  size_t start = 0;
  // The loop stops once cols_ cells are taken: with 2 columns, "a TAB b TAB c" gives "a" and "b"
  // and drops "c". An empty text gives one empty cell.
  while (static_cast<int>(cells.size()) < cols_) {
    const size_t tab = tabbedText.find('\t', start);
    // When no TAB is left, npos as the length takes the rest of the text.
    cells.push_back(tabbedText.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  AddItem(std::move(cells), index);
}

void Grid::AddItem(std::vector<std::string> cells, int index) {
  if (index == -1) index = Rows();
  // A row may be inserted before any non-fixed row or at the end, never among the fixed rows: with
  // 1 fixed row and 5 rows, 1 to 5 are accepted.
  if (index < fixedRows_ || index > Rows()) throwInvalidRow();
  cells.resize(static_cast<size_t>(cols_));  // missing cells stay empty, those beyond the last column go
  cells_.insert(cells_.begin() + index, GridRow{std::move(cells), 0});
  notify({Prop::ItemInserted, index});
}

void Grid::RemoveItem(int row) {
  // checkRow runs first, so an out-of-range row is error 30009 before the fixed-row rule applies;
  // with 1 fixed row and 2 rows, removing row 1 is refused.
  checkRow(row);
  // The grid refuses to remove its last non-fixed row.
  if (row < fixedRows_ || Rows() - fixedRows_ <= 1) throwInvalidProcedureCall();
  cells_.erase(cells_.begin() + row);
  // Removing the last row can leave Row or RowSel past the end; the clamp pulls them back inside.
  keepSelectionInside();
  notify({Prop::ItemRemoved, row});
}

// Only the texts are emptied; RowData, column widths, the fixed layout and the selection are kept.
void Grid::Clear() {
  for (auto& row : cells_) {
    for (auto& cell : row.cells) cell.clear();
  }
  notify({Prop::Refresh});
}

void Grid::setRow(int row) {
  checkRow(row);
  // The selection collapses to one cell: RowSel follows Row and ColSel goes back to Col. The
  // notice is sent even when nothing changed.
  row_ = rowSel_ = row;
  colSel_ = col_;
  notify({Prop::Selected});
}

void Grid::setCol(int col) {
  checkCol(col);
  col_ = colSel_ = col;
  rowSel_ = row_;
  notify({Prop::Selected});
}

void Grid::setRowSel(int row) {
  checkRow(row);
  assign(rowSel_, row, {Prop::Selected});
}

void Grid::setColSel(int col) {
  checkCol(col);
  assign(colSel_, col, {Prop::Selected});
}

void Grid::setSort(int kind) {
  // The kind is stored before the early return, so Sort reports it even when no rows are moved.
  if (kind < flexSortNone || kind > flexSortStringDescending) throwInvalidPropertyValue();
  sort_ = kind;
  if (kind == flexSortNone || Rows() - fixedRows_ < 2) return;
  // With Col 3 and ColSel 1, columns 1, 2 and 3 are compared in that order, each one breaking ties
  // left by the column before.
  const int firstKey = std::min(col_, colSel_);
  const int lastKey = std::max(col_, colSel_);
  // The even kinds 2, 4, 6 and 8 are the descending ones.
  const bool descending = kind % 2 == 0;
  // The fixed rows are left in place ahead of the sorted range, and whole GridRow values are
  // moved, so RowData travels with its row.
  std::stable_sort(cells_.begin() + fixedRows_, cells_.end(), [&](const GridRow& a, const GridRow& b) {
    for (int col = firstKey; col <= lastKey; ++col) {
      const int order = compareCells(a.cells[static_cast<size_t>(col)], b.cells[static_cast<size_t>(col)], kind);
      // Descending flips the sign test, not the comparison result, so ties stay ties and keep
      // their old order.
      if (order != 0) return descending ? order > 0 : order < 0;
    }
    return false;
  });
  notify({Prop::Refresh});
}

void Grid::setRedraw(bool redraw) {
  redraw_ = redraw;
  // Setting false only records the flag; setting true, even when it is already true, asks the view
  // to repaint.
  if (redraw) Refresh();
}

void Grid::raiseUserSelection(int row, int col, int rowSel, int colSel) {
  // The min covers a grid whose rows are all fixed: with 2 rows and 2 fixed rows, the range
  // shrinks to row 1 alone.
  const int firstRow = std::min(fixedRows_, Rows() - 1);
  const int firstCol = std::min(fixedCols_, cols_ - 1);
  // With 1 fixed row and 5 rows, a row of 0 becomes 1 and a row of 9 becomes 4.
  row_ = std::clamp(row, firstRow, Rows() - 1);
  rowSel_ = std::clamp(rowSel, firstRow, Rows() - 1);
  col_ = std::clamp(col, firstCol, cols_ - 1);
  colSel_ = std::clamp(colSel, firstCol, cols_ - 1);
  notify({Prop::Selected});
}

}  // namespace strovia::controls
