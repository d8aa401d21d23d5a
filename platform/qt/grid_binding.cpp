#include "platform/qt/grid_binding.h"

#include "common/error_log.h"
#include "platform/controls/window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <algorithm>
#include <tuple>
#include <utility>

namespace strovia::qt {

using namespace controls;

namespace {

QString gridText(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A cell's text as shown: a control character (a file name may hold a TAB or a line break) shows
// as the visible escape the logs use ("\t", "\n"), so that each cell reads on its one line in any
// font.
QString cellText(const std::string& text) { return gridText(errorlog::escapeControls(text)); }

class Writing {
 public:
  explicit Writing(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Writing() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

int sum(const std::vector<int>& widths) {
  int total = 0;
  for (const int width : widths) total += width;
  return total;
}

// Column widths that add up to `room`. While every column's natural width fits, each has it and
// column `fill` takes what is left. Otherwise the columns wider than a common cap are cut to it
// (none below its minimum), the cap as large as the room allows; the pixels that no whole cap
// step can use go to the fill column, or to the first cut one. When even the minimums do not fit,
// every column has its minimum and the grid scrolls.
std::vector<int> sharedWidths(const std::vector<int>& natural, const std::vector<int>& minimum, std::size_t fill,
                              int room) {
  std::vector<int> widths = natural;
  const int total = sum(natural);
  if (total <= room) {
    widths[fill] += room - total;
    return widths;
  }
  const auto capped = [&](int cap) {
    std::vector<int> cut(natural.size());
    for (std::size_t c = 0; c < natural.size(); ++c) cut[c] = std::max(minimum[c], std::min(natural[c], cap));
    return cut;
  };
  int low = 0;
  int high = *std::max_element(natural.begin(), natural.end());
  while (low < high) {
    const int cap = low + (high - low + 1) / 2;
    if (sum(capped(cap)) <= room) low = cap;
    else high = cap - 1;
  }
  widths = capped(low);
  const int left = room - sum(widths);
  if (left > 0) {
    std::size_t taker = fill;
    for (std::size_t c = 0; widths[taker] >= natural[taker] && c < widths.size(); ++c) taker = c;
    widths[taker] += left;
  }
  return widths;
}

}  // namespace

GridBinding::GridBinding(Grid& model, QTableWidget* widget, Placement placement)
    : QObject(widget), model_(model), widget_(widget), placement_(placement) {
  widget->setSelectionMode(QAbstractItemView::ContiguousSelection);
  widget->setSelectionBehavior(QAbstractItemView::SelectItems);
  widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  widget->verticalHeader()->hide();
  widget->horizontalHeader()->setSectionsClickable(true);
  // The model decides what a header click selects (the handler may widen it); the table's own
  // column selection would overwrite that.
  QObject::disconnect(widget->horizontalHeader(), SIGNAL(sectionPressed(int)), widget, SLOT(selectColumn(int)));
  QObject::disconnect(widget->horizontalHeader(), SIGNAL(sectionEntered(int)), widget, SLOT(_q_selectColumn(int)));
  widget->horizontalHeader()->setHighlightSections(false);
  widget->setWordWrap(false);
  rebuild();
  placeWidget();

  subscription_ = model.watch([this](const Change& change) {
    if (!widget_ || !alive_) return;
    Writing guard(writing_);
    switch (change.prop) {
      case Prop::ItemInserted:
      case Prop::ItemText:
        if (!model_.Redraw() || stale_) {
          stale_ = true;
          break;
        }
        if (change.prop == Prop::ItemInserted) insertRow(change.index);
        else fillRow(change.index);
        if (measures()) setColumnWidths();  // the new texts may be wider
        break;
      case Prop::Selected:
        // The user's own selection is in the widget already: a report of it is not written back,
        // which would cut short a selection that the table is still changing.
        if (model_.Redraw() && !stale_ && !reporting_) showSelection();
        break;
      case Prop::Enabled:
        widget_->setEnabled(model_.Enabled());
        break;
      case Prop::Visible:
        widget_->setVisible(model_.Visible());
        break;
      case Prop::ToolTipText:
        widget_->setToolTip(gridText(model_.ToolTipText()));
        break;
      case Prop::Geometry:
        placeWidget();
        break;
      case Prop::Destroyed:
        alive_ = false;
        break;
      default:  // sizes, widths, a sort, Redraw back on
        if (model_.Redraw()) rebuild();
        else stale_ = true;
        break;
    }
  });

  // The table moves the selection and the current cell one after the other (a drag or a plain
  // arrow key the selection first, a Shift+click or a Shift+arrow key the current cell first): the
  // selection is reported after each, so that the model holds both once the table is done.
  const auto selectionChanged = [this] {
    if (!writing_) fromUser("SelChange", [this] { reportSelection(); });
  };
  connect(widget->selectionModel(), &QItemSelectionModel::selectionChanged, this, selectionChanged);
  connect(widget->selectionModel(), &QItemSelectionModel::currentChanged, this, selectionChanged);
  connect(widget->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
    fromUser("Click", [this, col] {
      const int lastRow = model_.Rows() - 1;
      model_.raiseUserSelection(model_.FixedRows(), col, lastRow, col);
      {
        Writing guard(writing_);
        showSelection();
      }
      model_.raiseClick();
    });
  });
  connect(widget->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int) { fromUser("DblClick", [this] { model_.raiseDblClick(); }); });
  connect(widget, &QTableWidget::cellDoubleClicked, this,
          [this](int, int) { fromUser("DblClick", [this] { model_.raiseDblClick(); }); });
  widget->viewport()->installEventFilter(this);
}

GridBinding::~GridBinding() = default;

void GridBinding::fromUser(const char* event, const std::function<void()>& action) {
  if (!alive_) return;
  try {
    action();
  } catch (...) {
    reportCurrentException(model_.displayName() + "_" + event + " of Formular " + model_.Parent().Name(), 0);
  }
}

bool GridBinding::eventFilter(QObject* watched, QEvent* event) {
  if (widget_ && watched == widget_->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      fromUser("Click", [this] {
        reportSelection();
        model_.raiseClick();
      });
    } else if (event->type() == QEvent::Resize && fillColumn_ >= 0) {
      setColumnWidths();
    }
  }
  return QObject::eventFilter(watched, event);
}

void GridBinding::keepWhole(int col) {
  if (col < 0 || std::find(wholeColumns_.begin(), wholeColumns_.end(), col) != wholeColumns_.end()) return;
  wholeColumns_.push_back(col);
  if (widget_) rebuild();  // measures the rows already shown
}

void GridBinding::fillWidthWith(int col) {
  fillColumn_ = col;
  if (widget_) setColumnWidths();
}

int GridBinding::minimumWidth(int col) const {
  const auto c = static_cast<std::size_t>(col);
  const bool whole = std::find(wholeColumns_.begin(), wholeColumns_.end(), col) != wholeColumns_.end();
  const int content = whole && c < contentWidths_.size() ? contentWidths_[c] : 0;
  return std::max(content, widget_->horizontalHeader()->sectionSizeHint(col));
}

void GridBinding::setColumnWidths() {
  const int cols = widget_->columnCount();
  const bool sharing = fillColumn_ >= 0 && fillColumn_ < cols;
  std::vector<int> minimum(static_cast<std::size_t>(cols));
  std::vector<int> wanted(static_cast<std::size_t>(cols));
  for (int col = 0; col < cols; ++col) {
    const auto c = static_cast<std::size_t>(col);
    minimum[c] = minimumWidth(col);
    const int content = sharing && c < contentWidths_.size() ? contentWidths_[c] : 0;
    wanted[c] = std::max(minimum[c], content > 0 ? content : twipsToPixels(model_.ColWidth(col)));
  }
  if (sharing) wanted = sharedWidths(wanted, minimum, static_cast<std::size_t>(fillColumn_), widget_->viewport()->width());
  for (int col = 0; col < cols; ++col) widget_->setColumnWidth(col, wanted[static_cast<std::size_t>(col)]);
}

void GridBinding::measureRow(int row) {
  // The width the item's delegate asks for the cell's text (the style lays it out as it does when
  // it draws the cell and decides whether to cut it), and the grid line.
  QStyleOptionViewItem option;
  option.initFrom(widget_);
  option.widget = widget_;
  option.font = widget_->font();
  option.fontMetrics = QFontMetrics(option.font);
  const int gridLine = widget_->showGrid() ? 1 : 0;
  contentWidths_.resize(static_cast<std::size_t>(widget_->columnCount()), 0);
  for (int col = 0; col < widget_->columnCount(); ++col) {
    const QTableWidgetItem* item = widget_->item(row, col);
    if (!item || item->text().isEmpty()) continue;
    const QModelIndex index = widget_->model()->index(row, col);
    int& widest = contentWidths_[static_cast<std::size_t>(col)];
    widest = std::max(widest, widget_->itemDelegateForIndex(index)->sizeHint(option, index).width() + gridLine);
  }
}

void GridBinding::placeWidget() {
  if (placement_ == Placement::ByLayout) return;
  if (model_.Width() <= 0 && model_.Height() <= 0) return;
  widget_->setGeometry(twipsToPixels(model_.Left()), twipsToPixels(model_.Top()), twipsToPixels(model_.Width()),
                       twipsToPixels(model_.Height()));
}

void GridBinding::rebuild() {
  Writing guard(writing_);
  stale_ = false;
  widget_->clear();
  widget_->setColumnCount(model_.Cols());
  widget_->setRowCount(std::max(0, model_.Rows() - model_.FixedRows()));
  contentWidths_.assign(static_cast<std::size_t>(model_.Cols()), 0);
  for (int row = 0; row < model_.Rows(); ++row) fillRow(row);
  setColumnWidths();
  widget_->setToolTip(gridText(model_.ToolTipText()));
  widget_->setEnabled(model_.Enabled());
  widget_->setVisible(model_.Visible());
  showSelection();
}

void GridBinding::fillRow(int modelRow) {
  if (modelRow < model_.FixedRows()) {
    // The last fixed row gives the column headers.
    if (modelRow != model_.FixedRows() - 1) return;
    QStringList headers;
    for (int col = 0; col < model_.Cols(); ++col) headers << gridText(model_.TextMatrix(modelRow, col));
    widget_->setHorizontalHeaderLabels(headers);
    setColumnWidths();  // each header reads in full
    return;
  }
  const int row = tableRow(modelRow);
  if (row >= widget_->rowCount()) return;
  for (int col = 0; col < model_.Cols(); ++col) {
    auto* item = new QTableWidgetItem(cellText(model_.TextMatrix(modelRow, col)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (col >= model_.FixedCols()) flags |= Qt::ItemIsSelectable;
    item->setFlags(flags);
    widget_->setItem(row, col, item);
  }
  if (measures()) measureRow(row);
}

void GridBinding::insertRow(int modelRow) {
  widget_->insertRow(tableRow(modelRow));
  fillRow(modelRow);
}

void GridBinding::showSelection() {
  QItemSelectionModel* selection = widget_->selectionModel();
  if (!selection) return;
  selection->clearSelection();
  const int top = std::min(model_.Row(), model_.RowSel());
  const int bottom = std::max(model_.Row(), model_.RowSel());
  const int left = std::min(model_.Col(), model_.ColSel());
  const int right = std::max(model_.Col(), model_.ColSel());
  if (bottom < model_.FixedRows() || model_.Rows() <= model_.FixedRows()) return;
  const QModelIndex topLeft = widget_->model()->index(tableRow(std::max(top, model_.FixedRows())), left);
  const QModelIndex bottomRight = widget_->model()->index(tableRow(bottom), right);
  // The table's current cell is the selection's end, from which a Shift+click or a Shift+arrow key
  // carries it on; put there from the model, it does not scroll the table.
  const bool autoScroll = widget_->hasAutoScroll();
  widget_->setAutoScroll(false);
  selection->setCurrentIndex(
      widget_->model()->index(tableRow(std::max(model_.RowSel(), model_.FixedRows())), model_.ColSel()),
      QItemSelectionModel::NoUpdate);
  widget_->setAutoScroll(autoScroll);
  selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::Select);
}

void GridBinding::reportSelection() {
  const QList<QTableWidgetSelectionRange> ranges = widget_->selectedRanges();
  const int currentRow = widget_->currentRow();
  const int currentCol = widget_->currentColumn();
  if (currentRow < 0 || currentCol < 0) return;
  // The grid's selection is the rows and columns the table shows selected. Their end, RowSel and
  // ColSel, is the table's current cell where that lies on the selection's edge (a drag, a
  // Shift+click or a Shift+arrow key moves it there), and Row and Col the opposite edge. A current
  // cell elsewhere (Ctrl+A leaves it where it was; a style may move it alone) does not cut the
  // selection short: it then runs from its first row to its last.
  int row = currentRow;
  int col = currentCol;
  int rowSel = currentRow;
  int colSel = currentCol;
  if (!ranges.isEmpty()) {
    int top = ranges.front().topRow();
    int bottom = ranges.front().bottomRow();
    int left = ranges.front().leftColumn();
    int right = ranges.front().rightColumn();
    for (const QTableWidgetSelectionRange& range : ranges) {
      top = std::min(top, range.topRow());
      bottom = std::max(bottom, range.bottomRow());
      left = std::min(left, range.leftColumn());
      right = std::max(right, range.rightColumn());
    }
    const auto ends = [](int current, int first, int last) {
      return current == first && first != last ? std::pair(last, first) : std::pair(first, last);
    };
    std::tie(row, rowSel) = ends(currentRow, top, bottom);
    std::tie(col, colSel) = ends(currentCol, left, right);
  }
  const int fixed = model_.FixedRows();
  Writing reporting(reporting_);
  model_.raiseUserSelection(row + fixed, col, rowSel + fixed, colSel);
}

}  // namespace strovia::qt
