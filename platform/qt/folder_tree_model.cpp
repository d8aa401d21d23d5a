/*
 * Presents a platform::FolderView tree to Qt's views as an item model with one column. The
 * invisible top level has a single row, the tree's Root, and each index carries its FolderNode
 * pointer, with the node's shown row as its row. Folders are read only when a view expands them:
 * rowCount reports no rows until a node's children are loaded, fetchMore starts the read, and the
 * tree's observer callbacks wrap its row changes in Qt's begin and end calls. Check marks go both
 * ways: setData passes a user's tick to the tree, and checksChanged re-sends the check state of
 * every loaded node. Once detach clears the tree, every query answers empty.
 */
#include "platform/qt/folder_tree_model.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace strovia::qt {

using platform::FolderNode;

FolderTreeModel::FolderTreeModel(platform::FolderView& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(&tree) {
  tree_->addObserver(this);
}

// The tree is null after detach, so there is then no observer list to leave.
FolderTreeModel::~FolderTreeModel() {
  if (tree_) tree_->removeObserver(this);
}

void FolderTreeModel::detach() {
  if (!tree_) return;
  // The reset wraps the clearing, so views drop every index while each query already sees no tree.
  beginResetModel();
  // Called while the tree model is being destroyed: only its base part is still alive, so no
  // member of it may be called. Its observer list ends with it.
  tree_ = nullptr;
  endResetModel();
}

FolderNode* FolderTreeModel::nodeOf(const QModelIndex& index) const {
  if (!tree_ || !index.isValid()) return nullptr;
  return static_cast<FolderNode*>(index.internalPointer());
}

// The Root is row 0 under the invisible parent. A removed node, or one with a negative shown row,
// gets no index, so the callbacks below skip rows under parents the view cannot address.
QModelIndex FolderTreeModel::indexOf(FolderNode* node) const {
  if (!tree_ || !node || node->removed()) return {};
  if (!node->parent()) return createIndex(0, 0, node);
  if (node->shownRow() < 0) return {};
  return createIndex(node->shownRow(), 0, node);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!tree_ || column != 0 || row < 0) return {};
  // Only row 0 exists at the top level.
  if (!parent.isValid()) return row == 0 ? createIndex(0, 0, &tree_->Root()) : QModelIndex();
  FolderNode* node = nodeOf(parent);
  // A folder not yet read has no rows to address, whatever the view asks.
  if (!node || !node->childrenLoaded()) return {};
  FolderNode* child = node->shownChild(row);
  return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  FolderNode* node = nodeOf(child);
  if (!node || !node->parent()) return {};
  return indexOf(node->parent());
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!tree_) return 0;
  // The invisible parent holds exactly one row, the Root.
  if (!parent.isValid()) return 1;
  FolderNode* node = nodeOf(parent);
  // Folders are read by fetchMore, when the view asks for them.
  if (!node || !node->childrenLoaded()) return 0;
  return node->shownChildCount();
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  if (!tree_) return false;
  if (!parent.isValid()) return true;
  FolderNode* node = nodeOf(parent);
  // mayHaveChildren answers before the folder is read, so the view can offer to expand a folder
  // whose rows come only through fetchMore.
  return node && node->mayHaveChildren();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
  FolderNode* node = nodeOf(parent);
  return node && node->isFolder() && !node->childrenLoaded();
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
  if (FolderNode* node = nodeOf(parent)) node->FirstChild();  // reads the folder; rows arrive as inserted
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  FolderNode* node = nodeOf(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(node->DisplayName());
    case Qt::ToolTipRole:
      return QString::fromStdString(node->Path());
    case Qt::DecorationRole: {
      QStyle* style = QApplication::style();
      if (!style) return {};
      switch (node->type()) {
        case FolderNode::Type::Top:
          return style->standardIcon(QStyle::SP_ComputerIcon);
        case FolderNode::Type::Folder:
          // A folder directly under the Root gets the drive icon for "/" and the home icon
          // otherwise.
          if (node->parent() && !node->parent()->parent())
            return style->standardIcon(node->Path() == "/" ? QStyle::SP_DriveHDIcon : QStyle::SP_DirHomeIcon);
          return style->standardIcon(QStyle::SP_DirIcon);
        case FolderNode::Type::Link:
          return style->standardIcon(QStyle::SP_FileLinkIcon);
        case FolderNode::Type::File:
          return style->standardIcon(QStyle::SP_FileIcon);
      }
      return {};
    }
    case Qt::CheckStateRole: {
      if (!node->CheckBoxVisible() || node->type() == FolderNode::Type::Link) return {};
      const int state = node->CheckState();
      // CheckState values 2 and 4 both show as ticked, 3 as partly ticked, and any other value as
      // unticked.
      if (state == 2 || state == 4) return Qt::Checked;
      if (state == 3) return Qt::PartiallyChecked;
      return Qt::Unchecked;
    }
    default:
      return {};
  }
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  FolderNode* node = nodeOf(index);
  if (!node || role != Qt::CheckStateRole) return false;
  // A click on a partly ticked box asks for the whole node.
  const bool tick = value.toInt() != Qt::Unchecked;
  tree_->userSetChecked(*node, tick);
  // The handler may have refused the tick: show what the model holds now.
  if (tree_) emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  FolderNode* node = nodeOf(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (node->userCheckable()) flags |= Qt::ItemIsUserCheckable;
  // The Top node never gets ItemNeverHasChildren, so the view never treats it as a leaf.
  if (node->type() != FolderNode::Type::Top && !node->mayHaveChildren()) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

void FolderTreeModel::rowsAboutToBeInserted(FolderNode& parent, int first, int last) {
  const QModelIndex index = indexOf(&parent);
  // begin is called only when the parent has an index, and rowsInserted applies the same test
  // before calling end.
  if (index.isValid()) beginInsertRows(index, first, last);
}

void FolderTreeModel::rowsInserted(FolderNode& parent) {
  if (indexOf(&parent).isValid()) endInsertRows();
}

void FolderTreeModel::rowsAboutToBeRemoved(FolderNode& parent, int first, int last) {
  const QModelIndex index = indexOf(&parent);
  if (index.isValid()) beginRemoveRows(index, first, last);
}

void FolderTreeModel::rowsRemoved(FolderNode& parent) {
  if (indexOf(&parent).isValid()) endRemoveRows();
}

void FolderTreeModel::treeAboutToBeReset() { beginResetModel(); }

void FolderTreeModel::treeReset() { endResetModel(); }

// Recurses only through loaded children, because the view holds no rows for folders not yet read.
void FolderTreeModel::emitChecksChanged(FolderNode& node) {
  const QModelIndex index = indexOf(&node);
  if (index.isValid()) emit dataChanged(index, index, {Qt::CheckStateRole});
  if (!node.childrenLoaded()) return;
  const int rows = node.shownChildCount();
  for (int row = 0; row < rows; ++row)
    if (FolderNode* child = node.shownChild(row)) emitChecksChanged(*child);
}

void FolderTreeModel::checksChanged() {
  if (tree_) emitChecksChanged(tree_->Root());
}

void FolderTreeModel::nodeChanged(FolderNode& node) {
  const QModelIndex index = indexOf(&node);
  // No roles are named, so views refresh every role of the node.
  if (index.isValid()) emit dataChanged(index, index);
}

}  // namespace strovia::qt
