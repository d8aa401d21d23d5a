#pragma once
// The Qt view of the folder tree (platform/folder_view.h): a tree with a check box per node, where a
// person opens folders and ticks folders and files. The model stays the truth: a tick goes to the
// model as the person's change (so NodeChecked runs, and a refused tick is shown taken back), the
// boxes show the states the model derives (2 and 4 ticked, 3 partly ticked), folders are read when
// they are first opened and read again when the person opens them once more, and the model's
// current node and opened folders are shown as the tree's current item and expanded items.
//
// While the program rearranges the tree (FolderView::Rearranging: loading a profile's ticks opens
// the folders that lead to them) the widget takes no mouse clicks; when it is over, the tree is laid
// out at once and scrolled so that the node that lay under the mouse lies there again.
//
// The widget's visibility and enabled state follow the control through the window's binder
// (Binder::bindCommon); the widget only draws the tree. It may outlive the model (it then shows
// nothing).

#include "platform/folder_view.h"

#include <QTreeView>

#include <memory>

namespace strovia::qt {

class FolderTreeModel;

class FolderViewWidget : public QTreeView {
 public:
  explicit FolderViewWidget(platform::FolderView& tree, QWidget* parent = nullptr);
  ~FolderViewWidget() override;

  FolderTreeModel* treeModel() const { return model_; }
  // The index of a node (invalid when it is not shown).
  QModelIndex indexOf(platform::FolderNode* node) const;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool viewportEvent(QEvent* event) override;

 private:
  class Watcher;
  void showModelState();
  void showExpanded(platform::FolderNode& node);
  void rearrangingStarted();
  void rearrangingEnded();
  QModelIndex indexUnderMouse() const;

  FolderTreeModel* model_;
  std::unique_ptr<Watcher> watcher_;
  controls::Observable::Subscription subscription_;
  bool applying_ = false;  // the widget is showing the model's state; no echo back to it
  bool rearranging_ = false;
  // The node under the mouse when the rearranging began, and its top in the viewport then.
  platform::FolderNode* anchor_ = nullptr;
  int anchorTop_ = 0;
};

}  // namespace strovia::qt
