#pragma once
// The Qt view of a grid control: a QTableWidget that shows the grid's non-fixed rows, its header
// row as the column headers and its column widths, and reports the user's selection and clicks.
//
// Model to widget: cells, rows, widths and the selection follow every change of the model (a
// grid with Redraw off is brought up to date when Redraw returns). Widget to model: a mouse
// button released over the cells or a header reports the selection (raiseUserSelection) and then
// Click; a double click raises DblClick; a selection changed from the keyboard is reported
// without a Click. The grid's selection, Row and Col to RowSel and ColSel, spans exactly the cells
// the table shows selected, however they were selected (a drag, a Shift+click, Shift+arrow or page
// keys, Ctrl+A): RowSel and ColSel are where it ended (the table's current cell, which those
// gestures move to the selection's edge), Row and Col where it began; where the current cell is
// not on the selection's edge (Ctrl+A leaves it where it was) the selection runs from its first
// row to its last. A click on a column's header selects that column of every row, as a desktop
// grid does.
//
// A cell's control characters (a file name may hold a TAB or a line break) show as the visible
// escapes of the logs ("\t" for a TAB), so that each cell reads on one line; the model keeps the
// bytes.

#include "platform/controls/grid.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QTableWidget;

namespace strovia::qt {

class GridBinding : public QObject {
 public:
  // How the widget is placed: at the grid's Left/Top/Width/Height (twips), or by the view's layout.
  enum class Placement { AtModelGeometry, ByLayout };

  GridBinding(controls::Grid& model, QTableWidget* widget, Placement placement = Placement::AtModelGeometry);
  ~GridBinding() override;

  // Column `col` is never cut: it is at least as wide as its widest text in the grid's font (a
  // number or a date, which a cut makes wrong rather than short), whatever width in twips the
  // model gives it and however the columns share the width; when even such columns do not fit,
  // the grid scrolls.
  void keepWhole(int col);

  // The columns share the widget's width and fit their contents where the width allows: while
  // every column's widest text fits, each column is as wide as that text and column `col` takes
  // what is left; when they do not, the narrow columns keep their whole texts and the widest ones
  // are cut to one common width, none below its minimum. A column with no rows has its width from
  // the model. A header's text always reads in full.
  void fillWidthWith(int col);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void fillRow(int modelRow);
  void insertRow(int modelRow);
  void showSelection();
  void placeWidget();
  void setColumnWidths();
  int minimumWidth(int col) const;
  void measureRow(int row);
  bool measures() const { return fillColumn_ >= 0 || !wholeColumns_.empty(); }
  void reportSelection();
  void fromUser(const char* event, const std::function<void()>& action);
  int tableRow(int modelRow) const { return modelRow - model_.FixedRows(); }

  controls::Grid& model_;
  QPointer<QTableWidget> widget_;
  controls::Observable::Subscription subscription_;
  bool writing_ = false;    // the binding itself is changing the widget: no echo to the model
  bool reporting_ = false;  // the binding is reporting the user's selection: no echo to the widget
  bool stale_ = false;      // changes held back while Redraw is off
  bool alive_ = true;       // false once the model is destroyed
  Placement placement_;
  std::vector<int> wholeColumns_;   // the columns that are never cut
  int fillColumn_ = -1;             // the column that takes the width left, -1 for none
  std::vector<int> contentWidths_;  // pixels per column: the widest cell text shown, 0 for none
};

}  // namespace strovia::qt
