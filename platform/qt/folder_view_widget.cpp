/*
 * Shows the folder tree model in a QTreeView and keeps the two in step both ways. Model events
 * reach the widget through the Watcher observer and the Destroyed subscription, and the person's
 * expand, collapse and current-item changes go back through userExpanded and userSelected. The
 * applying_ flag is held around these writes, so the signal each write raises is not sent back to
 * where it came from. While the tree is rearranged, mouse clicks in the viewport are swallowed;
 * afterwards the view scrolls so the node under the mouse returns to its earlier top.
 */
#include "platform/qt/folder_view_widget.h"

#include "common/error_log.h"
#include "platform/qt/folder_tree_model.h"

#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <utility>

namespace strovia::qt {

using platform::FolderNode;

// Follows the tree model's current node and opened folders, and its end.
class FolderViewWidget::Watcher : public platform::FolderViewObserver {
 public:
  explicit Watcher(FolderViewWidget& widget) : widget_(widget) {}
  void treeReset() override {
    widget_.anchor_ = nullptr;  // the tree's nodes are new
    widget_.showModelState();
  }
  void nodeChanged(FolderNode& node) override { widget_.showExpanded(node); }
  void selectionChanged(FolderNode* node) override {
    // A selection the widget itself reported in currentChanged comes back here with applying_ set,
    // and is not set again.
    if (widget_.applying_) return;
    widget_.applying_ = true;
    widget_.setCurrentIndex(widget_.indexOf(node));
    widget_.applying_ = false;
  }
  void refreshRequested() override { widget_.viewport()->update(); }
  void rearrangingStarted() override { widget_.rearrangingStarted(); }
  void rearrangingEnded() override { widget_.rearrangingEnded(); }

 private:
  FolderViewWidget& widget_;
};

FolderViewWidget::FolderViewWidget(platform::FolderView& tree, QWidget* parent)
    : QTreeView(parent), model_(new FolderTreeModel(tree, this)), watcher_(std::make_unique<Watcher>(*this)) {
  setModel(model_);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  // Scrolled by pixels, so that a node can be kept exactly where it was.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  tree.addObserver(watcher_.get());
  // The tree model ends before the widget when the window's model is destroyed first.
  subscription_ = tree.watch([this](const controls::Change& change) {
    // Once detached, the handlers below and the destructor check model_->tree() before they touch
    // the tree.
    if (change.prop == controls::Prop::Destroyed) model_->detach();
  });

  // The person opens and closes folders: the model reads an opened folder again.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (applying_ || !model_->tree()) return;
    if (FolderNode* node = model_->nodeOf(index)) {
      applying_ = true;
      model_->tree()->userExpanded(*node, true);
      applying_ = false;
    }
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (applying_ || !model_->tree()) return;
    if (FolderNode* node = model_->nodeOf(index)) {
      applying_ = true;
      model_->tree()->userExpanded(*node, false);
      applying_ = false;
    }
  });
  showModelState();
}

FolderViewWidget::~FolderViewWidget() {
  // Released before the observer is removed, so that its lambda, which uses this, is no longer
  // called during teardown.
  subscription_.reset();
  if (platform::FolderView* tree = model_->tree()) tree->removeObserver(watcher_.get());
}

QModelIndex FolderViewWidget::indexOf(FolderNode* node) const { return model_->indexOf(node); }

void FolderViewWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The base call runs first so the view updates its own current item. With applying_ set, the
  // change came from the model (Watcher::selectionChanged or showModelState) and is not reported
  // back.
  QTreeView::currentChanged(current, previous);
  if (applying_ || !model_->tree()) return;
  applying_ = true;
  model_->tree()->userSelected(model_->nodeOf(current));
  applying_ = false;
}

bool FolderViewWidget::viewportEvent(QEvent* event) {
  // Only the three mouse-button events are taken; moves, the wheel and painting still reach the
  // view.
  if (rearranging_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        event->accept();
        return true;
      default:
        break;
    }
  }
  return QTreeView::viewportEvent(event);
}

QModelIndex FolderViewWidget::indexUnderMouse() const {
  const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
  // A cursor outside the viewport yields an invalid index, so no anchor is kept.
  if (!viewport()->rect().contains(mouse)) return {};
  return indexAt(mouse);
}

void FolderViewWidget::rearrangingStarted() {
  rearranging_ = true;
  // The places as they are on screen now.
  executeDelayedItemsLayout();
  const QModelIndex under = indexUnderMouse();
  anchor_ = model_->nodeOf(under);
  // With no anchor the top stays 0; rearrangingEnded then returns early on the invalid index.
  anchorTop_ = anchor_ ? visualRect(under).top() : 0;
}

void FolderViewWidget::rearrangingEnded() {
  rearranging_ = false;
  executeDelayedItemsLayout();
  // Exchanged so that anchor_ is cleared on every return path below.
  FolderNode* anchor = std::exchange(anchor_, nullptr);
  const QModelIndex index = indexOf(anchor);
  if (!index.isValid()) return;
  // Shown only when every folder above it is open.
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
    if (!isExpanded(above)) return;
  QScrollBar* bar = verticalScrollBar();
  // Example: the anchor's top was 40 and lies at 100 after the new layout; the bar moves down by
  // 60, putting it at 40 again.
  bar->setValue(bar->value() + visualRect(index).top() - anchorTop_);
}

void FolderViewWidget::showExpanded(FolderNode& node) {
  if (applying_) return;
  const QModelIndex index = indexOf(&node);
  // Nodes that are not shown, or already in the model's state, are left alone.
  if (!index.isValid() || isExpanded(index) == node.Expanded()) return;
  applying_ = true;
  setExpanded(index, node.Expanded());
  applying_ = false;
}

// After a reset (or at the start) the view shows every folder the model holds open, and its current
// node.
void FolderViewWidget::showModelState() {
  platform::FolderView* tree = model_->tree();
  if (!tree) return;
  applying_ = true;
  // Depth-first with an explicit stack. Only nodes that are expanded and have loaded children are
  // opened and descended into.
  std::vector<FolderNode*> pending{&tree->Root()};
  while (!pending.empty()) {
    FolderNode* node = pending.back();
    pending.pop_back();
    if (!node->Expanded() || !node->childrenLoaded()) continue;
    const QModelIndex index = indexOf(node);
    if (index.isValid()) setExpanded(index, true);
    for (int row = 0; row < node->shownChildCount(); ++row)
      if (FolderNode* child = node->shownChild(row)) pending.push_back(child);
  }
  // applying_ is still set, so the resulting currentChanged is not reported back as userSelected.
  setCurrentIndex(indexOf(tree->SelectedNode()));
  applying_ = false;
}

}  // namespace strovia::qt
